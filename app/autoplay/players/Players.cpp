#include "Players.h"

#include <functional>
#include <map>

#include "Classes/common/Common.h"

#include "BaggagePlayer.h"
#include "BeachPlayer.h"
#include "CarRepairPlayer.h"
#include "CarePlayer.h"
#include "DinnerPlayer.h"
#include "DogCarePlayer.h"
#include "HomepagePlayer.h"
#include "JigsawPlayer.h"
#include "MapPlayer.h"
#include "SandcastlePlayer.h"
#include "SandpitPlayer.h"
#include "ShoppingPlayer.h"
#include "StandInPlayer.h"
#include "SunburnPlayer.h"
#include "SwimmingPlayer.h"

namespace bot {

std::unique_ptr<ScenePlayer> makePlayerFor(const std::string& sceneName) {
    // One row per scene the bot can play; add a row with each new scene's player.
    static const std::map<std::string, std::function<std::unique_ptr<ScenePlayer>()>> kPlayers = {
        {"Baggage", [] { return std::make_unique<BaggagePlayer>(); }},
        {"Beach_Clean", [] { return std::make_unique<BeachPlayer>(); }},
        {"Boy_Swimming", [] { return std::make_unique<SwimmingPlayer>(); }},
        {"Car_Repair", [] { return std::make_unique<CarRepairPlayer>(); }},
        {"Children_Care", [] { return std::make_unique<CarePlayer>(); }},
        {"Dinner_Prepartion", [] { return std::make_unique<DinnerPlayer>(); }},
        {"Dog_Hurt", [] { return std::make_unique<DogCarePlayer>(); }},
        {"Girl_Sandpit", [] { return std::make_unique<SandpitPlayer>(); }},
        {"Homepage", [] { return std::make_unique<HomepagePlayer>(); }},
        {"Jigsaw", [] { return std::make_unique<JigsawPlayer>(); }},
        {"Main_Scene", [] { return std::make_unique<MapPlayer>(); }},
        {"Mom_Sunburn", [] { return std::make_unique<SunburnPlayer>(); }},
        {"Sandcastle", [] { return std::make_unique<SandcastlePlayer>(); }},
        {"Shopping", [] { return std::make_unique<ShoppingPlayer>(); }},
    };
    auto found = kPlayers.find(sceneName);
    if (found != kPlayers.end()) return found->second();
    // A mini-game with no player of its own is played as the map's stand-in
    // for it; if the real game is built, the bot stalls and says so.
    const int number = static_cast<int>(Common::getGameNumber(sceneName));
    if (number >= 1 && number <= 11) return std::make_unique<StandInPlayer>();
    return nullptr;
}

}  // namespace bot
