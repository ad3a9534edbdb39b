#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// The car repair: scrubs the oil off the father in one long zigzag with the
// brush, then takes each tool in turn to its marks: the needle to each cut
// and down through the stitch marks, the clamp to a splinter and on to the
// plate, the pad and the soap rubbed to and fro over each bruise and smudge.
class CarRepairPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    std::string waiting_ = "the brush";
};

}  // namespace bot
