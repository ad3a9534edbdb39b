#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// Children's care: buckles the three belts, then puts a necklet on the dog,
// plays the sister a song and closes the player, and feeds the brother:
// the food to his mouth, bites across it, the hanky over the crumbs.
class CarePlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }
    void tapMissed(const std::string& node) override;

private:
    bool buckle(PlayerContext& context);
    bool dog(PlayerContext& context);
    bool sister(PlayerContext& context);
    bool brother(PlayerContext& context);
    bool closeMusicPlayer(PlayerContext& context);
    void act(PlayerContext& context, const std::string& what);

    double lastActionAt_ = -1e9;  // scene seconds
    int bites_ = 0;
    bool songChanged_ = false;
    std::string waiting_ = "the story to close";
};

}  // namespace bot
