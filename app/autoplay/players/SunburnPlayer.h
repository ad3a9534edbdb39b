#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// The sunburn: takes the mother's treatments one after the other, each by
// dragging its tool from the column onto her (the mouth, the forehead, the
// sweat, the burnt skin, the face), and plays the boards that pop up on the
// way (the ice bags, the fruit and the blender).
class SunburnPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    bool waitAfterDrag(PlayerContext& context, double seconds) const;

    double lastDragAt_ = -1e9;  // scene seconds
    int creamStep_ = 0;         // the next point of the burnt skin to rub
    int maskStep_ = 0;          // the next point of the face mask to wipe
    std::string waiting_ = "the story to close";
};

}  // namespace bot
