#pragma once
#include "app/autoplay/ScenePlayer.h"

namespace bot {

// The map has no stops to drive to yet: reaching it is the end of the run.
class MapStandInPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext&) override { return Verdict::NothingLeft; }
    std::string waitingFor() const override { return "nothing"; }
};

}  // namespace bot
