#pragma once
#include "app/autoplay/ScenePlayer.h"

namespace bot {

// Waits for the opening show to end, then presses play once.
class HomepagePlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override;
    void tapMissed(const std::string&) override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace bot
