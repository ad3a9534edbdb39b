// The contact sheet: one cell per listed picture, the override's copy shown
// first, an unreadable picture marked rather than skipped.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ContactSheet.h"

namespace {

namespace fs = std::filesystem;

void writePng(const fs::path& path, double r, double g, double b) {
    fs::create_directories(path.parent_path());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] & 0xffffff;
}

TEST(ContactSheet, EveryListedPictureGetsACellAndTheOverrideWins) {
    const fs::path root = fs::temp_directory_path() / ("sheet-" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::string manifest = "# the pack\nfonts/a.ttf ttf\n";
    for (int i = 0; i < 12; ++i) {
        std::string name = "p/pic" + std::to_string(i) + ".png";
        writePng(root / "pack" / name, 1, 0, 0);  // red in the pack
        manifest += name + " png size=40x20 alpha\n";
    }
    manifest += "p/lost.png png size=40x20 alpha\n";  // listed, not there
    std::ofstream(root / "pack/manifest.txt") << manifest;
    writePng(root / "art/p/pic0.png", 0, 0, 1);  // blue in the override

    struct Case {
        const char* what;
        std::string override_;
        uint32_t firstCell;
    };
    const Case cases[] = {{"the pack alone", "", 0xff0000}, {"with an override", (root / "art").string(), 0x0000ff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = (root / "sheet.png").string();
        assetcheck::SheetResult result = assetcheck::drawContactSheet((root / "pack").string(), c.override_, out);
        ASSERT_TRUE(result.written) << result.error;
        EXPECT_EQ(result.pictures, 12u);
        EXPECT_EQ(result.missing, 1u);
        cairo_surface_t* sheet = cairo_image_surface_create_from_png(out.c_str());
        ASSERT_EQ(cairo_surface_status(sheet), CAIRO_STATUS_SUCCESS);
        // Thirteen pictures at twelve a row need a second row.
        EXPECT_EQ(cairo_image_surface_get_height(sheet), 56 + 2 * 192);
        // The first cell's picture sits in the middle of its 150 px box.
        EXPECT_EQ(pixelAt(sheet, 9 + 75, 56 + 75), c.firstCell);
        cairo_surface_destroy(sheet);
    }
    assetcheck::SheetResult none = assetcheck::drawContactSheet((root / "nothing").string(), "", (root / "x.png").string());
    EXPECT_FALSE(none.written);
    EXPECT_NE(none.error.find("no manifest"), std::string::npos);
    fs::remove_all(root);
}

}  // namespace
