#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// Shopping: reads the list's entries (each carries its good's number as its
// tag), scrolls the shop until that good is on screen and drags it into the
// trolley; at the till it signs the receipt and presses "sure".
class ShoppingPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    Verdict pay(PlayerContext& context);

    double lastActionAt_ = -1e9;  // scene seconds
    bool signedReceipt_ = false;
    bool paid_ = false;
    std::string waiting_ = "the story to close";
};

}  // namespace bot
