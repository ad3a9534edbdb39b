#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// On the travel map: closes the photo a stray tap took, opens a gift box when the piece reward is up, takes a won
// piece to its board when the jigsaw can be played, else drives to the next
// open stop. The run ends at the first stop whose game nobody can play yet.
class MapPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }

private:
    double actedAt_ = -1;  // scene seconds of the one move a visit (the map then leaves for the next scene)
    double boxTappedAt_ = -1;  // scene seconds; the map is covered while the piece flies
    double closeTappedAt_ = -1;  // scene seconds of the last tap on the photo's close
    std::string waiting_ = "the map to settle";
};

}  // namespace bot
