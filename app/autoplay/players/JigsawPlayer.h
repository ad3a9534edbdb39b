#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// Lays every won piece on its place: the piece on top of the tray first, so
// the finger never picks up the one beneath. When the tray is empty it goes
// back to the map.
class JigsawPlayer : public ScenePlayer {
public:
    static constexpr int kPieceCount = 42;
    static constexpr double kSettleSeconds = 3.0;  // longer than the finish: fades and the camera's pop

    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override;
    void tapMissed(const std::string& node) override;

private:
    double lastDragAt_ = 0;
    bool leaving_ = false;
    std::string waiting_ = "the tray's pieces to take touches";
};

}  // namespace bot
