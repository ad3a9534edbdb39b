#include "Players.h"

#include <functional>
#include <map>

#include "BaggagePlayer.h"
#include "CarePlayer.h"
#include "HomepagePlayer.h"
#include "JigsawPlayer.h"
#include "MapPlayer.h"
#include "ShoppingPlayer.h"

namespace bot {

std::unique_ptr<ScenePlayer> makePlayerFor(const std::string& sceneName) {
    // One row per scene the bot can play; add a row with each new scene's player.
    static const std::map<std::string, std::function<std::unique_ptr<ScenePlayer>()>> kPlayers = {
        {"Baggage", [] { return std::make_unique<BaggagePlayer>(); }},
        {"Children_Care", [] { return std::make_unique<CarePlayer>(); }},
        {"Homepage", [] { return std::make_unique<HomepagePlayer>(); }},
        {"Jigsaw", [] { return std::make_unique<JigsawPlayer>(); }},
        {"Main_Scene", [] { return std::make_unique<MapPlayer>(); }},
        {"Shopping", [] { return std::make_unique<ShoppingPlayer>(); }},
    };
    auto found = kPlayers.find(sceneName);
    return found == kPlayers.end() ? nullptr : found->second();
}

}  // namespace bot
