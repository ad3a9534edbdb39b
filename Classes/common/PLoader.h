#pragma once
#include <map>

#include "Classes/common/GameNumber.h"

namespace eng {
class Scene;
}

// One entry of the scene registry. Each scene's source file defines one static
// PLoader; its constructor registers it, so the registry is complete before
// the application starts. A second entry for the same number is ignored.
class PLoader {
public:
    using CreateSceneSelector = eng::Scene* (*)(void* param);
    using AsyncLoadSceneSelector = bool (*)();

    PLoader(GameNumber number, CreateSceneSelector createScene,
            AsyncLoadSceneSelector asyncLoad = nullptr);

    static PLoader* getLoader(GameNumber number);  // null when unregistered

    GameNumber getGameNumber() const { return gameNumber_; }
    CreateSceneSelector getCreateSceneSelector() const { return createScene_; }
    AsyncLoadSceneSelector getAsyncLoadSceneSelector() const { return asyncLoad_; }

    // Created on first use, so registration order between files does not matter.
    static std::map<GameNumber, PLoader*>& s_loaderMap();

private:
    GameNumber gameNumber_;
    CreateSceneSelector createScene_;
    AsyncLoadSceneSelector asyncLoad_;
};
