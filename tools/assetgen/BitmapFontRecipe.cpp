/*
 * Draws a range of characters from a scalable font onto one PNG page and writes the .fnt text that
 * says where each one lies. A source line is checked into a recipe, and rendering then works in
 * passes over one list of cells: look up the glyphs, measure and place them, paint them, and print
 * their numbers. Painting and text read the same whole-pixel cells, so the two files agree. A
 * failure throws through the source line, so nothing is written to the pack until both files have
 * been rendered.
 */
#include "BitmapFontRecipe.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <vector>

#include "Pack.h"

namespace assetgen {
namespace {

constexpr int kSpacing = 2;         // empty pixels between cells, so filtering never bleeds
// Limits both the page width a recipe may ask for and the height worked out from the glyphs.
constexpr int kMaxPageSide = 4096;

// A width of 0 marks a glyph without ink, such as a space. It stays in the list, because the text
// still needs its advance, but takes no room on the page.
struct Cell {
    unsigned long glyph = 0;
    int codepoint = 0;
    int left = 0, top = 0, width = 0, height = 0;  // ink box plus padding, from the pen (y down)
    int x = 0, y = 0;                              // on the page
    int advance = 0;
};

// 300 gives 512, 512 stays 512, and anything up to 1 gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// "fonts/score.png" gives "score.png"; a name without a slash comes back whole.
std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts the last four characters without looking at them, so the name must already be known to end
// in ".fnt", as parseBitmapFontLine makes sure. "fonts/score.fnt" gives "fonts/score.png".
std::string pageNameOf(const std::string& fntName) {
    return fntName.substr(0, fntName.size() - 4) + ".png";
}

// Releases the cairo objects however the render ends (a failing line throws).
struct CairoObjects {
    // Each pointer is null until its object is made, so an early throw releases only what exists.
    cairo_scaled_font_t* font = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~CairoObjects() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        if (font) cairo_scaled_font_destroy(font);
    }
};

void setSource(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

}  // namespace

BitmapFontRecipe parseBitmapFontLine(const SourceLine& line, const Palette& palette) {
    BitmapFontRecipe r;
    r.line = line;
    Fields f(line, 1);
    r.name = f.word(0);
    // The length is tested first because size() - 4 would wrap round on a shorter name. The
    // shortest name allowed is like "a.fnt".
    if (r.name.size() < 5 || r.name.compare(r.name.size() - 4, 4, ".fnt") != 0) line.fail("a bitmap font's name ends in .fnt");
    const std::string& weight = f.word(1);
    if (weight != "regular" && weight != "bold") line.fail("a bitmap font is drawn from the 'regular' or the 'bold' font");
    r.bold = weight == "bold";
    if (f.count() > 2) line.fail("unexpected word '" + f.word(2) + "'");
    // Fractions and values out of range are refused before the cast, so size=47.5 fails instead of
    // quietly becoming 47. The fallback goes through the same test.
    auto whole = [&](const char* key, int fallback, int low, int high) {
        double v = f.number(key, fallback);
        if (v != std::floor(v) || v < low || v > high) {
            line.fail(std::string(key) + " must be a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high));
        }
        return static_cast<int>(v);
    };
    r.size = whole("size", 48, 6, 256);
    // The range includes both ends: the defaults 32 to 126 give 95 characters.
    r.first = whole("first", 32, 32, 0x10ffff);
    r.last = whole("last", 126, 32, 0x10ffff);
    if (r.last < r.first) line.fail("last must not come before first");
    r.pageWidth = whole("pageWidth", 512, 64, kMaxPageSide);
    r.fill = palette.colour(line, f.text("fill", "white"));
    r.outline = palette.colour(line, f.text("outline", "ink"));
    r.outlineWidth = f.number("width", 3);
    std::string glow = f.text("glow", "");
    if (!glow.empty()) r.glow = palette.colour(line, glow);
    else r.glow.a = 0;
    // The width defaults to 3 only when a glow colour is given, so a font without a glow does not
    // get cells padded for one.
    r.glowWidth = f.number("glowWidth", glow.empty() ? 0 : 3);
    if (r.outlineWidth < 0 || r.outlineWidth > 32 || r.glowWidth < 0 || r.glowWidth > 32) {
        line.fail("width and glowWidth must be from 0 to 32");
    }
    f.finish();
    return r;
}

BitmapFontFiles renderBitmapFont(const BitmapFontRecipe& recipe, const Fonts& fonts) {
    const SourceLine& line = recipe.line;
    CairoObjects c;
    cairo_font_options_t* options = cairo_font_options_create();
    // As for the pictures: no hinting, grey antialiasing, so every machine draws the same pixels.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_matrix_t matrix, identity;
    // The size sits in the font matrix and the other matrix is the identity, so all the extents
    // measured below are in pixels.
    cairo_matrix_init_scale(&matrix, recipe.size, recipe.size);
    cairo_matrix_init_identity(&identity);
    c.font = cairo_scaled_font_create(fonts.face(recipe.bold), &matrix, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(c.font) != CAIRO_STATUS_SUCCESS) line.fail("cairo cannot size the font");

    // The face stays locked until the matching unlock, so a throw in between has to unlock first,
    // as the missing-glyph case does. The measuring through cairo starts only after the unlock.
    FT_Face face = cairo_ft_scaled_font_lock_face(c.font);
    if (!face) line.fail("cannot reach the font's FreeType face");
    // The style is added unless it is "Book", the plain weight: a style of "Bold" gives the family
    // name followed by "Bold". Either name may be null in FreeType.
    std::string faceName = std::string(face->family_name ? face->family_name : "") +
                           (face->style_name && std::string(face->style_name) != "Book" ? std::string(" ") + face->style_name : "");
    std::vector<Cell> cells;
    for (int cp = recipe.first; cp <= recipe.last; ++cp) {
        Cell cell;
        cell.codepoint = cp;
        cell.glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(cp));
        // Index 0 is FreeType's answer for a character the font lacks. One gap fails the whole
        // font, so first to last must be fully covered.
        if (cell.glyph == 0) {
            cairo_ft_scaled_font_unlock_face(c.font);
            line.fail("the font has no glyph for U+" + std::to_string(cp));
        }
        cells.push_back(cell);
    }
    // Kerning from the font's pair table, in font units scaled to the size, so
    // it does not hang on the size FreeType was last set to.
    struct Pair {
        int first, second, amount;
    };
    std::vector<Pair> kerning;
    if (FT_HAS_KERNING(face)) {
        const double unitsToPixels = static_cast<double>(recipe.size) / face->units_per_EM;
        // Every ordered pair is asked for, since A before V and V before A can differ. The work
        // grows with the square of the range: 95 characters make 9025 lookups.
        for (const Cell& a : cells) {
            for (const Cell& b : cells) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, static_cast<FT_UInt>(a.glyph), static_cast<FT_UInt>(b.glyph), FT_KERNING_UNSCALED,
                                   &delta) != 0) {
                    continue;
                }
                // With 2048 units per em and size 48, a delta of -152 is -3.56 pixels and becomes
                // -4. A delta of -20 is -0.47, rounds to 0 and is left out.
                int amount = static_cast<int>(std::lround(delta.x * unitsToPixels));
                if (amount != 0) kerning.push_back({a.codepoint, b.codepoint, amount});
            }
        }
    }
    cairo_ft_scaled_font_unlock_face(c.font);

    cairo_font_extents_t fontExtents;
    cairo_scaled_font_extents(c.font, &fontExtents);
    const int base = static_cast<int>(std::ceil(fontExtents.ascent));
    // The sum is rounded once, not its parts: ascent 44.5 and descent 11.3 give a base of 45 and a
    // line height of 56, not 57.
    const int lineHeight = static_cast<int>(std::ceil(fontExtents.ascent + fontExtents.descent));
    // The outline and glow reach this far beyond the ink, and one more pixel leaves room for soft
    // edges. The defaults give 3 + 0 + 1 = 4.
    const double pad = recipe.outlineWidth + recipe.glowWidth + 1;

    // Measure each glyph's ink and shelve the cells in rows, in code order.
    int penX = kSpacing, penY = kSpacing, rowHeight = 0;
    for (Cell& cell : cells) {
        cairo_glyph_t g{cell.glyph, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(c.font, &g, 1, &e);
        cell.advance = static_cast<int>(std::lround(e.x_advance));
        if (e.width <= 0 || e.height <= 0) continue;  // a space: an advance, no picture
        // Edges are rounded outwards so that no ink is cut off. With x_bearing 2.3, ink width 20.5
        // and pad 4, left is floor(-1.7) = -2, the right edge is ceil(26.8) = 27, and the cell is
        // 29 wide.
        cell.left = static_cast<int>(std::floor(e.x_bearing - pad));
        cell.top = static_cast<int>(std::floor(e.y_bearing - pad));
        cell.width = static_cast<int>(std::ceil(e.x_bearing + e.width + pad)) - cell.left;
        cell.height = static_cast<int>(std::ceil(e.y_bearing + e.height + pad)) - cell.top;
        // Such a glyph would not fit even on an empty row, so starting a new row could not help.
        if (cell.width + 2 * kSpacing > recipe.pageWidth) line.fail("a glyph is wider than the page; raise pageWidth");
        // The gap at the right edge counts too: on a 512 page with penX at 480, a 31 wide cell
        // needs 513 and starts a new row at x = 2.
        if (penX + cell.width + kSpacing > recipe.pageWidth) {
            penX = kSpacing;
            penY += rowHeight + kSpacing;
            rowHeight = 0;
        }
        cell.x = penX;
        cell.y = penY;
        penX += cell.width + kSpacing;
        // The tallest cell of a row decides where the next row starts, so rows cannot overlap.
        rowHeight = std::max(rowHeight, cell.height);
    }
    // Only the height is rounded up; the width stays as the recipe gives it. With penY 200 and a
    // row of 60, 262 pixels are needed and the page is 512 high.
    const int pageHeight = nextPowerOfTwo(penY + rowHeight + kSpacing);
    if (pageHeight > kMaxPageSide) line.fail("the glyphs do not fit on one page; raise pageWidth or lower size");

    c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, recipe.pageWidth, pageHeight);
    c.cr = cairo_create(c.surface);
    cairo_set_scaled_font(c.cr, c.font);
    // Round joins stay within half the line width of the path. Mitred ones would push spikes at
    // sharp corners past the padding.
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    for (const Cell& cell : cells) {
        if (cell.width == 0) continue;
        // The pen is placed so that the padded box starts at the cell's corner: x = 2 with left =
        // -2 puts it at 4. Both are whole numbers, so the glyph keeps the pixel alignment it was
        // measured with.
        cairo_glyph_t g{cell.glyph, static_cast<double>(cell.x - cell.left), static_cast<double>(cell.y - cell.top)};
        // Clips can only shrink, so the save and restore pair is needed to drop this cell's clip
        // before the next glyph is drawn.
        cairo_save(c.cr);
        cairo_rectangle(c.cr, cell.x, cell.y, cell.width, cell.height);
        cairo_clip(c.cr);
        cairo_new_path(c.cr);
        cairo_glyph_path(c.cr, &g, 1);
        // Glow, then outline, then the letter: each ring lies under the next.
        if (recipe.glow.a > 0 && recipe.glowWidth > 0) {
            setSource(c.cr, recipe.glow);
            // A stroke is centred on the letter's edge, so only half of it shows outside; hence
            // the factor 2. Outline 3 and glow 2 make a 10 wide line that reaches 5 pixels out.
            cairo_set_line_width(c.cr, 2 * (recipe.outlineWidth + recipe.glowWidth));
            cairo_stroke_preserve(c.cr);
        }
        if (recipe.outlineWidth > 0) {
            setSource(c.cr, recipe.outline);
            cairo_set_line_width(c.cr, 2 * recipe.outlineWidth);
            cairo_stroke_preserve(c.cr);
        }
        setSource(c.cr, recipe.fill);
        cairo_fill(c.cr);
        cairo_restore(c.cr);
    }
    // Cairo has to finish its pending drawing before the pixels are touched directly. The black is
    // lifted before the PNG is made, as makeBitmapFont lists the page as "no-black".
    cairo_surface_flush(c.surface);
    liftPureBlack(c.surface);

    BitmapFontFiles files;
    files.pageName = pageNameOf(recipe.name);
    files.pageWidth = recipe.pageWidth;
    files.pageHeight = pageHeight;
    files.png = surfaceToPng(c.surface);

    char buffer[256];
    std::string& fnt = files.fnt;
    // Rounded up because the widths may be fractions: an outline of 2.5 without a glow gives 3.5,
    // written as 4.
    const int padding = static_cast<int>(std::ceil(pad));
    std::snprintf(buffer, sizeof buffer,
                  "info face=\"%s\" size=%d bold=%d italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=%d,%d,%d,%d spacing=%d,%d outline=%d\n",
                  faceName.c_str(), recipe.size, recipe.bold ? 1 : 0, padding, padding, padding, padding, kSpacing,
                  kSpacing, static_cast<int>(std::lround(recipe.outlineWidth)));
    fnt += buffer;
    std::snprintf(buffer, sizeof buffer,
                  "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=0 "
                  "greenChnl=0 blueChnl=0\n",
                  lineHeight, base, recipe.pageWidth, pageHeight);
    fnt += buffer;
    // The page is named without its folder because it lies beside the .fnt in the pack.
    fnt += "page id=0 file=\"" + baseName(files.pageName) + "\"\n";
    fnt += "chars count=" + std::to_string(cells.size()) + "\n";
    for (const Cell& cell : cells) {
        // The yoffset runs from the top of the line to the top of the cell: base 45 and top -40
        // give 5. Tall glyphs can make it negative, as the padding is included.
        std::snprintf(buffer, sizeof buffer,
                      "char id=%-5d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d xadvance=%-5d "
                      "page=0  chnl=15\n",
                      cell.codepoint, cell.x, cell.y, cell.width, cell.height, cell.left, base + cell.top,
                      cell.advance);
        fnt += buffer;
    }
    fnt += "kernings count=" + std::to_string(kerning.size()) + "\n";
    // Pairs are named by character code, like the char lines, not by the font's glyph index.
    for (const Pair& p : kerning) {
        std::snprintf(buffer, sizeof buffer, "kerning first=%-5d second=%-5d amount=%d\n", p.first, p.second, p.amount);
        fnt += buffer;
    }
    return files;
}

void makeBitmapFont(const BitmapFontRecipe& recipe, const Fonts& fonts, Pack* pack) {
    BitmapFontFiles files = renderBitmapFont(recipe, fonts);
    // The size comes from the rendered files, since the page height is known only once the glyphs
    // have been placed.
    const std::string size = std::to_string(files.pageWidth) + "x" + std::to_string(files.pageHeight);
    if (!pack->write(files.pageName, files.png, "png size=" + size + " alpha no-black")) {
        recipe.line.fail("cannot write " + files.pageName);
    }
    // Gives the manifest the range the recipe asked for, such as "fnt chars=32-126". Rendering has
    // already failed if any of these characters was missing.
    const std::string chars = "chars=" + std::to_string(recipe.first) + "-" + std::to_string(recipe.last);
    if (!pack->write(recipe.name, files.fnt, "fnt " + chars)) recipe.line.fail("cannot write " + recipe.name);
}

}  // namespace assetgen
