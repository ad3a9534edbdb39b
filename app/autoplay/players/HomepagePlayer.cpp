/*
 * Taps the play button once it exists and takes touches; pressed_ then blocks further taps until
 * tapMissed clears it, so a missed tap is made again.
 */
#include "HomepagePlayer.h"

#include "app/autoplay/PlayerContext.h"

namespace bot {

ScenePlayer::Verdict HomepagePlayer::play(PlayerContext& context) {
    if (pressed_) return Verdict::Playing;  // the loading screen takes over
    eng::Node* play = context.find("play");
    if (!play || !context.isTouchable(play)) return Verdict::Playing;
    context.tap(play);
    pressed_ = true;
    return Verdict::Playing;
}

std::string HomepagePlayer::waitingFor() const {
    return pressed_ ? "the map after pressing play" : "the play button to take touches";
}

}  // namespace bot
