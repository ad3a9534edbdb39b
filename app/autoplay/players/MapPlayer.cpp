#include "MapPlayer.h"

#include <algorithm>
#include <cmath>

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/PBase.h"
#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"

namespace bot {
namespace {

constexpr double kSettleSeconds = 3.0;  // the zoom and the return's reward show first
constexpr double kRewardSeconds = 3.5;  // the piece's flight to its board, with the map covered
// A tap the map did not take (a child's stray finger got there first) is made
// again after this long; a taken one leaves the map within a few seconds.
constexpr double kRetrySeconds = 15.0;
// The photo a stray tap on the photo house took stays up till its close is
// tapped; the bot gives the close this long to take before tapping it again.
constexpr double kCloseSeconds = 2.0;
constexpr int kLastStop = 11;
constexpr int kMaxGiftBoxes = 6;

std::string numbered(const char* prefix, int n) {
    std::string digits = std::to_string(n);
    while (digits.size() < 3) digits = "0" + digits;
    return prefix + digits;
}

// The car parks past the stop it came from and can cover part of the next
// one; a child taps the part that shows, so the bot taps the point of the
// stop's inner ring that lies farthest from the car.
eng::Vec2 pointAwayFromCar(PlayerContext& context, eng::Node* stop) {
    const eng::Vec2 centre = context.worldCentre(stop);
    eng::Node* car = context.find("car");
    if (!car) return centre;
    const eng::Vec2 carAt = context.worldCentre(car);
    const eng::Size size = stop->getContentSize();
    const eng::Vec2 low = stop->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 high = stop->convertToWorldSpace(eng::Vec2(size.width, size.height));
    const float reach = 0.3f * std::min(std::abs(high.x - low.x), std::abs(high.y - low.y));
    eng::Vec2 best = centre;
    float bestDistance = -1;
    for (eng::Vec2 offset : {eng::Vec2(0, 0), eng::Vec2(0, reach), eng::Vec2(reach, 0), eng::Vec2(0, -reach),
                             eng::Vec2(-reach, 0)}) {
        const eng::Vec2 at(centre.x + offset.x, centre.y + offset.y);
        const float distance = (at.x - carAt.x) * (at.x - carAt.x) + (at.y - carAt.y) * (at.y - carAt.y);
        if (distance > bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

ScenePlayer::Verdict MapPlayer::play(PlayerContext& context) {
    if (context.sceneSeconds() < kSettleSeconds) return Verdict::Playing;

    // The photo covers the stops and takes every touch till it is closed.
    eng::Node* close = context.find(PBase::kSnapshotCloseName);
    if (context.isTouchable(close)) {
        if (closeTappedAt_ < 0 || context.sceneSeconds() - closeTappedAt_ > kCloseSeconds) {
            context.tap(close);
            closeTappedAt_ = context.sceneSeconds();
            actedAt_ = -1;  // the stop tap the dialog swallowed is made again once it has gone
        }
        waiting_ = "the photo to close";
        return Verdict::Playing;
    }

    // The piece reward: any box will do; the bot's own draw picks which.
    int boxes = 0;
    while (boxes < kMaxGiftBoxes && context.find("giftBox" + std::to_string(boxes + 1))) ++boxes;
    if (boxes > 0) {
        eng::Node* box = context.find("giftBox" + std::to_string(1 + int(context.random()() % unsigned(boxes))));
        const bool retry = boxTappedAt_ >= 0 && context.sceneSeconds() - boxTappedAt_ > kRetrySeconds;
        if ((boxTappedAt_ < 0 || retry) && context.isTouchable(box)) {
            context.tap(box);
            boxTappedAt_ = context.sceneSeconds();
            waiting_ = "the piece to fly to its board";
        }
        return Verdict::Playing;
    }
    if (actedAt_ >= 0 && context.sceneSeconds() - actedAt_ < kRetrySeconds) return Verdict::Playing;
    if (boxTappedAt_ >= 0 && context.sceneSeconds() - boxTappedAt_ < kRewardSeconds) return Verdict::Playing;

    if (context.canPlay(Common::getGameName(GameNumber::Jigsaw))) {
        for (int picture = 1; picture <= GameManager::kPictures; ++picture) {
            eng::Node* board = context.find(numbered("board", picture));
            if (!context.progress().hasUnplacedPiece(picture) || !context.isTouchable(board)) continue;
            context.tap(board);
            actedAt_ = context.sceneSeconds();
            waiting_ = "the jigsaw of picture " + std::to_string(picture);
            return Verdict::Playing;
        }
    }

    int next = 1;
    while (context.progress().finishedGames.count(next)) ++next;
    if (next > kLastStop) return Verdict::NothingLeft;
    const std::string game = Common::getGameName(static_cast<GameNumber>(next));
    if (!context.canPlay(game)) return Verdict::NothingLeft;  // not built yet: the end of what can be played
    eng::Node* stop = context.find(numbered("game", next));
    if (!context.isTouchable(stop)) {
        waiting_ = "stop " + std::to_string(next) + " to take touches";
        return Verdict::Playing;
    }
    context.tapAt(stop, pointAwayFromCar(context, stop));
    actedAt_ = context.sceneSeconds();
    waiting_ = "the car to reach stop " + std::to_string(next) + " (" + game + ")";
    return Verdict::Playing;
}

}  // namespace bot
