// assetcheck against a small pack: each broken replacement in the override
// folder must be reported with its file and the rule it breaks, and a good
// replacement must pass.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "PackCheck.h"

namespace {

namespace fs = std::filesystem;

// The parent folders are made first because ofstream does not create them. Binary mode keeps the
// bytes exactly as given, and the temporary stream is closed at the end of the statement, so the
// file is complete on return.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A w x h picture filled with one colour; alpha 255 saves as RGB (cairo's rule).
void writePng(const fs::path& path, int w, int h, double r, double g, double b, double a,
              cairo_format_t format = CAIRO_FORMAT_ARGB32) {
    // cairo_surface_write_to_png does not create folders either.
    fs::create_directories(path.parent_path());
    cairo_surface_t* s = cairo_image_surface_create(format, w, h);
    cairo_t* cr = cairo_create(s);
    // The colour is given unmultiplied; cairo multiplies it by alpha when storing it. The surface
    // starts out clear, so painting over it leaves exactly this colour and alpha.
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// One 64 kbps 44.1 kHz MPEG-1 layer III frame is 208 bytes (plus padding).
std::string mp3Frames(int count) {
    // The length follows from the header: 144 * 64000 / 44100 is 208.98, rounded down to 208 when
    // the padding bit is clear. A reader finds the next frame by this length, so the header and
    // the size must be changed together.
    std::string frame(208, '\0');
    // These four bytes are the frame header, starting with the run of set bits that marks a frame;
    // the rest of the frame stays zero.
    frame[0] = static_cast<char>(0xff);
    frame[1] = static_cast<char>(0xfb);
    frame[2] = static_cast<char>(0x50);
    frame[3] = static_cast<char>(0xc4);
    std::string out;
    for (int i = 0; i < count; ++i) out += frame;
    return out;
}

// The smallest useful WAV: a 44-byte header and 4 bytes of silence, 48 bytes in all.
std::string wavBytes() {
    std::string w = "RIFF";
    // WAV numbers are little-endian, so the low byte goes first whatever the machine's own order:
    // 44100 (0xAC44) is written as 44 AC 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { w += static_cast<char>(v & 0xff); w += static_cast<char>(v >> 8); };
    // The RIFF size counts what follows this field: 36 more header bytes and the 4 data bytes, 40
    // in all.
    u32(36 + 4);
    w += "WAVEfmt ";
    // The format chunk is 16 bytes long: PCM, one channel, 44100 samples per second, 88200 bytes
    // per second (44100 * 2), 2 bytes per sample frame and 16 bits per sample. These depend on
    // each other, so a change to one needs the others recalculated.
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    w += "data";
    u32(4);
    w += std::string(4, '\0');
    return w;
}

// Has every bone, animation and skin the manifest line asks for, plus a root bone it does not ask
// for.
const char* kSkeleton =
    R"({"bones":[{"name":"root"},{"name":"eyel"},{"name":"eyer"},{"name":"box"}],"slots":[],)"
    R"("skins":{"default":{},"bai":{}},"animations":{"aniIdle":{},"aniHappy":{}}})";

// One region of 20 x 20 at (2, 2), which ends at (22, 22), well inside the 64 x 32 page. The cases
// below find and replace parts of this text, so the spacing matters.
const char* kAtlas = "\nhero.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                     "face\n  rotate: false\n  xy: 2, 2\n  size: 20, 20\n  orig: 20, 20\n  offset: 0, 0\n  index: -1\n";

// Names its texture without a folder; the pack has spark.png next to the plist.
const char* kParticle =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>emitterType</key><integer>0</integer>"
    "<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>1</real>"
    "<key>textureFileName</key><string>spark.png</string></dict></plist>";

// Three letters on a 64 x 32 page.
const char* kBitmapFont =
    "info face=\"Test\" size=16\ncommon lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1\n"
    "page id=0 file=\"title.png\"\nchars count=3\n"
    "char id=65 x=0 y=0 width=12 height=16 xoffset=0 yoffset=2 xadvance=12 page=0\n"
    "char id=66 x=14 y=0 width=12 height=16 xoffset=0 yoffset=2 xadvance=12 page=0\n"
    "char id=67 x=28 y=0 width=12 height=16 xoffset=0 yoffset=2 xadvance=12 page=0\n"
    "kernings count=1\nkerning first=65 second=66 amount=-1\n";

// Builds a complete good pack and an empty override folder for each test. The tests then break one
// thing and look at what the checker reports.
class AssetCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs in parallel from sharing a folder.
        root_ = fs::temp_directory_path() / ("assetcheck-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by a run that died could still be here.
        fs::remove_all(root_);
        pack_ = root_ / "pack";
        override_ = root_ / "override";
        fs::create_directories(override_);
        // Each line gives a path, a kind and then the rules for that file. The twelve entries
        // match the twelve files written below, and chars=65-67 asks for the letters A to C.
        writeText(pack_ / "manifest.txt",
                  "# test pack\n"
                  "button/menu.png png size=100x100 alpha no-black\n"
                  "snapshotEffect.png png size=4x4 opaque\n"
                  "sound/pop.mp3 mp3\n"
                  "sound/camera.wav wav\n"
                  "skel/hero.json json skeleton bones=eyel,eyer,box animations=aniIdle,aniHappy skins=bai\n"
                  "skel/hero.atlas atlas\n"
                  "skel/hero.png png size=64x32 alpha\n"
                  "particles/spark.plist plist particle\n"
                  "particles/spark.png png size=8x8 alpha\n"
                  "layout/home.json json\n"
                  "font/title.fnt fnt chars=65-67\n"
                  "font/title.png png size=64x32 alpha\n");
        // The alpha of 0.9 matters: a fully opaque picture would be saved as RGB and break the
        // 'alpha' rule.
        writePng(pack_ / "button/menu.png", 100, 100, 1, 0.6, 0.2, 0.9);
        // This one has the 'opaque' rule, so it is written from a format without alpha.
        writePng(pack_ / "snapshotEffect.png", 4, 4, 1, 1, 1, 1, CAIRO_FORMAT_RGB24);
        writeText(pack_ / "sound/pop.mp3", mp3Frames(3));
        writeText(pack_ / "sound/camera.wav", wavBytes());
        writeText(pack_ / "skel/hero.json", kSkeleton);
        writeText(pack_ / "skel/hero.atlas", kAtlas);
        writePng(pack_ / "skel/hero.png", 64, 32, 1, 1, 1, 0.5);
        writeText(pack_ / "particles/spark.plist", kParticle);
        writePng(pack_ / "particles/spark.png", 8, 8, 1, 1, 1, 0.5);
        writeText(pack_ / "layout/home.json", "{\"widgetTree\":{}}");
        writeText(pack_ / "font/title.fnt", kBitmapFont);
        writePng(pack_ / "font/title.png", 64, 32, 1, 1, 1, 0.5);
    }
    void TearDown() override { fs::remove_all(root_); }

    assetcheck::CheckReport check() { return assetcheck::checkPack(pack_.string(), override_.string()); }
    // Checks with an override folder holding only what `fill` writes.
    assetcheck::CheckReport checkWith(const std::function<void(const fs::path& over)>& fill) {
        // Emptied first, so that the replacement of an earlier case is not still there to be
        // reported as a second problem.
        fs::remove_all(override_);
        fs::create_directories(override_);
        fill(override_);
        return check();
    }

    // The pack and the override folder both lie inside root_, so removing root_ clears everything.
    fs::path root_, pack_, override_;
};

TEST_F(AssetCheckTest, TheUntouchedPackPasses) {
    assetcheck::CheckReport report = check();
    // The count shows that every manifest entry was looked at; an empty problem list alone could
    // also come from a check that skipped files.
    EXPECT_EQ(report.checked, 12u);
    for (const auto& p : report.problems) ADD_FAILURE() << p.file << ": " << p.rule << ": " << p.detail;
}

// Each case puts one bad file in the override folder while the pack below stays good. Exactly one
// problem must come back, so a replacement has to break a single rule and satisfy all the others
// for its file.
TEST_F(AssetCheckTest, EachBrokenReplacementIsNamedWithItsRule) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& over)> breakIt;
        const char* file;
        const char* rule;
    };
    // The alpha of 1 - 0.01 comes out near 252 of 255. That is almost solid but still saved with
    // an alpha channel, so the wrong size or the black is the only thing to report.
    const Case cases[] = {
        {"picture of the wrong size", [](const fs::path& o) { writePng(o / "button/menu.png", 90, 100, 1, 0.5, 0, 1 - 0.01); },
         "button/menu.png", "size"},
        {"pure black where forbidden", [](const fs::path& o) { writePng(o / "button/menu.png", 100, 100, 0, 0, 0, 1 - 0.01); },
         "button/menu.png", "no-black"},
        {"picture saved without alpha", [](const fs::path& o) {
             // Right size and no black, so the missing alpha channel is the only rule left to
             // break.
             writePng(o / "button/menu.png", 100, 100, 1, 0.5, 0, 1, CAIRO_FORMAT_RGB24); },
         "button/menu.png", "alpha"},
        {"see-through flash", [](const fs::path& o) { writePng(o / "snapshotEffect.png", 4, 4, 1, 1, 1, 0.5); },
         "snapshotEffect.png", "opaque"},
        {"text saved as a picture", [](const fs::path& o) { writeText(o / "button/menu.png", "not a png"); },
         "button/menu.png", "png"},
        {"truncated mp3", [](const fs::path& o) { writeText(o / "sound/pop.mp3", mp3Frames(1).substr(0, 100) + "xxxx"); },
         "sound/pop.mp3", "mp3"},
        {"wav that is an mp3", [](const fs::path& o) { writeText(o / "sound/camera.wav", mp3Frames(2)); },
         "sound/camera.wav", "wav"},
        {"skeleton JSON cut short", [](const fs::path& o) { writeText(o / "skel/hero.json", "{\"bones\":["); },
         "skel/hero.json", "json"},
        {"skeleton without an eye bone", [](const fs::path& o) {
             // Only "eyer" is gone; the skin and both animations are still there, so nothing but
             // 'bones' may be reported.
             writeText(o / "skel/hero.json", R"({"bones":[{"name":"root"},{"name":"eyel"},{"name":"box"}],)"
                                             R"("skins":{"bai":{}},"animations":{"aniIdle":{},"aniHappy":{}}})"); },
         "skel/hero.json", "bones"},
        {"skeleton without the happy animation", [](const fs::path& o) {
             // Skins are written here as an array of named objects, where the good skeleton has an
             // object keyed by name. Both forms must be understood, or this case would report
             // 'skins' as well.
             writeText(o / "skel/hero.json", R"({"bones":[{"name":"eyel"},{"name":"eyer"},{"name":"box"}],)"
                                             R"("skins":[{"name":"bai"}],"animations":{"aniIdle":{}}})"); },
         "skel/hero.json", "animations"},
        {"atlas that lies about its page size", [](const fs::path& o) {
             std::string text = kAtlas;
             // The search text is 11 characters long and matches only the page line, since the
             // region's size is written "20, 20". The page then claims 128 x 32 while hero.png is
             // 64 x 32.
             text.replace(text.find("size: 64,32"), 11, "size: 128,32");
             writeText(o / "skel/hero.atlas", text); },
         "skel/hero.atlas", "atlas"},
        {"atlas region off its page", [](const fs::path& o) {
             std::string text = kAtlas;
             // At x = 50 a region 20 wide ends at 70, past the page width of 64.
             text.replace(text.find("xy: 2, 2"), 8, "xy: 50, 2");
             writeText(o / "skel/hero.atlas", text); },
         "skel/hero.atlas", "atlas"},
        {"particle without its texture", [](const fs::path& o) {
             std::string text = kParticle;
             // No smoke.png exists in the pack or in the override folder, so the emitter has no
             // picture to draw.
             text.replace(text.find("spark.png"), 9, "smoke.png");
             writeText(o / "particles/spark.plist", text); },
         "particles/spark.plist", "particle"},
        {"plist that is not XML", [](const fs::path& o) { writeText(o / "particles/spark.plist", "<plist><dict>"); },
         "particles/spark.plist", "plist"},
        {"layout with a syntax error", [](const fs::path& o) { writeText(o / "layout/home.json", "{\"a\":}"); },
         "layout/home.json", "json"},
        {"layout nested 200000 deep", [](const fs::path& o) {
             // The brackets balance, so depth alone is the reason to refuse it. A parser that
             // recursed without a limit could run out of stack here and take the whole test
             // program down.
             writeText(o / "layout/home.json", std::string(200000, '[') + std::string(200000, ']')); },
         "layout/home.json", "json"},
        {"bitmap font without its common line", [](const fs::path& o) {
             std::string text = kBitmapFont;
             // Cuts from "common" up to the start of the page line, newline included, so the lines
             // around it stay whole.
             text.erase(text.find("common"), text.find("page id") - text.find("common"));
             writeText(o / "font/title.fnt", text); },
         "font/title.fnt", "fnt"},
        {"bitmap font naming another page", [](const fs::path& o) {
             std::string text = kBitmapFont;
             // The two names are equally long and differ by swapped letters; the page file
             // title.png is still there under its right name.
             text.replace(text.find("title.png"), 9, "titel.png");
             writeText(o / "font/title.fnt", text); },
         "font/title.fnt", "fnt"},
        {"bitmap font glyph off its page", [](const fs::path& o) {
             std::string text = kBitmapFont;
             // Moves the last letter so that it ends at 56 + 12 = 68 on a page 64 wide.
             text.replace(text.find("x=28 y=0"), 8, "x=56 y=0");
             writeText(o / "font/title.fnt", text); },
         "font/title.fnt", "fnt"},
        {"bitmap font that lies about its page size", [](const fs::path& o) {
             std::string text = kBitmapFont;
             // The font claims a page 99 wide while title.png is 64. All glyphs still fit, so only
             // the mismatch can be reported.
             text.replace(text.find("scaleW=64"), 9, "scaleW=99");
             writeText(o / "font/title.fnt", text); },
         "font/title.fnt", "fnt"},
        {"bitmap font without a letter the game writes", [](const fs::path& o) {
             std::string text = kBitmapFont;
             // Takes out the whole line of letter 66, in the middle of the required 65-67. The
             // kerning line that mentions 66 stays, and 'chars' must still be the only problem.
             text.erase(text.find("char id=66"), text.find("char id=67") - text.find("char id=66"));
             writeText(o / "font/title.fnt", text); },
         "font/title.fnt", "chars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assetcheck::CheckReport report = checkWith(c.breakIt);
        // Fatal, because the next lines read problems[0]. The message itself is built when the
        // count is wrong, which includes zero, hence the test for empty before indexing.
        ASSERT_EQ(report.problems.size(), 1u) << (report.problems.empty() ? "" : report.problems[0].detail);
        EXPECT_EQ(report.problems[0].file, c.file);
        EXPECT_EQ(report.problems[0].rule, c.rule) << report.problems[0].detail;
    }
}

