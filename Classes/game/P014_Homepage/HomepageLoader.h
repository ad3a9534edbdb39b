#pragma once

class YRLayerJsonPreload;

// The home page's background loader: it reads the map's layout ahead, so the
// map comes up without a stall when the player presses play.
namespace homepage_loader {

// The home page's registry entry runs this one (the game's preloader).
bool asyncLoadSceneResource();
bool asyncLoadSceneResource(YRLayerJsonPreload* preloader);

}  // namespace homepage_loader
