/*
 * Treats the dog with at most one tap or drag per call of play, then gives the scene time to
 * answer. After the pause, play tries the dialogs, the bandage, the X-ray and the loose tools in
 * that order, and the first step that returns true ends the call. The next move is read from the
 * scene by finding nodes by name and testing whether they show or take touches. The player itself
 * remembers little: the last action's time, the glue and roller counts, and whether the tool bars
 * have arrived. Steps needing a longer or shorter pause shift lastActionAt_.
 */
#include "DogCarePlayer.h"

#include <algorithm>
#include <cmath>

#include "app/autoplay/PlayerContext.h"
#include "engine/scene/Node.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRSprite.h"

namespace bot {

namespace {

constexpr double kSettleSeconds = 0.8;       // flights home, dialogs popping in
constexpr float kCoverPerDragUnit = 0.25f;   // the X-ray window moves 3 a frame, the finger 12
constexpr float kGlueTipX = 90, kGlueTipY = 110;  // the glue flows that far below-left of the finger

// Drawn: it and every parent shown.
bool shown(PlayerContext& context, const std::string& name) {
    eng::Node* node = context.find(name);
    for (eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    // A missing node skips the loop and counts as not shown.
    return node != nullptr;
}

// The node's own position in world space, not its centre; without a parent the position is already
// taken as world.
eng::Vec2 worldOf(eng::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The mark of the broken bone: the scene names its bandage slot on it.
YRSprite* fractureMark(PlayerContext& context) {
    // An empty user string means the scene has not chosen that bone, so null comes back until one
    // of the two is marked.
    for (const char* name : {"legRed", "trilRed"})
        if (auto* mark = dynamic_cast<YRSprite*>(context.find(name)); mark && !mark->getUserString().empty()) return mark;
    return nullptr;
}

}  // namespace

// lastActionAt_ may lie in the future or be set back, which stretches or shortens this wait.
bool DogCarePlayer::waitAfter(PlayerContext& context, double seconds) {
    return context.sceneSeconds() - lastActionAt_ < seconds;
}

void DogCarePlayer::acted(PlayerContext& context, const std::string& waiting) {
    lastActionAt_ = context.sceneSeconds();
    waiting_ = waiting;
}

ScenePlayer::Verdict DogCarePlayer::play(PlayerContext& context) {
    if (waitAfter(context, kSettleSeconds)) return Verdict::Playing;
    eng::Node* bar = context.find("toolRight");
    // The bar counts as in once its x is within 1 of 1363 minus its width: at width 100, x must be
    // 1264 or less. started_ then stays set, so later moves of the bar don't stop play.
    if (!started_ && bar && worldOf(bar).x <= 1363 - bar->getContentSize().width + 1) started_ = true;
    if (!started_) {
        waiting_ = "the tool bars to slide in after the story";
        return Verdict::Playing;
    }
    if (playLensDialog(context) || playMedicineDialog(context) || playFixDialog(context) || playPlasterDialog(context))
        return Verdict::Playing;
    // A dialog can be open with nothing to touch, while it fades or animates. Waiting here keeps
    // the bot from reaching for tools behind it.
    for (const char* dialog : {"lensDialog", "medicineDialog", "fixDialog", "plasterDialog"}) {
        eng::Node* open = context.find(dialog);
        if (open && open->isVisible()) {
            waiting_ = std::string("the ") + dialog + " to close";
            return Verdict::Playing;
        }
    }
    if (playBandage(context) || playXray(context)) return Verdict::Playing;
    // While the X-ray tool is hidden the examination is still running, so the other tools are left
    // alone even when neither step above had a move.
    eng::Node* xray = context.find("xray");
    if (xray && !xray->isVisible()) {
        waiting_ = "the X-ray examination to end";
        return Verdict::Playing;
    }
    if (playTools(context)) return Verdict::Playing;
    waiting_ = "a tool to become free";
    return Verdict::Playing;
}

bool DogCarePlayer::playLensDialog(PlayerContext& context) {
    for (int n = 1; n <= 3; ++n) {
        eng::Node* insect = context.find("bug" + std::to_string(n));
        if (!insect || !context.isTouchable(insect)) continue;
        context.tap(insect);  // a tenth of a second: a catching tap
        acted(context, "the insect to fade away");
        return true;
    }
    return false;
}

// Matches each recipe picture to an ingredient by sprite file name, in recipe order. While the
// bottle shows it returns true even with nothing to drag, so play goes no further.
bool DogCarePlayer::playMedicineDialog(PlayerContext& context) {
    eng::Node* target = context.find("bottlespoon1");
    if (!target || !shown(context, "bottleAni")) return false;
    for (int r = 1; r <= 3; ++r) {
        auto* wanted = dynamic_cast<YRSprite*>(context.find("peifang" + std::to_string(r)));
        if (!wanted) continue;
        for (int n = 1; n <= 6; ++n) {
            auto* ingredient = dynamic_cast<YRSprite*>(context.find("medi" + std::to_string(n)));
            // Tag 1 rules an ingredient out, as does being untouchable; the search then goes on to
            // the next one.
            if (!ingredient || !context.isTouchable(ingredient) || ingredient->getTag() == 1 ||
                ingredient->getSpriteFileName() != wanted->getSpriteFileName())
                continue;
            context.drag(ingredient, context.worldCentre(target));
            // Set 1.5 s ahead, so with the settle time the next action comes 2.3 s from now.
            lastActionAt_ = context.sceneSeconds() + 1.5;  // it pours for a while
            waiting_ = "the ingredient to pour";
            return true;
        }
    }
    waiting_ = "the medicine to be poured onto the spoon";
    return true;
}

bool DogCarePlayer::playFixDialog(PlayerContext& context) {
    eng::Node* tool = context.find("tool");
    if (!tool || !context.isTouchable(tool)) return false;
    eng::Node* sides[2] = {context.find("gluel"), context.find("gluer")};
    if (!sides[0] || !sides[1]) return false;
    // Zigzag strokes over each glue patch, twelve a side, until the glue shows
    // whole on both (the scene then shows the glue pictures themselves).
    constexpr int kStrokesASide = 12;
    if (!sides[0]->isVisible()) {
        // Strokes 0 to 11 go to the left patch, 12 to 23 to the right, and 24 starts on the left
        // again if the glue is still not whole.
        const int side = (glueStrokes_ / kStrokesASide) % 2;
        const int k = glueStrokes_ % kStrokesASide;
        const eng::Vec2 middle = worldOf(sides[side]);
        const eng::Size size = sides[side]->getContentSize();
        // Odd and even strokes end on opposite sides while y runs from +0.45 to -0.45 of the
        // height: stroke 0 aims at (-0.4, +0.45), stroke 11 at (+0.4, -0.45).
        const float x = middle.x + (k % 2 ? 0.4f : -0.4f) * size.width;
        const float y = middle.y + (0.45f - 0.9f * (k / float(kStrokesASide - 1))) * size.height;
        context.drag(tool, eng::Vec2(x + kGlueTipX, y + kGlueTipY));
        ++glueStrokes_;
        // Leaves only 0.3 s of the settle time, so the strokes follow each other quickly.
        lastActionAt_ = context.sceneSeconds() - kSettleSeconds + 0.3;
        waiting_ = "the glue to cover both halves";
        return true;
    }
    eng::Node* left = context.find("leftlayer");
    if (left && context.isTouchable(left)) {
        context.drag(left, context.worldCentre(left) + eng::Vec2(240, 0));
        acted(context, "the necklet halves to join");
        return true;
    }
    waiting_ = "the necklet to be whole";
    return true;
}

bool DogCarePlayer::playPlasterDialog(PlayerContext& context) {
    if (!shown(context, "woundbg")) return false;
    for (int n = 0; n <= 8; ++n) {
        eng::Node* plaster = context.find("band_" + std::to_string(n));
        if (!plaster || !context.isTouchable(plaster)) continue;
        // A sprite whose user string is not "band" is passed over, though it shares the name
        // pattern and takes touches.
        if (auto* sprite = dynamic_cast<YRSprite*>(plaster); sprite && sprite->getUserString() != "band") continue;
        context.tap(plaster);
        acted(context, "the plaster to stick");
        return true;
    }
    return false;
}

// Steers in several drags, measuring the remaining way afresh each time, until the window is
// within 60 of the fracture. The close button taking touches is the sign that the examination is
// on.
bool DogCarePlayer::playXray(PlayerContext& context) {
    eng::Node* close = context.find("xray_close");
    eng::Node* stick = context.find("joyStick");
    eng::Node* cover = context.find("xrayCover");
    if (!close || !stick || !cover || !context.isTouchable(close)) return false;
    YRSprite* found = fractureMark(context);
    if (!found) return false;
    const eng::Vec2 window = worldOf(cover) + eng::Vec2(0, 100);
    const eng::Vec2 to = worldOf(found) - window;
    const float distance = std::sqrt(to.x * to.x + to.y * to.y);
    if (distance < 60) {
        waiting_ = "the X-ray to find the fracture";
        return true;
    }
    // Aims to cover 80% of the way, so the window closes in without overshooting: 100 away needs a
    // drag of 320. From 250 on the drag is capped at 800, about 200 of window travel. Distance is
    // at least 60 here, so the divisions below are sound.
    const float reach = std::min(800.0f, distance * 0.8f / kCoverPerDragUnit);
    const eng::Vec2 centre = context.worldCentre(stick);
    context.drag(stick, centre + eng::Vec2(to.x / distance * reach, to.y / distance * reach));
    acted(context, "the X-ray window to reach the fracture");
    // Cancels the settle time, so the next correction can follow at once.
    lastActionAt_ -= kSettleSeconds;
    return true;
}

// Two stages: first a roll is dragged onto the fracture, then, once the roller shows, it is wound
// round with three strokes. The roller is tested first because it marks the later stage.
bool DogCarePlayer::playBandage(PlayerContext& context) {
    eng::Node* roller = context.find("bandageS");
    YRSprite* mark = fractureMark(context);
    if (!roller || !mark) return false;
    const bool leg = mark->getName() == "legRed";
    if (roller->isVisible() && roller->getParent()) {
        const float steps[] = {45, -45, 45};
        // After the third stroke there is nothing left to wind, and play moves on to its later
        // steps.
        if (rollerStep_ >= 3) return false;
        const eng::Vec2 at = worldOf(mark);
        // The strokes end 90 to one side of the mark, 90 to the other, then 90 to the first again;
        // along x for the leg, along y for the other bone.
        const float along = steps[rollerStep_] * 2;  // the scene is zoomed in twice
        context.drag(roller, leg ? eng::Vec2(at.x + along, at.y) : eng::Vec2(at.x, at.y + along));
        ++rollerStep_;
        acted(context, "the bandage to wind round");
        return true;
    }
    eng::Node* red = context.find(leg ? "legRed_0" : "trilRed_0");
    eng::Node* panel = context.find("bandage");
    // The rolls are left alone while the panel still runs an action, since their places may be
    // moving.
    if (!red || !red->isVisible() || !panel || panel->getNumberOfRunningActions() > 0) return false;
    for (const char* name : {"roll_1", "roll_2", "roll_3"}) {
        eng::Node* roll = context.find(name);
        if (!roll || !context.isTouchable(roll)) continue;
        context.drag(roll, context.worldCentre(red));
        acted(context, "the bandage roll on the fracture");
        return true;
    }
    waiting_ = "the bandage rolls";
    return true;
}

// Takes the first tool that is ready, in a fixed order; a tool's turn passes when it or its goal
// is missing or it takes no touches. False means nothing could be used.
bool DogCarePlayer::playTools(PlayerContext& context) {
    eng::Node* scissorAni = context.find("scissorAni");
    if (scissorAni && scissorAni->isVisible() && context.isTouchable(scissorAni)) {
        context.drag(scissorAni, worldOf(scissorAni) + eng::Vec2(0, 280));
        acted(context, "the net to fall");
        return true;
    }
    eng::Node* scissors = context.find("scissor");
    eng::Node* dashed = context.find("dashed");
    eng::Node* net = context.find("net");
    // Full opacity means the net has not begun to fade, so the scissors are not brought to it
    // again afterwards.
    if (scissors && dashed && net && net->getOpacity() == 255 && context.isTouchable(scissors)) {
        context.drag(scissors, context.worldCentre(dashed));
        acted(context, "the scissors on the net");
        return true;
    }
    eng::Node* lens = context.find("lens");
    eng::Node* spot = context.find("lensSpot");
    if (lens && spot && context.isTouchable(lens)) {
        context.drag(lens, worldOf(spot));
        acted(context, "the insects' dialog");
        return true;
    }
    eng::Node* xray = context.find("xray");
    if (xray && context.isTouchable(xray)) {
        context.tap(xray);
        acted(context, "the X-ray to come down");
        return true;
    }
    eng::Node* bottle = context.find("bottle");
    if (bottle && context.isTouchable(bottle)) {
        context.tap(bottle);
        acted(context, "the medicine dialog");
        return true;
    }
    eng::Node* spoon = context.find("spoon");
    eng::Node* mouth = context.find("mouth");
    if (spoon && mouth && context.isTouchable(spoon)) {
        context.drag(spoon, worldOf(mouth) + eng::Vec2(25, 50));
        acted(context, "the dog to eat its medicine");
        // Eating gets 1.8 s in all before the next action.
        lastActionAt_ += 1.0;
        return true;
    }
    auto* dog = dynamic_cast<YRSkeletonAnimation*>(context.find("dog"));
    eng::Node* glue = context.find("glue");
    if (dog && glue && context.isTouchable(glue)) {
        context.drag(glue, dog->getSlotWorldPosition("necklet_bad"));
        acted(context, "the necklet dialog");
        return true;
    }
    eng::Node* band = context.find("band");
    eng::Node* wound = context.find("wound");
    if (band && wound && context.isTouchable(band)) {
        context.drag(band, worldOf(wound));
        acted(context, "the plaster dialog");
        return true;
    }
    return false;
}

}  // namespace bot
