#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// A game not built yet: the map opens a stand-in for it, whose only control
// is the finish star. Tapping it ends the visit as a played game would, so the
// bot drives the whole road while the games land one by one.
class StandInPlayer : public ScenePlayer {
public:
    static constexpr const char* kFinishName = "standInFinish";  // the stand-in's star

    Verdict play(PlayerContext& context) override;
    void tapMissed(const std::string&) override { tapped_ = false; }
    std::string waitingFor() const override { return waiting_; }

private:
    bool tapped_ = false;
    std::string waiting_ = "the stand-in's finish star (a built game needs a player of its own)";
};

}  // namespace bot
