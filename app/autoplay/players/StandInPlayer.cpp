/*
 * Taps the finish star once it can be touched, then only waits; a missed tap clears the flag, so
 * play tries again.
 */
#include "StandInPlayer.h"

#include "app/autoplay/PlayerContext.h"

namespace bot {

ScenePlayer::Verdict StandInPlayer::play(PlayerContext& context) {
    if (tapped_) return Verdict::Playing;
    eng::Node* star = context.find(kFinishName);
    if (!context.isTouchable(star)) return Verdict::Playing;
    context.tap(star);
    tapped_ = true;
    waiting_ = "the stand-in's finish to lead back to the map";
    return Verdict::Playing;
}

}  // namespace bot
