#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// The swimming game: cuts the seaweed (scissors to the cutting line, then
// up it), rubs ointment over each graze, bonks each animal with the hammer,
// pulls it into the bucket with the pliers, picks the spines onto the plate
// with the tweezers and winds a bandage round each swelling.
class SwimmingPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    std::string waiting_ = "the tools";
};

}  // namespace bot
