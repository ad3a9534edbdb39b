/*
 * Starts preloading the map's layout from the homepage, with no callbacks, and returns true
 * without reporting how the load went.
 */
#include "Classes/game/P014_Homepage/HomepageLoader.h"

#include "Classes/game/P013_MainScene/MainSceneLoader.h"
#include "framework/layout/YRLayerJsonPreload.h"

namespace homepage_loader {

bool asyncLoadSceneResource() { return asyncLoadSceneResource(YRLayerJsonPreload::getInstance()); }

bool asyncLoadSceneResource(YRLayerJsonPreload* preloader) {
    preloader->asyncPreload(main_scene_loader::kLayoutFile, nullptr, nullptr);
    return true;
}

}  // namespace homepage_loader
