#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// Packing the suitcases: while the case is open, finds the room item showing
// the picture in the thought bubble and drags it into the case.
class BaggagePlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    std::string lastWish_;      // the picture dragged last
    double lastDragAt_ = -1e9;  // scene seconds
    std::string waiting_ = "the first person's case to open";
};

}  // namespace bot
