// The generator: a mistake in a source names its file and line, pixel rules
// are kept, the same sources give the same bytes, and a failing sound
// program fails the run without leaving a file behind.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "AssetSources.h"
#include "BitmapFontRecipe.h"
#include "ImageRecipe.h"
#include "Pack.h"
#include "PackCheck.h"
#include "Palette.h"
#include "ParticleRecipe.h"
#include "SkeletonRig.h"
#include "SoundBank.h"
#include "SourceText.h"
#include "Tune.h"

namespace {

namespace fs = std::filesystem;
using namespace assetgen;

std::string readAll(const fs::path& p) {
    std::string s;
    readFile(p.string(), &s);
    return s;
}

// Creates the parent folders because ofstream does not, and writes in binary so the bytes reach
// the disk unchanged.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test an empty folder of its own, a small palette and two loaded fonts. Sources are
// written below root_ and the packs go there too, so one removal cleans up both.
class AssetGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep parallel runs apart.
        root_ = fs::temp_directory_path() / ("assetgen-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The recipes in the tests draw with these names, so a colour used there has to be added
        // here. "mauve" must stay out: a case below relies on it being unknown.
        writeText(root_ / "palette.txt", "ink #3d2c5e\nsun #ffd23f\nwhite #ffffff\n");
        palette_.load((root_ / "palette.txt").string());
        // A fatal failure in SetUp makes gtest skip the test body, so a machine without these
        // fonts gets one clear failure.
        ASSERT_TRUE(fonts_.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    Palette palette_;
    Fonts fonts_;
};

// Compiles one source of the given kind; returns the error text, or "" when it worked.
std::string compileSource(const std::string& kind, const fs::path& path, const Palette& palette, const Fonts& fonts,
                          Pack* pack) {
    // Only a SourceError is turned into text. Any other exception passes through and fails the
    // test, so a crash of another sort is not mistaken for a reported mistake.
    try {
        ImagePainter painter(palette, fonts);
        if (kind == "image") {
            std::vector<SourceLine> lines = readSourceLines(path.string());
            // There is no step in the loop head: parseImageBlock moves i past the block it has
            // read.
            for (size_t i = 0; i < lines.size();) {
                ImageRecipe recipe = parseImageBlock(lines, &i, 1);
                // The painter lives across all blocks of the file, so a picture remembered here
                // can be included by a later one.
                painter.remember(recipe);
                pack->write(recipe.name, painter.renderPng(recipe), "png");
            }
        } else if (kind == "rig") {
            compileRig(path.string(), painter, pack);
        } else if (kind == "tune") {
            // The sound is thrown away, since callers want only the error.
            renderTune(path.string());
        } else if (kind == "particle") {
            std::string texture;
            compileParticle(path.string(), palette, pack, &texture);
        } else if (kind == "font") {
            // Each line of a font source is a font of its own, so an error belongs to one line.
            for (const SourceLine& line : readSourceLines(path.string())) {
                makeBitmapFont(parseBitmapFontLine(line, palette), fonts, pack);
            }
        }
    } catch (const SourceError& e) {
        return e.what();
    }
    // A kind that matches no branch also ends here, so a misspelt kind reads as success.
    return "";
}

// Writes each faulty source to a file, compiles it and checks both where the error points and what
// it says.
TEST_F(AssetGenTest, ASourceMistakeNamesItsFileAndLine) {
    const std::string rigHead = "skeleton test/hero\nbone root\nregion dot 8x8\n  circle 4 4 3 fill=sun\nend\n";
    struct Case {
        const char* what;
        const char* kind;
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"unknown shape", "image", "image a.png 10x10\n  blob 1 2\nend\n", 2, "unknown shape 'blob'"},
        {"colour not in the palette", "image", "image a.png 10x10\n  circle 5 5 4 fill=mauve\nend\n", 2,
         "'mauve' is not a palette colour"},
        {"misspelt setting", "image", "image a.png 10x10\n  circle 5 5 4 fil=sun\nend\n", 2, "unknown setting 'fil'"},
        {"missing value", "image", "image a.png 10x10\n  rect 1 2 3 fill=sun\nend\n", 2, "value 4 is missing"},
        {"size that is not WxH", "image", "image a.png 10\nend\n", 1, "size must be"},
        {"picture without end", "image", "image a.png 10x10\n  circle 5 5 4 fill=sun\n", 1, "has no 'end'"},
        {"include of an unknown picture", "image", "image a.png 10x10\n  include b.png\nend\n", 2, "not a picture"},
        {"opaque promise broken", "image", "image a.png 10x10 opaque\n  circle 5 5 4 fill=sun\nend\n", 1,
         "promises 'opaque'"},
        {"bone with an unknown parent", "rig", rigHead + "bone arm parent=body\n", 6, "needs parent="},
        {"slot on a missing bone", "rig", rigHead + "slot s bone=leg\n", 6, "needs bone="},
        {"attachment of an unknown region", "rig", rigHead + "slot s bone=root\nattach default s x region=nope\n", 7,
         "'nope' is not a region"},
        {"timeline on a missing bone", "rig", rigHead + "animation aniIdle\n  rotate head 0:0 1:5\nend\n", 7,
         "'head' is not a bone"},
        {"key times going back", "rig", rigHead + "animation aniIdle\n  rotate root 0:0 1:5 0.5:2\nend\n", 7,
         "key times must increase"},
        {"bar with the wrong beats", "tune", "tempo 120\nbeats 4\nbars 1\ninstrument lead sine\nlead | C4 D4 E4 |\n", 5,
         "has 3.000000 beats"},
        {"note that is not a note", "tune", "tempo 120\nbeats 4\nbars 1\ninstrument lead sine\nlead | H4 C4 C4 C4 |\n", 5,
         "'H4' is not a note"},
        {"emitter setting that does not exist", "particle", "particle p/a.plist\ntexture p/a.png\nspeeed 10\n", 3,
         "'speeed' is not an emitter setting"},
        {"bitmap font not named .fnt", "font", "bitmap fonts/title.png bold\n", 1, "ends in .fnt"},
        {"bitmap font of an unknown weight", "font", "bitmap fonts/title.fnt heavy\n", 1, "'regular' or the 'bold'"},
        {"bitmap font with a misspelt setting", "font", "bitmap fonts/title.fnt bold sise=40\n", 1,
         "unknown setting 'sise'"},
        {"bitmap font too big for its page", "font", "bitmap fonts/title.fnt bold size=200 pageWidth=64\n", 1,
         "wider than the page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path file = root_ / (std::string("source.") + c.kind);
        writeText(file, c.text);
        Pack pack((root_ / "out").string());
        std::string error = compileSource(c.kind, file, palette_, fonts_, &pack);
        std::string where = file.string() + ":" + std::to_string(c.line) + ":";
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// The 'require' line lists two bones and the rig declares only eyel. Each statement is valid by
// itself, so the error can come only from checking the finished rig against that list.
TEST_F(AssetGenTest, TheRigMustHaveWhatTheGameNeeds) {
    writeText(root_ / "hero.rig",
              "skeleton test/hero\nrequire bones eyel eyer\nbone root\nbone eyel parent=root\n"
              "region dot 8x8\n  circle 4 4 3 fill=sun\nend\nslot s bone=eyel attachment=dot\nattach default s dot\n");
    Pack pack((root_ / "out").string());
    std::string error = compileSource("rig", root_ / "hero.rig", palette_, fonts_, &pack);
    EXPECT_NE(error.find("bones 'eyer'"), std::string::npos) << error;
}

TEST_F(AssetGenTest, NoBlackPicturesKeepNoPureBlackPixel) {
    // Solid black over the whole picture, then half-transparent black on top (alpha 0x80, 128 of
    // 255), so both plain and blended pixels are put to the test.
    writeText(root_ / "a.recipe", "image a.png 16x16 no-black\n  rect 0 0 16 16 fill=#000000\n  circle 8 8 7 fill=#00000080\nend\n");
    std::vector<SourceLine> lines = readSourceLines((root_ / "a.recipe").string());
    size_t at = 0;
    ImageRecipe recipe = parseImageBlock(lines, &at, 1);
    ImagePainter painter(palette_, fonts_);
    cairo_surface_t* s = painter.render(recipe);
    // The pixels are 32-bit words with alpha in the top byte, and cairo_image_surface_get_stride
    // gives the bytes from one row to the next, which can be more than width * 4.
    const unsigned char* data = cairo_image_surface_get_data(s);
    int blacks = 0;
    for (int y = 0; y < 16; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s));
        // Counts pixels that are visible at all and have red, green and blue all zero. Fully clear
        // pixels are zero as well, but they do not count as black.
        for (int x = 0; x < 16; ++x) blacks += ((row[x] >> 24) != 0 && (row[x] & 0xffffff) == 0) ? 1 : 0;
    }
    cairo_surface_destroy(s);
    EXPECT_EQ(blacks, 0);
}

// Every glyph's cell must hold all of its letter, outline and glow (a clipped
// ring shows as a hard edge on screen): the cell's border stays clear while
// its inside is drawn.
TEST_F(AssetGenTest, EveryBitmapGlyphFitsItsCell) {
    struct Case {
        const char* what;
        const char* recipe;
    };
    // One recipe without decoration and one where a 4 wide outline and a 5 wide glow reach beyond
    // the letter, which is where a cell sized for the bare letter would clip.
    const Case cases[] = {
        {"plain letters", "bitmap t.fnt regular size=24 width=0"},
        {"outline and glow", "bitmap t.fnt bold size=40 outline=ink width=4 glow=ink/0.5 glowWidth=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SourceLine> lines = splitSourceText(c.recipe, "t.txt");
        BitmapFontFiles files = renderBitmapFont(parseBitmapFontLine(lines[0], palette_), fonts_);
        // The page goes through a file and back, so the pixels examined are those a reader of the
        // PNG would get.
        writeText(root_ / "page.png", files.png);
        cairo_surface_t* page = cairo_image_surface_create_from_png((root_ / "page.png").c_str());
        // cairo gives back an error surface rather than null when loading fails, so the status has
        // to be checked before its pixels are touched.
        ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(page), files.pageWidth);
        const unsigned char* data = cairo_image_surface_get_data(page);
        const int stride = cairo_image_surface_get_stride(page);
        // The stride is in bytes, so the row is found on the byte pointer before the cast to
        // 32-bit pixels.
        auto alpha = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24; };
        int glyphs = 0;
        std::istringstream in(files.fnt);
        std::string row;
        while (std::getline(in, row)) {
            int id = 0, x = 0, y = 0, w = 0, h = 0;
            // Only a glyph line fills all five numbers. The header lines and the "chars count"
            // line stop matching earlier and are skipped.
            if (std::sscanf(row.c_str(), "char id=%d x=%d y=%d width=%d height=%d", &id, &x, &y, &w, &h) != 5) continue;
            ++glyphs;
            // A glyph with no width has no cell to look at, but it has already been counted.
            if (w == 0) continue;
            SCOPED_TRACE("character " + std::to_string(id));
            int border = 0, inside = 0;
            for (int py = y; py < y + h; ++py) {
                for (int px = x; px < x + w; ++px) {
                    // The border is the outermost ring of pixels in the cell. For a cell at x = 10
                    // with w = 12 it takes in columns 10 and 21.
                    bool edge = px == x || py == y || px == x + w - 1 || py == y + h - 1;
                    if (alpha(px, py) == 0) continue;
                    if (edge) ++border;
                    else ++inside;
                }
            }
            EXPECT_EQ(border, 0);
            // An empty cell would pass the border test too, so something must have been drawn
            // inside.
            EXPECT_GT(inside, 0);
        }
        // As many as there are printable ASCII characters, 32 to 126.
        EXPECT_EQ(glyphs, 95);
        cairo_surface_destroy(page);
    }
}

TEST_F(AssetGenTest, TheSameSourcesGiveTheSameBytes) {
    GenerateOptions options;
    options.source = PELMORA_ASSET_SOURCES;
    options.emoji = PELMORA_EMOJI_SET;
    // Sounds are left out, so this comparison covers the other files only.
    options.sounds = false;
    options.out = (root_ / "first").string();
    ASSERT_TRUE(generatePack(options));
    options.out = (root_ / "second").string();
    ASSERT_TRUE(generatePack(options));
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "first")) {
        if (!entry.is_regular_file()) continue;
        // The path below "first" is carried over to "second", so files are compared with their
        // namesakes in the same subfolder.
        fs::path other = root_ / "second" / fs::relative(entry.path(), root_ / "first");
        SCOPED_TRACE(other.string());
        EXPECT_EQ(readAll(entry.path()), readAll(other));
        ++files;
    }
    // Without this, a walk that found nothing would count as a match.
    EXPECT_GT(files, 40u);
    // What the generator makes keeps its own rules.
    assetcheck::CheckReport report = assetcheck::checkPack((root_ / "first").string(), "");
    for (const auto& p : report.problems) ADD_FAILURE() << p.file << ": " << p.rule << ": " << p.detail;
}

