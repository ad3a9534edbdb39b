/*
 * Buys the goods on the list and then pays, with at most one gesture a call and a pause after
 * each. The list's lines drive it: the first one still enabled names a good by its tag, and the
 * shop is scrolled or the good dragged according to where that good is now. Once the credit box
 * exists, each call past the pause goes to pay instead.
 */
#include "ShoppingPlayer.h"

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"
#include "framework/nodes/YRBase.h"

namespace bot {

namespace {

constexpr int kListed = 6;
constexpr double kSettleSeconds = 0.8;  // a good flies home or into the trolley in 0.4 s
constexpr float kScreenLeft = 120.0f;   // goods under the list are out of reach
constexpr float kScreenRight = 1240.0f;
// Less than the 1120 units between the two limits, so a good at 1300 comes to about 800 and isn't
// carried past the far side.
constexpr float kScrollStep = 500.0f;

bool enabled(eng::Node* node) {
    YRBase* base = YRBase::convertToYRBase(node);
    return node && base && base->isEnabled();
}

// Matches by tag, since a list line and its good share the number; null when the shelf or the good
// isn't there.
eng::Node* goodNumbered(PlayerContext& context, int number) {
    eng::Node* shelf = context.find("commodity");
    if (!shelf) return nullptr;
    for (eng::Node* child : shelf->getChildren())
        if (child->getTag() == number) return child;
    return nullptr;
}

}  // namespace

ScenePlayer::Verdict ShoppingPlayer::play(PlayerContext& context) {
    if (context.sceneSeconds() - lastActionAt_ < kSettleSeconds) return Verdict::Playing;
    if (context.find("creditbox1_1")) return pay(context);

    eng::Node* shop = context.find("shop");
    eng::Node* area = context.find("buyShoppingArea");
    if (!shop || !area || !enabled(shop)) {
        waiting_ = "the shop to take touches";
        return Verdict::Playing;
    }
    for (int entry = 1; entry <= kListed; ++entry) {
        eng::Node* line = context.find("Image_26_" + std::to_string(entry));
        if (!enabled(line)) continue;  // starred: already in the trolley
        eng::Node* good = goodNumbered(context, line->getTag());
        if (!good) continue;
        const eng::Vec2 at = context.worldCentre(good);
        const eng::Vec2 from = context.worldCentre(shop);
        // Dragging the shop to the left brings in goods from the right. One step may not be
        // enough, so the position is measured afresh on the next turn.
        if (at.x > kScreenRight) {
            context.drag(shop, eng::Vec2(from.x - kScrollStep, from.y));
            waiting_ = "the shop to scroll to " + good->getName();
        } else if (at.x < kScreenLeft) {
            context.drag(shop, eng::Vec2(from.x + kScrollStep, from.y));
            waiting_ = "the shop to scroll back to " + good->getName();
        } else if (context.isTouchable(good)) {
            context.drag(good, context.worldCentre(area));
            waiting_ = good->getName() + " to land in the trolley";
        } else {
            // Nothing was done here, so lastActionAt_ stays as it is and the next call looks again
            // without a pause.
            waiting_ = good->getName() + " to be back on its shelf";
            return Verdict::Playing;
        }
        lastActionAt_ = context.sceneSeconds();
        return Verdict::Playing;
    }
    waiting_ = "the till";
    return Verdict::Playing;
}

// A name on the receipt, then pay.
ScenePlayer::Verdict ShoppingPlayer::pay(PlayerContext& context) {
    eng::Node* sure = context.find("sure");
    if (!context.isTouchable(sure)) {
        waiting_ = paid_ ? "the doors to open" : "the payment dialog to open";
        return Verdict::Playing;
    }
    lastActionAt_ = context.sceneSeconds();
    // The pen colour takes a call of its own, and "sure" follows after the pause. If the colour
    // isn't found, "sure" is tapped at once.
    if (!signedReceipt_) {
        if (eng::Node* colour = context.find("colours1_6")) {
            context.tap(colour);
            signedReceipt_ = true;
            waiting_ = "the pen colour";
            return Verdict::Playing;
        }
    }
    // paid_ only chooses the waiting text; "sure" is tapped again if it can still be touched after
    // the pause.
    context.tap(sure);
    paid_ = true;
    waiting_ = "the card to pay";
    return Verdict::Playing;
}

}  // namespace bot
