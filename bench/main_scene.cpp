// A frame of the travel map: the whole layout with its scenery, a driving
// car and the mini-map redrawn at its 20 a second, against the same frame
// with the mini-map's redraw off.
//
//   EGL_PLATFORM=surfaceless bench_main_scene    (needs the resource pack)
//
// Each frame ends with a one-pixel read so the GL work is finished inside it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>

#include "Classes/common/GameManager.h"
#include "Classes/game/P013_MainScene/P013_MainScene.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLSceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace {

// Drives the travel map through fixed steps and reports frame time with the mini-map's redraw on
// and off. MapFixture builds the context, game state and scene once, on first use, and both
// benchmarks share that one map. runFrames sets the redraw switch, calls frame() per iteration and
// derives the redraw rate from the map's own counter. If set-up stops early, map stays null and
// the benchmarks are skipped.
constexpr float kStep = 1.0f / 60;
// At kStep per frame this is 300 / 60 = 5 s of driving.
constexpr int kFramesPerDrive = 300;  // reparks the car before it reaches the far stop

struct MapFixture {
    std::unique_ptr<eng::HeadlessContext> context;
    // Declared after the context it was built from, so it is destroyed before it.
    std::unique_ptr<eng::GLSceneRenderer> renderer;
    P013_MainScene* map = nullptr;
    // Belongs to the fixture and not to a run, so the parking rhythm carries on across benchmarks
    // and across the library's repeated calls with growing iteration counts.
    int frames = 0;

    static MapFixture& get() {
        static MapFixture fixture;
        return fixture;
    }
    MapFixture() {
        eng::setLogLevel(eng::LogLevel::Warn);
        const std::string pack = PELMORA_RESOURCES_DIR;
        // Checked before anything else is created; the early returns here and below leave map
        // null, which runFrames reads as a reason to skip.
        if (!std::ifstream(pack + "/manifest.txt")) return;
        eng::ContextAttributes attributes;
        attributes.width = 1363;
        attributes.height = 768;
        context = eng::HeadlessContext::create(attributes);
        if (!context) return;
        eng::FileUtils::getInstance()->setResourceRoot(pack);
        char folder[] = "/tmp/pelmora-bench-XXXXXX";
        // Settings are opened in a new, empty folder, so the run neither depends on earlier
        // settings nor changes them.
        if (mkdtemp(folder)) eng::SettingsStore::getInstance()->openAt(folder);
        eng::AudioEngine::setInstance(std::make_unique<eng::RecordingAudioEngine>());
        eng::Director* director = eng::Director::getInstance();
        director->getView()->setFrameSize(1363, 768);
        director->getView()->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NoBorder);
        renderer = std::make_unique<eng::GLSceneRenderer>(context.get());
        director->setSceneRenderer(renderer.get());
        GameManager* manager = GameManager::getInstance();
        // The game state is set before createScene, so the map is built with this progress already
        // in place.
        manager->setGameProgress(10);  // every stop open, the whole road drivable
        manager->setGameBeginStatus(true, 0, eng::Vec2(183, 67), 1);
        manager->setGameFinishStatus(GameNumber::Jigsaw, false);
        eng::Scene* scene = P013_MainScene::createScene(nullptr);
        if (!scene) return;
        director->runWithScene(scene);
        // 120 steps of 1/60 s are 2 s of game time, spent here so that no measured frame falls
        // into the opening.
        for (int i = 0; i < 120; ++i) director->step(kStep);  // entrance and fade-in
        // The cast gives null if the tagged child is missing or of another type, which ends in the
        // same skip as a failed context.
        map = dynamic_cast<P013_MainScene*>(scene->getChildByTag(PBase::kTagMainLayer));
    }
    void frame() {
        // The increment comes after the test, so the very first frame (0) parks the car and sets
        // it going, then frames 300, 600 and so on. That cost lies inside the measured frame.
        if (frames++ % kFramesPerDrive == 0) {
            map->setCarPosBackFromMiniGame(1, true, 0, true);
            map->driveCarToRoadPoint(20);
        }
        eng::Director::getInstance()->step(kStep);
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
        // Drained within the frame, so releasing its temporary objects is part of the measured
        // cost and does not pile up over a long run.
        eng::AutoreleasePool::current().drain();
    }
};

void runFrames(benchmark::State& state, bool miniMap) {
    MapFixture& fixture = MapFixture::get();
    if (!fixture.map) {
        state.SkipWithError("no GL context or no resource pack");
        return;
    }
    // Set on each call because the map is shared and still has the switch from the previous
    // benchmark.
    fixture.map->setMiniMapRedraw(miniMap);
    // The map's counter covers its whole life, so the difference is taken. At 20 redraws a second
    // and 60 steps a second, the figure should be near 0.33 per frame.
    const int rendersBefore = fixture.map->getMiniMapRenders();
    for (auto _ : state) fixture.frame();
    state.counters["miniMapRedrawsPerFrame"] =
        double(fixture.map->getMiniMapRenders() - rendersBefore) / double(state.iterations());
}

void BM_MapFrameWithMiniMap(benchmark::State& state) { runFrames(state, true); }
void BM_MapFrameWithoutMiniMap(benchmark::State& state) { runFrames(state, false); }

BENCHMARK(BM_MapFrameWithMiniMap)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MapFrameWithoutMiniMap)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
