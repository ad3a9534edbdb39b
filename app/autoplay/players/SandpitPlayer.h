#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// The girl in the sand pit: drops the rope when it swings over her, presses
// the up button until she is out, then does the four care tasks: blows the
// sand off her, cools each swelling, solves the hairpin puzzle and puts the
// hairpin in her hair, and shovels the sand out of her shoes.
class SandpitPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    bool rest(PlayerContext& context, double seconds);
    bool playRope(PlayerContext& context);
    bool playPuzzle(PlayerContext& context);
    bool playShoes(PlayerContext& context);
    bool playTools(PlayerContext& context);

    double lastGestureAt_ = -1e9;  // scene seconds
    std::string waiting_ = "the rope";
};

}  // namespace bot
