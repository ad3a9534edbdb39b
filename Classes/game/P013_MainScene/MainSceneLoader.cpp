/*
 * Starts loading the map's layout and car skeletons in the background; the overload without
 * arguments passes the shared preloader to the one that makes the requests.
 */
#include "Classes/game/P013_MainScene/MainSceneLoader.h"

#include "framework/layout/YRLayerJsonPreload.h"

namespace main_scene_loader {

std::vector<std::string> carSkeletonNames() {
    std::vector<std::string> names;
    for (const char* colour : {"B", "G", "R", "S", "V"}) names.push_back(std::string("game/skeleton/map/car/car") + colour);
    return names;
}

bool asyncLoadSceneResource() { return asyncLoadSceneResource(YRLayerJsonPreload::getInstance()); }

bool asyncLoadSceneResource(YRLayerJsonPreload* preloader) {
    preloader->asyncPreload(kLayoutFile, nullptr, nullptr);
    // Read on the workers, not here: the loading screen's car keeps driving.
    for (const std::string& car : carSkeletonNames())
        preloader->asyncPreloadSpine(car + ".json", car + ".atlas", nullptr, nullptr);
    // The result is true whatever becomes of the requests, since their outcome is not looked at
    // here.
    return true;
}

}  // namespace main_scene_loader
