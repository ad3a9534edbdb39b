#pragma once
#include <memory>
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// The player for a scene by its name (as the game names it: "Homepage",
// "Main_Scene", "Baggage", ...); null for a scene nobody plays yet.
std::unique_ptr<ScenePlayer> makePlayerFor(const std::string& sceneName);

}  // namespace bot
