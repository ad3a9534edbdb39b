#pragma once
#include <functional>

#include "AppOptions.h"

namespace eng {
class Scene;
}

namespace app {

// Makes the scene the app starts with; the game library provides the real one.
using FirstSceneFactory = std::function<eng::Scene*()>;

struct AppHooks {
    FirstSceneFactory firstScene;     // without --showcase
    FirstSceneFactory showcaseScene;  // with --showcase
    // Focus lost or window minimised (false) and back (true). Unset: the director pauses and resumes.
    std::function<void(bool active)> onActiveChanged;
    // Seeds every random draw of the game for the whole run (--seed, recordings).
    std::function<void(long seed)> seedRandom;
    // Headless: waits for the game's background loaders before each fixed step,
    // so that a run plays the same frames however fast the machine is.
    std::function<void()> settleBackgroundWork;
};

// Opens the context (window or headless), runs the director and writes the
// asked-for pictures. 0 on success; otherwise one log line says why.
int runApp(const AppOptions& options, const AppHooks& hooks);

}  // namespace app
