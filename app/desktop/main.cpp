// The game executable: a window by default, headless with --headless.
#include <cstdio>
#include <string>

#include "AppOptions.h"
#include "AppRunner.h"
#include "engine/nodes/ShowcaseScene.h"

int main(int argc, char** argv) {
    app::AppOptions options;
    std::string error;
    if (!app::parseAppOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "pelmora: %s\n%s", error.c_str(), app::appUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(app::appUsage(), stdout);
        return 0;
    }
    app::AppHooks hooks;
    hooks.firstScene = app::createPlaceholderScene;  // the game shell's first scene replaces this
    hooks.showcaseScene = [] { return static_cast<eng::Scene*>(eng::ShowcaseScene::create()); };
    return app::runApp(options, hooks);
}
