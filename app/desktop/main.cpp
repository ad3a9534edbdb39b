// The game executable: a window by default, headless with --headless.
#include <cstdio>
#include <string>

#include "AppOptions.h"
#include "AppRunner.h"
#include "Classes/common/AppDelegate.h"
#include "Classes/common/Loading.h"
#include "Classes/common/PlatformServices.h"
#include "engine/base/Log.h"
#include "app/showcase/ShowcaseScene.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "framework/layout/YRLayerJsonPreload.h"
#include "engine/render/TextureCache.h"
#include "framework/platform/YRUtils.h"

namespace {

// The timer's owner lives as long as the process.
void scheduleSceneChange(int number, double atSeconds) {
    // This node is only a target for the scheduler: it joins no scene, so the pending change does
    // not depend on which scene is running.
    eng::Node* owner = eng::Node::create();
    owner->retain();
    eng::Director::getInstance()->getScheduler()->schedule(
        [number](float) { Loading::gotoScene(static_cast<GameNumber>(number), nullptr); }, owner, 0.0f, 0,
        static_cast<float>(atSeconds), false, "gotoOption");
}

}  // namespace

int main(int argc, char** argv) {
    app::AppOptions options;
    std::string error;
    // Bad options print the usage to stderr and exit with 2, while asking for help prints it to
    // stdout and exits with 0, so a script can tell them apart.
    if (!app::parseAppOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "pelmora: %s\n%s", error.c_str(), app::appUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(app::appUsage(), stdout);
        return 0;
    }
    // Debug lines (device actions, sounds a scene asks for) are for whoever is debugging.
    eng::setLogLevel(options.verbose ? eng::LogLevel::Debug : eng::LogLevel::Info);
    // The hooks hold references to game and options, so both must outlive runApp.
    AppDelegate game;
    app::AppHooks hooks;
    // The desktop services go in before the launch code runs. A failed launch returns null, and so
    // does one that hands over no scene, because first then keeps its initial value.
    hooks.firstScene = [&game, &options]() -> eng::Scene* {
        installDesktopServices(options.headless);
        eng::Scene* first = nullptr;
        if (!game.applicationDidFinishLaunching([&first](eng::Scene* scene) { first = scene; })) return nullptr;
        // Zero or a negative number means no scene change was asked for.
        if (options.gotoScene > 0) scheduleSceneChange(options.gotoScene, options.gotoAt);
        return first;
    };
    hooks.showcaseScene = [] { return static_cast<eng::Scene*>(app::ShowcaseScene::create()); };
    hooks.onActiveChanged = [&game](bool active) {
        if (active) {
            game.applicationWillEnterForeground();
        } else {
            game.applicationDidEnterBackground();
        }
    };
    hooks.seedRandom = [](long seed) { YRUtils::setFixedRandomSeed(seed); };
    hooks.settleBackgroundWork = [] {
        YRLayerJsonPreload::getInstance()->waitForWorkers();
        eng::TextureCache::getInstance()->waitForAsyncLoads();
    };
    // The result is kept so that the services come out after the run has ended; the returns above
    // leave before the hook can install them.
    const int result = app::runApp(options, hooks);
    removeDesktopServices();
    return result;
}
