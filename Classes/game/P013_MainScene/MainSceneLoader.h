#pragma once
#include <string>
#include <vector>

class YRLayerJsonPreload;

// The map's background loader, run by the loading screen before the map is
// built: the map's layout and the five car skeletons, all through the layout
// preloader so the loading screen keeps moving while they load.
namespace main_scene_loader {

constexpr const char* kLayoutFile = "game/json/main_scene.json";

// "game/skeleton/map/car/car" + B, G, R, S, V, in that order, without ".json".
std::vector<std::string> carSkeletonNames();

// The map's registry entry runs this one (the game's preloader).
bool asyncLoadSceneResource();
bool asyncLoadSceneResource(YRLayerJsonPreload* preloader);

}  // namespace main_scene_loader
