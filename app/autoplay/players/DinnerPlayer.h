#pragma once
#include <string>

#include "app/autoplay/ScenePlayer.h"

namespace bot {

// Dinner: puts a picture into the frame on the wall first (frame, then the
// popup's camera, then its album if the camera gave nothing), serves each
// person the dish their thought bubble shows, takes the family photo with the
// camera button and closes the photo.
class DinnerPlayer : public ScenePlayer {
public:
    Verdict play(PlayerContext& context) override;
    std::string waitingFor() const override { return waiting_; }
    void tapMissed(const std::string& node) override;

private:
    bool putPictureInFrame(PlayerContext& context);
    bool serveWish(PlayerContext& context);

    int pictureTries_ = 0;        // device buttons tapped so far
    double lastTapAt_ = -1e9;     // scene seconds
    double lastDragAt_ = -1e9;
    bool started_ = false;  // the first bubble has shown
    bool sawCamera_ = false;  // the camera button has shown
    bool closed_ = false;
    std::string waiting_ = "the story to end";
};

}  // namespace bot
