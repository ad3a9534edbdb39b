// The jigsaw step: a picture cut into pieces that, laid on their cells'
// centres, cover the board with no gap, whose tabs fit inside their images,
// and whose mistakes are named by file and line.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ImageRecipe.h"
#include "JigsawCut.h"
#include "Pack.h"
#include "Palette.h"
#include "SourceText.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace assetgen;

class JigsawCut : public ::testing::Test {
protected:
    // An empty root would turn the paths below into ones starting at the file system's root, so
    // the test body must not run without a folder.
    void SetUp() override { ASSERT_FALSE(root.empty()); }

    // Members are initialised in declaration order and root is read from scratch, so scratch has
    // to stay first.
    ScratchFolder scratch;
    const std::string root = scratch.folder();
};

TEST_F(JigsawCut, LaidPiecesCoverTheBoardWithoutAGapAndKeepTheirTabsInside) {
    Palette palette;
    Fonts fonts;
    ImagePainter painter(palette, fonts);
    std::vector<SourceLine> lines = splitSourceText(
        "image whole.png 200x150 opaque\n  rect 0 0 200 150 fill=#3080c0\nend\n"
        "jigsaw out/p from=whole.png board=160x120 columns=4 rows=3 seed=5 final=out/done.png\n",
        "test.recipe");
    size_t at = 0;
    ImageRecipe whole = parseImageBlock(lines, &at, 1);
    // Parsing the image block moves the index past its end line, which leaves it on the jigsaw
    // line.
    JigsawRecipe recipe = parseJigsawLine(lines[at]);
    Pack pack(root);
    cutJigsaw(recipe, {whole}, painter, &pack);

    // Lay every piece centred on its cell, adding up coverage.
    const int margin = jigsawPieceMargin(recipe);
    // The board gets a piece margin on all sides, so the outer pieces fit whole and anything
    // sticking out can be seen and counted.
    cairo_surface_t* board = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160 + 2 * margin, 120 + 2 * margin);
    cairo_t* cr = cairo_create(board);
    // Adding lets soft edges of neighbouring pieces sum to full cover: 128 + 127 = 255. The
    // default operator would leave about 191 there and report a gap along every cut.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            // Pieces are numbered from 1, row by row: row 1, column 2 is 1 * 4 + 2 + 1 = 7.
            const std::string file = root + "/out/p/jigsaw" + std::to_string(row * 4 + column + 1) + ".png";
            cairo_surface_t* piece = cairo_image_surface_create_from_png(file.c_str());
            ASSERT_EQ(cairo_surface_status(piece), CAIRO_STATUS_SUCCESS) << file;
            const int w = cairo_image_surface_get_width(piece), h = cairo_image_surface_get_height(piece);
            EXPECT_EQ(w, 40 + 2 * margin);
            EXPECT_EQ(h, 40 + 2 * margin);
            // Nothing touches the image's border: no tab is cut off.
            cairo_surface_flush(piece);
            const unsigned char* data = cairo_image_surface_get_data(piece);
            const int stride = cairo_image_surface_get_stride(piece);
            for (int x = 0; x < w; ++x)
                for (int y : {0, h - 1}) {
                    // Byte 3 of a pixel is its alpha on a little-endian machine.
                    EXPECT_EQ(data[y * stride + x * 4 + 3], 0) << file << " at " << x << "," << y;
                    // Here x serves as the row, to walk the left and right edges in the same loop.
                    // Cells are 40 by 40, so width equals height and each row is reached; the
                    // remainder keeps the row inside the image.
                    EXPECT_EQ(data[x % h * stride + (y == 0 ? 0 : w - 1) * 4 + 3], 0) << file;
                }
            const double cx = margin + (column + 0.5) * 40, cy = margin + (row + 0.5) * 40;
            // The offset comes to column * 40 and row * 40, whole pixels, so the pieces are copied
            // without resampling that would blur their edges.
            cairo_set_source_surface(cr, piece, cx - w / 2.0, cy - h / 2.0);
            cairo_paint(cr);
            cairo_surface_destroy(piece);
        }
    cairo_destroy(cr);
    cairo_surface_flush(board);
    const unsigned char* data = cairo_image_surface_get_data(board);
    const int stride = cairo_image_surface_get_stride(board);
    int gaps = 0;
    for (int y = margin; y < margin + 120; ++y)
        for (int x = margin; x < margin + 160; ++x)
            if (data[y * stride + x * 4 + 3] < 250) {
                ++gaps;
                ADD_FAILURE() << x - margin << "," << y - margin << " " << int(data[y * stride + x * 4 + 3]);
            }
    EXPECT_EQ(gaps, 0) << "board pixels no piece covers";
    int outside = 0;  // beyond the board's straight edges (past the outline's width)
    for (int y = 0; y < 120 + 2 * margin; ++y)
        for (int x = 0; x < 160 + 2 * margin; ++x) {
            // The outline may reach two pixels past the board; a tab on an outer edge would go
            // further and be counted.
            const bool near = x >= margin - 2 && x < margin + 162 && y >= margin - 2 && y < margin + 122;
            if (!near && data[y * stride + x * 4 + 3] > 0) ++outside;
        }
    EXPECT_EQ(outside, 0) << "pixels outside the board's frame";
    cairo_surface_destroy(board);

    for (const char* name : {"out/p/jigsaw12_1.png", "out/p_1.png", "out/done.png"})
        EXPECT_TRUE(fs::exists(root + "/" + name)) << name;
}

TEST(JigsawLine, MistakesAreNamedByFileAndLine) {
    const char* cases[] = {
        "jigsaw out/p board=160x120 columns=4 rows=3 final=x.png",              // no picture
        "jigsaw out/p from=a.png board=160 columns=4 rows=3 final=x.png",      // a size without height
        "jigsaw out/p from=a.png board=160x120 columns=1 rows=3 final=x.png",  // one column
        "jigsaw out/p from=a.png board=160x120 columns=4 rows=3 final=x.png tabs=2",  // a misspelt key
    };
    for (const char* text : cases) {
        std::vector<SourceLine> lines = splitSourceText(std::string("\n") + text + "\n", "cut.recipe");
        try {
            parseJigsawLine(lines.at(0));
            // Reached only when the parser throws nothing, which is itself the failure.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SourceError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("cut.recipe:2: ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
