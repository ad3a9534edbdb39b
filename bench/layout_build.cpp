// Building a large 1.x layout (parse, nodes, textures) against the floor of
// the same work: RapidJSON's bare parse of the file plus loading its
// textures alone. Both sides start from an empty texture cache.
//
//   EGL_PLATFORM=surfaceless bench_layout_build
//
// The layout: 40 panels of 12 images and 3 buttons each (640 widgets) over
// 24 distinct pictures, with one animation per panel.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/YRLayerJson1x.h"
#include "RatioReport.h"

namespace {

// Generates a layout pack in a temporary folder and times two ways of getting through it: the
// framework's full build, and a bare JSON parse plus texture loading. pack() writes the pictures
// and the JSON on its first call and points the resource root at them, so the benchmarks can use
// relative names. context() supplies the GL context that both check for before they touch the
// pack. Each iteration ends with the timer paused while the texture cache is emptied for the next
// one. main removes the folder after the run.
constexpr int kPictures = 24;
constexpr int kPanels = 40;

struct Pack {
    std::string root;
    std::string layoutText;
    // Relative names, as they appear in the JSON. Being a set, it gives the texture-only benchmark
    // each file once, however many widgets share it.
    std::set<std::string> pictures;
};

// Wraps around the picture count, so any widget number maps to an existing file: 27 gives
// bench/pic3.png.
std::string picture(int i) { return "bench/pic" + std::to_string(i % kPictures) + ".png"; }

Pack& pack() {
    // A function-local static, so the files are written once and both benchmarks read the same
    // pack.
    static Pack p = [] {
        Pack made;
        // mkdtemp replaces the X characters in place, which is why this is a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/pelmora-bench-layout-XXXXXX";
        made.root = mkdtemp(folder);
        ::mkdir((made.root + "/bench").c_str(), 0755);
        for (int i = 0; i < kPictures; ++i) {
            // The scope sits inside the loop, so it closes after each picture rather than after
            // all 24.
            eng::AutoreleasePool::Scope pool;
            eng::Image* image = eng::Image::create(128, 128);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    image->setPixel(x, y, eng::Color4B(uint8_t(i * 10), uint8_t(x * 2), uint8_t(y * 2), 255));
            image->saveToFile(made.root + "/" + picture(i), true);
            made.pictures.insert(picture(i));
        }
        std::string children, animations;
        // Counts widgets across all panels, so names stay unique from w0 to w599 and the pictures
        // are handed out in rotation, 25 uses each.
        int n = 0;
        for (int p = 0; p < kPanels; ++p) {
            std::string items;
            for (int k = 0; k < 15; ++k, ++n) {
                const bool button = k >= 12;
                // In panel 1, k = 12 is widget 27: a Button named w27 at x = 240 with
                // bench/pic3.png. The three closing braces end the path object, the options and
                // the widget. The leading comma is left out for the first item, since JSON allows
                // no stray one.
                items += std::string(items.empty() ? "" : ",") + R"({"classname": ")" +
                         (button ? "Button" : "ImageView") + R"(", "options": {"name": "w)" + std::to_string(n) +
                         R"(", "x": )" + std::to_string(k * 20) + R"(, "y": 10, )" +
                         (button ? R"("normalData": {"path": ")" : R"("fileNameData": {"path": ")") + picture(n) +
                         R"("}}})";
            }
            children += std::string(children.empty() ? "" : ",") + R"({"classname": "Panel", "options": {"name": "p)" +
                        std::to_string(p) + R"(", "width": 300, "height": 60}, "children": [)" + items + "]}";
            // The node entry repeats the panel name written above (p0 to p39); that name ties an
            // animation to its panel, so both must change together.
            animations += std::string(animations.empty() ? "" : ",") + R"({"name": "a)" + std::to_string(p) +
                          R"(", "actionnodelist": [{"name": "p)" + std::to_string(p) +
                          R"(", "actionframelist": [{"frameid": 0}, {"frameid": 10, "positionx": 50, "tweenType": 2}]}]})";
        }
        made.layoutText = R"({"widgetTree": {"classname": "Panel", "options": {"width": 1363, "height": 768},
            "children": [)" + children + R"(]}, "animation": {"actionlist": [)" + animations + "]}}";
        eng::FileUtils::getInstance()->writeStringToFile(made.root + "/bench/big.json", made.layoutText);
        // Set after the files exist and before either benchmark opens bench/big.json, a name that
        // is relative to this root.
        eng::FileUtils::getInstance()->setResourceRoot(made.root);
        return made;
    }();
    return p;
}

eng::HeadlessContext* context() {
    // Created on first use and kept to the end of the process. A failed attempt is kept as well:
    // later calls return null again, and the benchmarks skip themselves.
    static std::unique_ptr<eng::HeadlessContext> c = [] {
        eng::ContextAttributes attributes;
        attributes.width = 64;
        attributes.height = 64;
        return eng::HeadlessContext::create(attributes);
    }();
    return c.get();
}

void BM_BuildLayout(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no headless GL context");
    // Called ahead of the loop so that generating the pack is not timed.
    pack();
    for (auto _ : state) {
        eng::AutoreleasePool::Scope pool;
        YRLayerJson1x* layout = YRLayerJson1x::create("bench/big.json");
        if (!layout) return state.SkipWithError("the layout did not build");
        benchmark::DoNotOptimize(layout->getSubNodeCount());
        state.PauseTiming();
        // Drains the pool before the cache is emptied, so the layout's objects are let go ahead of
        // the textures. Doing both in the pause leaves their teardown out of the build time.
        pool.pool().drain();
        eng::TextureCache::getInstance()->removeAllTextures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLayout)->Unit(benchmark::kMillisecond);

void BM_ParseAndLoadTexturesOnly(benchmark::State& state) {
    if (!context()) return state.SkipWithError("no headless GL context");
    const Pack& p = pack();
    for (auto _ : state) {
        std::string text;
        eng::FileUtils::getInstance()->getStringFromFile("bench/big.json", &text);
        rapidjson::Document document;
        // This form of Parse copies strings into the document and leaves text unchanged. Both are
        // local to the iteration, so freeing them falls into the measured time.
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document.IsObject());
        for (const std::string& name : p.pictures) eng::TextureCache::getInstance()->addImage(name);
        state.PauseTiming();
        eng::TextureCache::getInstance()->removeAllTextures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseAndLoadTexturesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    eng::setLogLevel(eng::LogLevel::Warn);
    const int result =
        bench_ratio::run(argc, argv, {{"BM_BuildLayout", "BM_ParseAndLoadTexturesOnly", 1.1}});
    // Runs after the benchmarks, with their result already stored, so the clean-up does not affect
    // the exit code. If a filter kept both benchmarks from running, this call to pack() builds the
    // folder first and then removes it.
    std::system(("rm -rf " + pack().root).c_str());
    return result;
}
