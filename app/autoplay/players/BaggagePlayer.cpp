#include "BaggagePlayer.h"

#include "app/autoplay/PlayerContext.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRSprite.h"

namespace bot {

namespace {

constexpr int kItems = 20;
constexpr double kRetrySeconds = 1.0;  // a dropped item flies home in 0.2 s; try again after it

// The picture the bubble shows, "" while it is hidden.
std::string wishIn(eng::Node* bubble) {
    if (!bubble || bubble->getScaleX() < 0.99f) return "";
    for (eng::Node* child : bubble->getChildren())
        if (auto* picture = dynamic_cast<YRSprite*>(child)) return picture->getSpriteFileName();
    return "";
}

}  // namespace

ScenePlayer::Verdict BaggagePlayer::play(PlayerContext& context) {
    auto* suitcase = dynamic_cast<YRSkeletonAnimation*>(context.find("suitcaseAni"));
    eng::Node* target = context.find("collideArea");
    if (!suitcase || !target || suitcase->getPlayingAnimationName() != "aniOpen") {
        waiting_ = "the next person's case to open";
        return Verdict::Playing;
    }
    const std::string wish = wishIn(context.find("bubblebox"));
    if (wish.empty()) {
        waiting_ = "the thought bubble";
        return Verdict::Playing;
    }
    // The bubble changes 0.3 s after a good drop, when the item has landed.
    if (wish == lastWish_ && context.sceneSeconds() - lastDragAt_ < kRetrySeconds) return Verdict::Playing;
    for (int n = 1; n <= kItems; ++n) {
        auto* item = dynamic_cast<YRSprite*>(context.find("objective_" + std::to_string(n)));
        if (!item || item->getSpriteFileName() != wish || item->getUserString() != "noDie") continue;
        if (!context.isTouchable(item)) break;  // still flying home
        context.drag(item, context.worldCentre(target));
        lastWish_ = wish;
        lastDragAt_ = context.sceneSeconds();
        waiting_ = "the item for " + wish + " to be packed";
        return Verdict::Playing;
    }
    waiting_ = "a room item showing " + wish;
    return Verdict::Playing;
}

}  // namespace bot