// One good and one bad sound go through the same run: the run must fail, the good file must still
// be made, and the bad one must leave nothing behind.
TEST_F(AssetGenTest, AFailingSoundProgramFailsTheRunAndLeavesNoFile) {
    fs::path sounds = root_ / "sounds";
    // The second effect is the same as the first plus an effect name that sox does not know, so
    // the sound program itself fails rather than the reading of the sources.
    writeText(sounds / "effects.txt", "good synth 0.1 sine 440\nbad synth 0.1 sine 440 nosuchsoxeffect 3\n");
    writeText(sounds / "voices.txt", "narrator en+f2 145 55\n");
    writeText(sounds / "catalogue.txt", "sound/good.mp3 effect good\nsound/bad.mp3 effect bad\n");
    std::vector<SoundJob> jobs = planSounds(sounds.string());
    ASSERT_EQ(jobs.size(), 2u);
    Pack pack((root_ / "out").string());
    EXPECT_FALSE(runSoundJobs(jobs, (root_ / "cache").string(), 2, &pack));
    EXPECT_FALSE(fs::exists(root_ / "out/sound/bad.mp3"));
    // Fatal, because the directory_iterator below throws when the folder does not exist.
    ASSERT_TRUE(fs::exists(root_ / "out/sound/good.mp3"));
    for (const auto& entry : fs::directory_iterator(root_ / "out/sound")) {
        // A name with ".part" would be an unfinished file left in the pack.
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    }
    // The same effect made again without the cache is byte for byte the same.
    Pack again((root_ / "again").string());
    // Takes the first job as the good one, which relies on jobs coming in the order of
    // catalogue.txt.
    std::vector<SoundJob> good(jobs.begin(), jobs.begin() + 1);
    // A cache folder of its own makes this run create the sound again; with the first cache the
    // comparison could be between two copies of one result.
    ASSERT_TRUE(runSoundJobs(good, (root_ / "cache2").string(), 1, &again));
    EXPECT_EQ(readAll(root_ / "out/sound/good.mp3"), readAll(root_ / "again/sound/good.mp3"));
}

