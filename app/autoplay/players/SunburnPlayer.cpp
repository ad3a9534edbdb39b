/*
 * Treats the sunburnt mother with at most one gesture a call, chosen from what the scene shows at
 * that moment. Whatever blocks the rest goes first: the fruit and ice boards, the tablet, the used
 * ice bag and the drink. After these comes the lowest unfinished treatment whose tool can be
 * touched. The tick boxes tell what is done, while lastDragAt_ spaces the gestures and two step
 * counters walk the cream and the towel over their grids.
 */
#include "SunburnPlayer.h"

#include <cstdio>
#include <vector>

#include "app/autoplay/PlayerContext.h"
#include "engine/math/Rect.h"
#include "framework/nodes/YRBase.h"
#include "framework/nodes/YRSprite.h"

namespace bot {

namespace {

constexpr int kTreatments = 6;

// Numbers are padded to three digits, so "sweat" and 10 give "sweat010".
std::string numbered(const char* stem, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d", stem, n);
    return name;
}

// A tick box is disabled once it carries its star.
bool treatmentDone(PlayerContext& context, int n) {
    // A box that isn't found counts as not done, so its treatment is still tried.
    YRBase* box = YRBase::convertToYRBase(context.find(numbered("UIBox", n)));
    return box && !box->isEnabled();
}

eng::Rect worldRect(eng::Node* node) {
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The centres of a grid of `step` cells over the node's rectangle, row by row.
std::vector<eng::Vec2> gridOver(eng::Node* node, float step) {
    // Points lie half a step inside the edges, from the top row down: a 100 by 100 node with step
    // 50 gives x 25 and 75 at y 75, then the same at y 25. A node no higher or no wider than half
    // a step gives none.
    std::vector<eng::Vec2> points;
    if (!node) return points;
    const eng::Rect r = worldRect(node);
    for (float y = r.getMaxY() - step / 2; y > r.getMinY(); y -= step)
        for (float x = r.getMinX() + step / 2; x < r.getMaxX(); x += step) points.emplace_back(x, y);
    return points;
}

}  // namespace

// Taps set lastDragAt_ too, so this measures the time since the last gesture of either kind.
bool SunburnPlayer::waitAfterDrag(PlayerContext& context, double seconds) const {
    return context.sceneSeconds() - lastDragAt_ < seconds;
}

ScenePlayer::Verdict SunburnPlayer::play(PlayerContext& context) {
    if (waitAfterDrag(context, 0.4)) return Verdict::Playing;
    // Drags, notes the time and the reason, and returns Playing so that a caller can end its turn
    // with it. A drag made without it would have to set lastDragAt_ itself to keep the pause.
    auto dragTo = [&](eng::Node* tool, eng::Vec2 to, const std::string& why) {
        context.drag(tool, to);
        lastDragAt_ = context.sceneSeconds();
        waiting_ = why;
        return Verdict::Playing;
    };
    eng::Node* mouth = context.find("mouthArea");
    if (!mouth) {
        waiting_ = "the mother";
        return Verdict::Playing;
    }

    // The boards that pop up take every touch while shown.
    eng::Node* fruitBoard = context.find("fruitsMonopolyLayer");
    if (fruitBoard && fruitBoard->isVisible()) {
        // The switch is tried before the fruit: once it can be touched the blender is started, and
        // until then fruit goes in one piece a call.
        eng::Node* power = context.find("switch");
        if (context.isTouchable(power)) {
            context.tap(power);
            lastDragAt_ = context.sceneSeconds();
            waiting_ = "the blender to pour";
            return Verdict::Playing;
        }
        eng::Node* container = context.find("machineContainer");
        for (int n = 1; n <= kTreatments && container; ++n) {
            eng::Node* fruit = context.find(numbered("fruits", n));
            if (context.isTouchable(fruit))
                return dragTo(fruit, context.worldCentre(container), "the fruit to fall into the blender");
        }
        waiting_ = "the blender";
        return Verdict::Playing;
    }
    eng::Node* iceBoard = context.find("iceMonopolyLayer");
    if (iceBoard && iceBoard->isVisible()) {
        // One of the six bags at random. If that one can't be touched, the next call draws again.
        const int pick = 1 + static_cast<int>(context.random()() % kTreatments);
        eng::Node* bag = context.find(numbered("iceBugChange", pick));
        if (context.isTouchable(bag)) {
            context.tap(bag);
            lastDragAt_ = context.sceneSeconds();
        }
        waiting_ = "the ice bag on the forehead";
        return Verdict::Playing;
    }

    // The tablet blocks everything else until it is given.
    eng::Node* bottle = context.find("bottle");
    if (context.isTouchable(bottle)) return dragTo(bottle, context.worldCentre(mouth), "the tablet to be swallowed");
    if (bottle && bottle->isVisible() && !treatmentDone(context, 1)) {
        waiting_ = "the medicine bottle";
        return Verdict::Playing;
    }

    eng::Node* headBag = context.find("iceBugHeadAnimation");
    eng::Node* plate = context.find("plate");
    // The tick for treatment 3 ends this step; until then a bag that can be touched is taken off
    // before another tool is picked up.
    if (!treatmentDone(context, 3) && context.isTouchable(headBag) && plate) {
        // The plate slides in under the screen's middle when the bag is taken.
        const eng::Vec2 centre = context.worldCentre(context.find("bg"));
        return dragTo(headBag, eng::Vec2(centre.x, 100), "the plate to carry the ice bag away");
    }
    eng::Node* cup = context.find("optionCup");
    if (context.isTouchable(cup)) return dragTo(cup, context.worldCentre(mouth), "the mother to drink");

    // A treatment whose tool can't be touched is passed over, so a later one may come first. A
    // break in the switch below also moves on to the next number.
    for (int n = 1; n <= kTreatments; ++n) {
        if (treatmentDone(context, n)) continue;
        eng::Node* tool = context.find(numbered("option", n));
        if (!context.isTouchable(tool)) continue;
        switch (n) {
            case 1: return dragTo(tool, context.worldCentre(mouth), "the thermometer's reading");
            // The fan needs more than the general 0.4 seconds: it isn't moved again until 1.3
            // seconds after the last gesture, which gives the drop time to dry.
            case 2: {
                // The wind blows left of the fan, a little above it: hold it
                // right of a drop until the drop dries.
                if (waitAfterDrag(context, 1.3)) return Verdict::Playing;
                // A drop below full opacity is already fading, so the fan goes on to the next one.
                for (int d = 1; d <= 10; ++d) {
                    eng::Node* drop = context.find(numbered("sweat", d));
                    if (!drop || !drop->isVisible() || drop->getOpacity() < 255) continue;
                    // For a drop at (500, 300) the fan is held at (600, 245).
                    const eng::Vec2 at = context.worldCentre(drop);
                    return dragTo(tool, eng::Vec2(at.x + 100, at.y - 55), "the sweat to dry");
                }
                // No full drop is left but the box isn't ticked yet, so the fan is waved once more
                // beside the mouth.
                return dragTo(tool, context.worldCentre(mouth) + eng::Vec2(150, 0), "the fan's last wave");
            }
            case 3: return dragTo(tool, context.worldCentre(context.find("feverParArea")), "the ice bags to choose from");
            case 4: return dragTo(tool, context.worldCentre(context.find("people")), "the fruit board");
            // One grid point a drag. The counter wraps, so with 4 points the fifth drag is back at
            // the first, and the rubbing goes on until the box is ticked.
            case 5: {
                const std::vector<eng::Vec2> points = gridOver(context.find("blackOfBody"), 50);
                if (points.empty()) break;
                return dragTo(tool, points[creamStep_++ % points.size()], "the cream to cover the sunburn");
            }
            case 6: {
                eng::Node* face = context.find("facialMask");
                auto* box = dynamic_cast<YRSprite*>(tool);
                if (!face || !box) break;
                // The same node serves as mask box and as towel, and only its picture tells which
                // of the two it is now.
                if (box->getSpriteFileName() != "game/p009/towel.png")
                    return dragTo(tool, context.worldCentre(face), "the mask to lie on the face");
                // The towel wipes with a point near the middle of its top edge.
                const float lift = box->getContentSize().height / 2 - 30;
                const std::vector<eng::Vec2> points = gridOver(face, 20);
                const eng::Vec2 at = points[maskStep_++ % points.size()];
                // With a towel 200 high, lift is 70: its centre goes 70 below the grid point, its
                // top edge is 30 above it, and the wiping point lies on the grid point.
                return dragTo(tool, eng::Vec2(at.x + 1, at.y - lift), "the mask to be wiped off");
            }
            default: break;
        }
    }
    waiting_ = "a treatment to finish";
    return Verdict::Playing;
}

}  // namespace bot
