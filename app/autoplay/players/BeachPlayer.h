#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// The beach clean, tool by tool from the top: sweeps each bit of rubbish
// towards the heap and drags the heap into the bin, rubs the sponge over the
// yacht square by square, takes the window picture to a broken window and
// fits each glass piece on its own pane, nets each floating thing and
// carries it to the bin, and picks up each thing on the sand and drops it
// in the bin.
class BeachPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    bool playGlassDialog(PlayerContext& context);
    bool playBroom(PlayerContext& context);
    bool playSponge(PlayerContext& context);
    bool playWindow(PlayerContext& context);
    bool playNet(PlayerContext& context);
    bool playClamp(PlayerContext& context);

    int spongeCursor_ = 0;  // the next square of the yacht to rub
    int windowCursor_ = 0;  // which broken window to try next
    double dialogSeenAt_ = -1;
    double dialogLastSeenAt_ = -1e9;  // scene seconds when the glass dialog stood at full size
    std::string waiting_ = "the story to close";
};

}  // namespace bot