// Looks at the detail text rather than the rule name: it should give the number or the place that
// someone mending the file needs.
TEST_F(AssetCheckTest, DetailsPointAtWhatToMend) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& over)> breakIt;
        const char* detail;  // "" : no problem at all
    };
    const Case cases[] = {
        {"black that cannot be seen", [](const fs::path& o) { writePng(o / "button/menu.png", 100, 100, 0, 0, 0, 1 / 255.0); },
         ""},
        {"black that can", [](const fs::path& o) { writePng(o / "button/menu.png", 100, 100, 0, 0, 0, 0.6); },
         "alpha 153 of 255"},
        {"JSON with a value missing", [](const fs::path& o) { writeText(o / "layout/home.json", "{\n  \"a\": 1,\n  \"b\": }"); },
         "Invalid value. at line 3, column 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assetcheck::CheckReport report = checkWith(c.breakIt);
        // An empty detail marks a case that must pass. The loop goes on to the next case here,
        // since there is no problem to read.
        if (*c.detail == '\0') {
            EXPECT_TRUE(report.problems.empty()) << report.problems[0].detail;
            continue;
        }
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_NE(report.problems[0].detail.find(c.detail), std::string::npos) << report.problems[0].detail;
    }
}

TEST_F(AssetCheckTest, AMissingFileIsReportedAndAGoodReplacementPasses) {
    // Nothing in the override folder takes its place, so the file is missing from both.
    fs::remove(pack_ / "sound/pop.mp3");
    writePng(override_ / "button/menu.png", 100, 100, 0.2, 0.8, 0.4, 0.95);  // a real artist's file
    // This name is in no manifest line. It must come back as a note, so that the artist learns of
    // the typo without the pack failing for it.
    writeText(override_ / "button/menuu.png", "typo");
    assetcheck::CheckReport report = check();
    ASSERT_EQ(report.problems.size(), 1u);
    // Only the missing sound is a problem, which also shows that the new menu.png above was
    // accepted.
    EXPECT_EQ(report.problems[0].file, "sound/pop.mp3");
    EXPECT_EQ(report.problems[0].rule, "present");
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_NE(report.notes[0].find("button/menuu.png"), std::string::npos);
}

// Without the list there is nothing to check against. That has to be a problem in itself, or a
// pack with no manifest would pass as one with no mistakes.
TEST_F(AssetCheckTest, APackWithoutManifestFails) {
    fs::remove(pack_ / "manifest.txt");
    assetcheck::CheckReport report = check();
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].file, "manifest.txt");
}

}  // namespace
