// The map's background load, measured on the game thread. The pack's 2.x
// showcase (25 pictures, two skeletons, a nested layout) stands in for the
// map's layout and five family skeletons for the five cars.
//
//   EGL_PLATFORM=surfaceless bench_layout_preload
//
// BM_LoadOnGameThread       the layout's pictures and the skeletons read and
//                           decoded on the game thread, as without a preloader
// BM_PreloadBehindLoading   the same through the preloader: game-thread time
//                           only (frames stepped while the workers and the
//                           texture loader run), with the longest frame
// BM_RequestToFirstFrame/0  a scene request to its first frame, cold caches
// BM_RequestToFirstFrame/1  the same after the preload
// Each iteration starts from empty texture and skeleton caches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLSceneRenderer.h"
#include "engine/render/RenderShutdown.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/animation/YRSkeletonDataCache.h"
#include "framework/layout/LayoutPreloadCollectors.h"
#include "framework/layout/YRLayerJson.h"
#include "framework/layout/YRLayerJsonPreload.h"

namespace {

using Clock = std::chrono::steady_clock;
// Times how long the game thread is held up by loading a layout and its skeletons, directly or
// through the asynchronous preloader, and how long a request then takes to reach its first drawn
// frame. world() sets up the context, renderer and running scene once, and its null renderer is
// the sign for the benchmarks to skip. emptyCaches() brings each iteration back to a cold start
// and relies on that running scene. loadOnGameThread() and preloadBehindLoading() fetch the same
// kind of assets by the two routes, and the last benchmark uses the second as optional
// preparation.
constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kLayout = "game/json/layout_showcase_2x.json";
// Path stems without an extension: the code that uses them appends .json for the skeleton and
// .atlas for its texture atlas.
const char* const kSkeletons[] = {"game/skeleton/npc/mum/mum", "game/skeleton/npc/dad/dad",
                                  "game/skeleton/npc/brother/brother", "game/skeleton/npc/sister/sister",
                                  "game/skeleton/p011/dog1/dog1"};

struct World {
    std::unique_ptr<eng::HeadlessContext> context;
    std::unique_ptr<eng::GLSceneRenderer> renderer;
    eng::ManualClock clock;
};

World* world() {
    // Allocated once and not deleted, so the context and the installed clock are still there when
    // main shuts rendering down.
    static World* w = [] {
        auto* made = new World();
        eng::FileUtils::getInstance()->setResourceRoot(PELMORA_RESOURCES_DIR);
        eng::ContextAttributes attributes;
        attributes.width = 1363;
        attributes.height = 768;
        made->context = eng::HeadlessContext::create(attributes);
        // Returns the half-built world with renderer still null; the benchmarks test that pointer
        // and not the context, which also covers a context that cannot be made current.
        if (!made->context || !made->context->makeCurrent()) return made;
        made->clock.install();
        eng::Director* director = eng::Director::getInstance();
        director->getView()->setFrameSize(1363, 768);
        director->getView()->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NoBorder);
        made->renderer = std::make_unique<eng::GLSceneRenderer>(made->context.get());
        director->setSceneRenderer(made->renderer.get());
        // An empty scene is started and stepped once, because emptyCaches and the first-frame
        // benchmark both ask the director for its running scene.
        director->runWithScene(eng::Scene::create());
        director->step(kStep);
        return made;
    }();
    return w;
}

