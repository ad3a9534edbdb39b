/*
 * Lays out the pack's pictures as a grid on one cairo image and saves it as a PNG. The manifest is
 * read first, because the number of pictures sets the height of the page; then each cell gets a
 * checkerboard, the picture or a red cross, and its name. An unreadable picture is counted and the
 * drawing goes on, while a missing manifest or a failed save ends the call with an error text and
 * `written` left false.
 */
#include "ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace assetcheck {
namespace {

namespace fs = std::filesystem;

// The page is 12 * 168 = 2016 pixels wide; a row takes 150 + 30 + 12 = 192, the last 12 being a
// gap.
constexpr int kColumns = 12;
constexpr int kCell = 168;       // cell width
constexpr int kThumb = 150;      // the picture's box inside a cell
constexpr int kLabel = 30;       // room under the box for the name
constexpr int kHeader = 56;

// The pack path is returned without a test that it exists: a missing file shows up later as a
// failed load and becomes a red cross.
std::string findFile(const std::string& pack, const std::string& override_, const std::string& name) {
    std::error_code ec;
    if (!override_.empty() && fs::is_regular_file(override_ + "/" + name, ec)) return override_ + "/" + name;
    return pack + "/" + name;
}

void checkerboard(cairo_t* cr, double x, double y, double size) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, size, size);
    // Trims squares that would stick out when the size is not a multiple of 10; the restore below
    // lifts the clip again, or nothing could be drawn outside this box.
    cairo_clip(cr);
    const double square = 10;
    for (int row = 0; row * square < size; ++row) {
        for (int col = 0; col * square < size; ++col) {
            double shade = (row + col) % 2 ? 0.86 : 0.94;
            cairo_set_source_rgb(cr, shade, shade, shade);
            cairo_rectangle(cr, x + col * square, y + row * square, square, square);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// The name, cut from the left with an ellipsis when it is wider than the cell.
void label(cairo_t* cr, const std::string& name, double cx, double y, double width) {
    std::string text = name;
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Drops one leading byte a pass and measures the rest with the dots in front, so the end of
    // the path, its most telling part, stays. `ext` then holds the width of the text shown, which
    // the centring below relies on.
    while (ext.x_advance > width && text.size() > 4) {
        text = text.substr(1);
        std::string shown = "..." + text;
        cairo_text_extents(cr, shown.c_str(), &ext);
        if (ext.x_advance <= width) {
            text = shown;
            break;
        }
    }
    cairo_move_to(cr, cx - ext.x_advance / 2, y);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

SheetResult drawContactSheet(const std::string& packFolder, const std::string& overrideFolder,
                             const std::string& outPng) {
    SheetResult result;
    std::ifstream manifest(packFolder + "/manifest.txt");
    if (!manifest) {
        result.error = "no manifest in " + packFolder + " (build the resources target)";
        return result;
    }
    std::vector<std::string> names;
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, kind;
        words >> name >> kind;
        if (kind == "png") names.push_back(name);
    }
    // Rounds up: 25 pictures give (25 + 11) / 12 = 3 rows. An empty list still gets one row.
    const int rows = std::max(1, int((names.size() + kColumns - 1) / kColumns));
    const int width = kColumns * kCell, height = kHeader + rows * (kThumb + kLabel + 12);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 22);
    cairo_set_source_rgb(cr, 0.24, 0.17, 0.37);
    std::string title = packFolder + ": " + std::to_string(names.size()) + " pictures" +
                        (overrideFolder.empty() ? "" : " (override: " + overrideFolder + ")");
    cairo_move_to(cr, 16, 36);
    cairo_show_text(cr, title.c_str());
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);

    for (size_t i = 0; i < names.size(); ++i) {
        // Picture 13 is in column 1, row 1: x = 168 + 9 = 177, y = 56 + 192 = 248.
        const double x = (i % kColumns) * kCell + (kCell - kThumb) / 2.0;
        const double y = kHeader + (i / kColumns) * (kThumb + kLabel + 12);
        checkerboard(cr, x, y, kThumb);
        cairo_surface_t* picture = cairo_image_surface_create_from_png(findFile(packFolder, overrideFolder, names[i]).c_str());
        if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
            const double w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
            // Shrinks to fit but never enlarges: 300x200 gets 0.5, becomes 150x100 and is centred
            // with 25 pixels above it.
            const double scale = std::min(1.0, std::min(kThumb / w, kThumb / h));
            cairo_save(cr);
            cairo_translate(cr, x + (kThumb - w * scale) / 2, y + (kThumb - h * scale) / 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, picture, 0, 0);
            // The filter belongs to the current source pattern, so it must be set after the source
            // and before the paint.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
            ++result.pictures;
        } else {
            // A listed picture that cannot be read shows as a red cross, not a gap.
            cairo_set_source_rgb(cr, 0.85, 0.2, 0.2);
            cairo_set_line_width(cr, 4);
            cairo_move_to(cr, x + 20, y + 20);
            cairo_line_to(cr, x + kThumb - 20, y + kThumb - 20);
            cairo_move_to(cr, x + kThumb - 20, y + 20);
            cairo_line_to(cr, x + 20, y + kThumb - 20);
            cairo_stroke(cr);
            ++result.missing;
        }
        // A failed load also returns a surface object, one in an error state, so it is released on
        // both paths.
        cairo_surface_destroy(picture);
        // The red cross leaves its colour behind, so the text colour is set again for the name.
        cairo_set_source_rgb(cr, 0.24, 0.17, 0.37);
        label(cr, names[i], x + kThumb / 2.0, y + kThumb + 16, kCell - 6);
    }
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(sheet, outPng.c_str());
    // Released before the status is tested, so the error return does not leak it.
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        result.error = "cannot write " + outPng + ": " + cairo_status_to_string(status);
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace assetcheck
