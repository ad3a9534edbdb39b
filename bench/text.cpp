// A label whose text changes every frame (a score, a timer): TrueType with
// and without an outline against a bitmap-font label, at 10, 100 and 1 000
// characters. Each change is the setter plus whatever the label needs before
// it can be drawn (for TrueType, its texture).
//
//   EGL_PLATFORM=surfaceless bench_text
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "RatioReport.h"

namespace {

constexpr float kFontSize = 24.0f;
constexpr float kLineWidth = 800.0f;  // 1 000 characters wrap, as a paragraph would
// Labels of this length or longer get kLineWidth as their maximum width. Of the lengths registered
// below, only 1000 reaches it; 10 and 100 stay unwrapped.
constexpr int kWrapFrom = 1000;
constexpr int kCell = 12;             // bitmap font: printable ASCII in 12 px cells, 16 a row

// Creates the context on the first call and hands out the same one afterwards. A context that
// cannot be made current is dropped, so callers have a single failure to test for: a null pointer.
eng::HeadlessContext* context() {
    static std::unique_ptr<eng::HeadlessContext> made = [] {
        eng::ContextAttributes attributes;
        attributes.width = 64;
        attributes.height = 64;
        auto c = eng::HeadlessContext::create(attributes);
        if (c && !c->makeCurrent()) c.reset();
        return c;
    }();
    return made.get();
}

// Two texts of the same length that differ everywhere a counter would.
std::string text(int length, int variant) {
    static const char kWords[] = "Shells 0123 sand 4567 gulls 89 waves ";
    std::string out;
    for (int i = 0; i < length; ++i) {
        // The size is reduced by one to skip the terminating zero, so the 37 visible characters
        // repeat without a null byte getting into the text.
        char c = kWords[i % (sizeof(kWords) - 1)];
        // Only digits depend on the variant, and each is replaced by another digit, so the length
        // is unchanged. With variant 1, 0 becomes 3 and 8 wraps round to 1; variant 0 leaves the
        // text as it is. Ten characters give "Shells 012" and "Shells 345".
        if (c >= '0' && c <= '9') c = static_cast<char>('0' + (c - '0' + variant * 3) % 10);
        out += c;
    }
    return out;
}

// Writes a small bitmap font, page image and description, into a fresh temporary folder on the
// first call, and returns the cached path after that. main relies on the description lying
// directly in that folder when it cleans up.
std::string& bitmapFontPath() {
    static std::string path = [] {
        // This must be a writable array, since mkdtemp replaces the trailing X characters in
        // place.
        char folder[] = "/tmp/pelmora-bench-text-XXXXXX";
        const std::string root = mkdtemp(folder);
        eng::AutoreleasePool::Scope pool;
        // Sixteen columns and six rows give 96 cells, one for each code from 32 to 127, on a page
        // of 192 by 72 pixels.
        const int width = 16 * kCell, height = 6 * kCell;
        eng::Image* page = eng::Image::create(width, height);
        // The first two columns and rows of every cell are left unpainted, so each glyph is a
        // 10x10 white block kept apart from its neighbours.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x % kCell) > 1 && (y % kCell) > 1) page->setPixel(x, y, eng::Color4B(255, 255, 255, 255));
        page->saveToFile(root + "/page.png");
        std::string fnt = "info face=\"bench\" size=12\ncommon lineHeight=14 base=11 scaleW=" + std::to_string(width) +
                          " scaleH=" + std::to_string(height) + " pages=1\npage id=0 file=\"page.png\"\n";
        for (int c = 32; c < 128; ++c) {
            const int cell = c - 32;
            // The cell number gives the column by remainder and the row by division. For code 65
            // the cell is 33, so x = 1 * 12 = 12 and y = 2 * 12 = 24, matching the grid painted
            // above.
            fnt += "char id=" + std::to_string(c) + " x=" + std::to_string(cell % 16 * kCell) +
                   " y=" + std::to_string(cell / 16 * kCell) + " width=" + std::to_string(kCell) +
                   " height=" + std::to_string(kCell) + " xoffset=0 yoffset=0 xadvance=" + std::to_string(kCell - 1) +
                   " page=0\n";
        }
        FILE* f = std::fopen((root + "/bench.fnt").c_str(), "w");
        if (f) {
            std::fputs(fnt.c_str(), f);
            std::fclose(f);
        }
        return root + "/bench.fnt";
    }();
    return path;
}

void BM_TrueTypeLabelChange(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no headless GL context");
    const int length = static_cast<int>(state.range(0));
    const bool outline = state.range(1) != 0;
    const std::string texts[2] = {text(length, 0), text(length, 1)};
    eng::AutoreleasePool::Scope pool;
    // The RefPtr holds its own reference, which keeps the label alive while the loop drains the
    // pool. It is declared after the pool scope and so is released before that scope ends.
    eng::RefPtr<eng::Label> label(eng::Label::createWithTTF(texts[1], eng::FontCache::kSystemFont, kFontSize));
    if (!label) return state.SkipWithError("no TrueType font");
    if (length >= kWrapFrom) label->setMaxLineWidth(kLineWidth);
    if (outline) label->enableOutline(eng::Color4B::Black, 2);
    // Asking for the texture here checks that the font can paint this text, and also keeps the
    // first painting out of the timed loop.
    if (!label->getTextTexture()) return state.SkipWithError("the label painted nothing");
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        label->setString(texts[flip]);
        // Fetching the texture belongs to the measured work: setting the string alone would leave
        // out the painting that a TrueType label needs before it can be drawn.
        benchmark::DoNotOptimize(label->getTextTexture());
        pool.pool().drain();  // as every frame ends
    }
}
BENCHMARK(BM_TrueTypeLabelChange)
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_BitmapLabelChange(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no headless GL context");
    const int length = static_cast<int>(state.range(0));
    const std::string texts[2] = {text(length, 0), text(length, 1)};
    eng::AutoreleasePool::Scope pool;
    // The font files are written by the first call to bitmapFontPath, here ahead of the loop, so
    // file creation and font loading for this label are not timed.
    eng::RefPtr<eng::Label> label(eng::Label::createWithBMFont(bitmapFontPath(), texts[1]));
    if (!label) return state.SkipWithError("no bitmap font");
    if (length >= kWrapFrom) label->setMaxLineWidth(kLineWidth);
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        label->setString(texts[flip]);
        // The bitmap label is asked for its size where the TrueType one is asked for its texture,
        // so the layout of the new string is what gets consumed.
        benchmark::DoNotOptimize(label->getContentSize());
        pool.pool().drain();  // as every frame ends
    }
}
BENCHMARK(BM_BitmapLabelChange)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a value the user has already set. This has to come before the benchmarks
    // run, because the first of them to call context() creates the EGL context.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    eng::setLogLevel(eng::LogLevel::Warn);
    // Each bitmap result serves as the counterpart twice, for the plain and for the outlined label
    // of the same length. The suffixes are length and outline flag, as registered with Args.
    const int result = bench_ratio::run(argc, argv,
                                        {{"BM_TrueTypeLabelChange/10/0", "BM_BitmapLabelChange/10", 0.0},
                                         {"BM_TrueTypeLabelChange/100/0", "BM_BitmapLabelChange/100", 10.0},
                                         {"BM_TrueTypeLabelChange/1000/0", "BM_BitmapLabelChange/1000", 0.0},
                                         {"BM_TrueTypeLabelChange/10/1", "BM_BitmapLabelChange/10", 0.0},
                                         {"BM_TrueTypeLabelChange/100/1", "BM_BitmapLabelChange/100", 10.0},
                                         {"BM_TrueTypeLabelChange/1000/1", "BM_BitmapLabelChange/1000", 0.0}});
    // Cleanup waits until the benchmarks have finished with the font files. If a filter left the
    // bitmap benchmarks out, this call creates the folder itself just before it is removed.
    // Cutting the path at its last slash leaves the folder name.
    const std::string& fnt = bitmapFontPath();
    std::system(("rm -rf " + fnt.substr(0, fnt.rfind('/'))).c_str());
    return result;
}