void emptyCaches() {
    // Goes from users to resources: nodes leave the scene and a frame passes, then skeleton data,
    // sprite frames and finally textures are dropped. Taking textures first would empty their
    // cache while the others might still refer to them.
    eng::Director::getInstance()->getRunningScene()->removeAllChildren();
    eng::Director::getInstance()->step(kStep);
    YRSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    eng::TextureCache::getInstance()->removeAllTextures();
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What the preloader would collect, read here on the game thread instead.
std::vector<std::string> layoutImages() {
    static const std::vector<std::string> images = [] {
        // Gives the collector its file access through FileUtils, so names are resolved in the same
        // way as the rest of this benchmark resolves them.
        struct Files : PreloadFileAccess {
            bool fileExists(const std::string& p) const override { return eng::FileUtils::getInstance()->isFileExist(p); }
            bool readFile(const std::string& p, std::string* t) const override {
                return eng::FileUtils::getInstance()->getStringFromFile(p, t);
            }
        } files;
        std::vector<std::string> all;
        std::vector<std::string> layouts = {kLayout};
        // Works as a queue: nested layouts found in one file are appended and handled by later
        // passes. It indexes and rereads size() because the insert below can reallocate the
        // vector, which would break iterators or references into it. A layout that does not parse
        // is passed over.
        for (size_t i = 0; i < layouts.size(); ++i) {
            PreloadJsonResourceInfo info;
            info.files = &files;
            info.request.fileName = layouts[i];
            eng::JsonDocument json;
            if (!json.parseFile(layouts[i])) continue;
            layout_preload::collect(json.root(), &info);
            // Lists are joined without removing repeats, so a picture used by two layouts appears
            // twice.
            all.insert(all.end(), info.images.begin(), info.images.end());
            layouts.insert(layouts.end(), info.nestedLayouts.begin(), info.nestedLayouts.end());
        }
        return all;
    }();
    return images;
}

void loadOnGameThread() {
    // The list comes back by value; the range-for keeps that temporary alive until the loop ends.
    for (const std::string& image : layoutImages()) eng::TextureCache::getInstance()->addImage(image);
    for (const char* skeleton : kSkeletons)
        YRSkeletonDataCache::getInstance()->addSkeletonData(std::string(skeleton) + ".json",
                                                            std::string(skeleton) + ".atlas");
}

// Steps frames until every preload reported; answers game-thread seconds and the longest frame.
void preloadBehindLoading(double* gameThread, double* longestFrame) {
    YRLayerJsonPreload* preloader = YRLayerJsonPreload::getInstance();
    // Goes up with each start notification and down with each completion, so it holds the number
    // of preloads begun but not yet reported.
    int pending = 0;
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Both listeners are in place before the first request below, so a start or completion sent
    // during the request itself is counted too.
    auto* listener = dispatcher->addCustomEventListener(YRLayerJsonPreload::kCompleteNotification,
                                                        [&](eng::EventCustom*) { --pending; });
    auto* starts = dispatcher->addCustomEventListener(YRLayerJsonPreload::kStartNotification,
                                                      [&](eng::EventCustom*) { ++pending; });
    Clock::duration busy{};
    Clock::duration longest{};
    // Adds the duration of work to the total and keeps the largest single span. Spans of 2, 5 and
    // 1 ms give busy = 8 and longest = 5.
    auto timed = [&](auto&& work) {
        const auto start = Clock::now();
        work();
        const auto spent = Clock::now() - start;
        busy += spent;
        longest = std::max(longest, spent);
    };
    // Issuing the requests is timed as a span of its own, since it also happens on the game
    // thread, and so it can turn out to be the longest one.
    timed([&] {
        preloader->asyncPreload(kLayout, nullptr, nullptr);
        for (const char* skeleton : kSkeletons)
            preloader->asyncPreloadSpine(std::string(skeleton) + ".json", std::string(skeleton) + ".atlas", nullptr,
                                         nullptr);
    });
    // pending alone is not enough to stop on, as it is zero until a start has been reported; the
    // task count and the busy flag cover work that is queued or running at that point.
    while (pending > 0 || preloader->getTaskCount() > 0 || preloader->isBusy()) {
        timed([] { eng::Director::getInstance()->step(kStep); });
        // Outside timed(), so waiting for the workers does not count as game-thread time.
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // the loading screen's idle frame time
    }
    // The callbacks hold a reference to the local pending, so they must be gone before this
    // function returns.
    dispatcher->removeEventListener(listener);
    dispatcher->removeEventListener(starts);
    *gameThread = seconds(busy);
    *longestFrame = seconds(longest);
}

void BM_LoadOnGameThread(benchmark::State& state) {
    // The first call to world() does the whole set-up here, ahead of the timed loop.
    if (!world()->renderer) return state.SkipWithError("no headless GL context");
    for (auto _ : state) {
        state.PauseTiming();
        emptyCaches();
        state.ResumeTiming();
        loadOnGameThread();
    }
}
BENCHMARK(BM_LoadOnGameThread)->Unit(benchmark::kMillisecond);

void BM_PreloadBehindLoading(benchmark::State& state) {
    if (!world()->renderer) return state.SkipWithError("no headless GL context");
    double longest = 0.0;
    for (auto _ : state) {
        emptyCaches();
        double gameThread = 0.0, frame = 0.0;
        preloadBehindLoading(&gameThread, &frame);
        // The reported time is this value in seconds, because the benchmark is registered with
        // UseManualTime. Clearing the caches therefore needs no pause, and the sleeps between
        // frames stay out.
        state.SetIterationTime(gameThread);
        // Keeps the worst frame over all iterations of the run, not an average.
        longest = std::max(longest, frame);
    }
    state.counters["longest_frame_ms"] = longest * 1000.0;
}
BENCHMARK(BM_PreloadBehindLoading)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RequestToFirstFrame(benchmark::State& state) {
    if (!world()->renderer) return state.SkipWithError("no headless GL context");
    const bool preloaded = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyCaches();
        // For argument 1 the preload runs inside the pause. After that both variants make
        // identical calls, so the difference between them comes from what the caches already hold.
        if (preloaded) {
            double unused = 0.0;
            preloadBehindLoading(&unused, &unused);
        }
        state.ResumeTiming();
        eng::AutoreleasePool::Scope pool;
        YRLayerJson* layout = YRLayerJson::create(kLayout);
        if (!layout) return state.SkipWithError("the layout did not build");
        for (const char* skeleton : kSkeletons)
            YRSkeletonDataCache::getInstance()->addSkeletonData(std::string(skeleton) + ".json",
                                                                std::string(skeleton) + ".atlas");
        // The scene keeps the layout past the end of this iteration's pool scope; the next
        // emptyCaches() removes it again.
        eng::Director::getInstance()->getRunningScene()->addChild(layout);
        eng::Director::getInstance()->step(kStep);  // the first frame, drawn
    }
}
BENCHMARK(BM_RequestToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    eng::setLogLevel(eng::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The preloader goes before rendering is shut down, so nothing it still holds outlives the
    // renderer.
    YRLayerJsonPreload::destroyInstance();
    eng::shutDownRendering();
    return 0;
}