TEST_F(AssetGenTest, ATuneLastsWholeBarsExactly) {
    // 2 bars of 4 beats at 120 per minute: 4 s, whatever rings past the end wraps round.
    writeText(root_ / "t.tune",
              "tempo 120\nbeats 4\nbars 2\ninstrument lead bell\ninstrument drums drums\n"
              "lead | C5 E5 G5 C6 | C6:4 |\ndrums | k h s h | k h s h |\n");
    std::string wav = renderTune((root_ / "t.tune").string());
    // Has to come before the subtraction: the size is unsigned, so a result shorter than the
    // 44-byte header would wrap round to a huge number.
    ASSERT_GT(wav.size(), 44u);
    // 8 beats at 120 per minute last 4 s, and at 44100 samples of 2 bytes that makes 352800 bytes
    // after the header.
    EXPECT_EQ(wav.size() - 44, 4u * 44100 * 2);
}

// Builds a tiny source tree with one generated picture, one hand-written JSON file and one build
// file, then checks what arrives in the pack.
TEST_F(AssetGenTest, HandWrittenFilesAreCopiedAsTheyAre) {
    fs::path src = root_ / "assets";
    writeText(src / "palette.txt", "ink #3d2c5e\n");
    writeText(src / "fonts/fonts.txt",
              "font regular fonts/a.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"
              "font bold fonts/b.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf\n");
    // An empty picture is enough: what matters is that game/a.png is a generated name, which the
    // last step collides with.
    writeText(src / "images/a.recipe", "image game/a.png 4x4\nend\n");
    writeText(src / "game/json/P001.json", "{\"widgetTree\": {}}");
    writeText(src / "CMakeLists.txt", "# not part of the pack");
    GenerateOptions options;
    options.source = src.string();
    options.out = (root_ / "pack").string();
    options.sounds = false;
    ASSERT_TRUE(generatePack(options));
    EXPECT_EQ(readAll(root_ / "pack/game/json/P001.json"), "{\"widgetTree\": {}}");
    EXPECT_FALSE(fs::exists(root_ / "pack/CMakeLists.txt"));
    // A recipe is input to the generator, so its result belongs in the pack and the recipe does
    // not.
    EXPECT_FALSE(fs::exists(root_ / "pack/images/a.recipe"));
    // A copied file is listed with its kind and no further rules; the newline in the search text
    // makes sure that nothing follows "json".
    EXPECT_NE(readAll(root_ / "pack/manifest.txt").find("game/json/P001.json json\n"), std::string::npos);

    // A copied file may not silently replace a generated one.
    writeText(src / "game/a.png", "x");
    // The recipe already makes game/a.png, so two sources now claim one name. The run must fail
    // rather than let either of them win.
    EXPECT_FALSE(generatePack(options));
}

}  // namespace
