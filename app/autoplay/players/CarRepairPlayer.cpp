/*
 * Chooses the stage from the nodes that exist: oilRender means scrubbing, stitchMarks means
 * stitching, and without either the loose tools are tried in turn. The first two stages claim the
 * call even when their tool is not ready, so no other tool is touched meanwhile. A call queues at
 * most one gesture, and between calls nothing but the waiting text is kept, so work that did not
 * take is found again in the scene and repeated.
 */
#include "CarRepairPlayer.h"

#include <cstdio>
#include <tuple>
#include <vector>

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"
#include "framework/nodes/YRBase.h"

namespace bot {

namespace {

constexpr float kCell = 10.0f;
constexpr float kBrushReachY = 625.0f;       // the brush goes no higher under the finger
// The brush paints this far above the finger, so the finger runs that much below the row to be
// cleaned.
constexpr float kPaintAboveFinger = 15.0f;
constexpr int kRubLegs = 30;
const eng::Vec2 kClampGrip(30, 35);          // the jaw is the lower left of the clamp in the hand
const eng::Vec2 kPlateSlide(575, 0);

std::string numbered(const char* prefix, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d", prefix, n);
    return name;
}

// Enabled and draggable, shown or not (the brush's grip is invisible).
bool ready(eng::Node* node) {
    YRBase* touch = YRBase::convertToYRBase(node);
    return touch && touch->isEnabled() && touch->isMoveAble();
}

// Adds the spot's middle and 30 points around it. The side changes at each point, so no two of
// these in a row are equal and dragThrough does not take them for a hold.
void rubAround(std::vector<eng::Vec2>& path, eng::Vec2 at) {
    path.push_back(at);
    for (int i = 0; i < kRubLegs; ++i) path.push_back(at + eng::Vec2(i % 2 ? -16.0f : 16.0f, i % 3 ? 6.0f : -6.0f));
}

}  // namespace

ScenePlayer::Verdict CarRepairPlayer::play(PlayerContext& context) {
    eng::Node* oil = context.find("oil");
    eng::Node* brush = context.find("cleaner002");
    if (context.find("oilRender")) {
        YRBase* oilTouch = YRBase::convertToYRBase(oil);
        if (!oilTouch || !ready(brush)) {
            waiting_ = "the brush to be back in its bucket";
            return Verdict::Playing;
        }
        // Back and forth over the oil, one cell row a pass, bottom up.
        const eng::Rect area = oilTouch->getContentRectInWorld();
        std::vector<eng::Vec2> path;
        bool leftward = true;
        // Each pass starts on the side where the last one ended and overruns the oil by 5 units.
        // For oil from y 500 to 700 the rows are painted at 505, 515 and so on to 635; the next,
        // 645, would need the finger at 630, above the brush's reach.
        for (float paintY = area.getMinY() + kCell / 2; paintY - kPaintAboveFinger <= kBrushReachY &&
                                                        paintY < area.getMaxY();
             paintY += kCell) {
            const float y = paintY - kPaintAboveFinger;
            path.push_back(eng::Vec2(leftward ? area.getMaxX() + 5 : area.getMinX() - 5, y));
            path.push_back(eng::Vec2(leftward ? area.getMinX() - 5 : area.getMaxX() + 5, y));
            leftward = !leftward;
        }
        context.dragThrough(brush, path);
        waiting_ = "the oil to be scrubbed off";
        return Verdict::Playing;
    }

    if (context.find("stitchMarks")) {
        eng::Node* needle = context.find("needle2");
        YRBase* needleTouch = YRBase::convertToYRBase(needle);
        if (!needleTouch || !context.isTouchable(needle)) {
            waiting_ = "the needle at the next stitch mark";
            return Verdict::Playing;
        }
        // The needle's user tag is the number of the mark it has to reach: 7 leads to "mark7". If
        // that mark is not found nothing is queued, and the next call looks again.
        eng::Node* mark = context.find("mark" + std::to_string(int(needleTouch->getUserTag())));
        if (mark) context.drag(needle, context.worldCentre(mark));
        waiting_ = "the stitch";
        return Verdict::Playing;
    }

    // Gives null for a tool that cannot be touched or whose user string is "star", so the search
    // goes on to the next tool.
    auto usable = [&](const char* name) -> eng::Node* {
        eng::Node* tool = context.find(name);
        YRBase* touch = YRBase::convertToYRBase(tool);
        if (!touch || touch->getUserString() == "star" || !context.isTouchable(tool)) return nullptr;
        return tool;
    };
    if (eng::Node* needle = usable("needle")) {
        for (int n = 1; n <= 3; ++n) {
            eng::Node* cut = context.find(numbered("crevasse", n));
            if (!cut || !cut->isVisible() || cut->getTag() == 4005) continue;
            // The same point twice makes the finger rest on the cut before it lifts.
            context.dragThrough(needle, {context.worldCentre(cut), context.worldCentre(cut)});
            waiting_ = "the needle on a cut";
            return Verdict::Playing;
        }
    }
    if (eng::Node* clamp = usable("clamp")) {
        eng::Node* plate = context.find("plate");
        for (int n = 1; n <= 4 && plate; ++n) {
            eng::Node* splinter = context.find(numbered("stab", n));
            if (!splinter || !splinter->isVisible()) continue;
            const eng::Vec2 grip = context.worldCentre(splinter) + kClampGrip;
            eng::Vec2 plateAt = context.worldCentre(plate);
            // A plate waiting off the left edge at x -100 is aimed at as if at 475.
            if (plateAt.x < 0) plateAt = plateAt + kPlateSlide;  // where it comes in to
            // Holds once at the splinter for the grip, and again over the plate before letting go.
            context.dragThrough(clamp, {grip, grip, plateAt, plateAt});
            waiting_ = "a splinter on the plate";
            return Verdict::Playing;
        }
    }
    for (const auto& [toolName, prefix, count] :
         {std::tuple{"padflask", "bruise", 3}, std::tuple{"soap", "besmirch", 4}}) {
        eng::Node* tool = usable(toolName);
        if (!tool) continue;
        std::vector<eng::Vec2> path;
        // Spots with any opacity left are joined into one drag: three bruises give 93 points. A
        // tool with no such spot is passed over, which is how the soap gets its turn after the
        // pad.
        for (int n = 1; n <= count; ++n) {
            eng::Node* spot = context.find(numbered(prefix, n));
            if (spot && spot->getOpacity() > 0) rubAround(path, context.worldCentre(spot));
        }
        if (path.empty()) continue;
        context.dragThrough(tool, path);
        waiting_ = std::string("the ") + toolName + " to rub";
        return Verdict::Playing;
    }
    waiting_ = "the father to be treated";
    return Verdict::Playing;
}

}  // namespace bot
