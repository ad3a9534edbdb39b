// The swimming game's bandaging: the bandage tool onto a swelling whose
// animal is in the bucket, the zoom, the roll menu, the winding along the
// swelling's path, and the glow that comes when a bandage has done its work.
#include <cmath>
#include <cstdio>

#include "Classes/common/Common.h"
#include "Classes/game/P008_Swimming/P008_Swimming.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/nodes/YRTouchEvent.h"
#include "framework/platform/YRUtils.h"

namespace {
// How far, in layer units, the roll may stray from the current leg of the path, both past its ends
// and above or below it.
constexpr float kWrapSlack = 15.0f;
constexpr int kRolls = 6;
// Indexed by swelling number minus one, so the order must match swellings 1 to 3.
const char* const kLightPictures[] = {"game/p008/mass/light.png", "game/p008/swellhand_1/light.png",
                                      "game/p008/swellhand_2/light.png"};

// Pads the number to three digits, so "roller" and 2 give "roller002". The buffer holds 31
// characters and a longer name would be cut off.
std::string threeDigitsName(const char* prefix, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d", prefix, n);
    return name;
}

// Swaps the character just before a three-letter extension for '2', so a name ending in "1.png"
// comes back ending in "2.png". Names shorter than five characters are returned unchanged.
std::string workingPicture(const std::string& picture) {
    std::string working = picture;
    if (working.size() >= 5) working[working.size() - 5] = '2';
    return working;
}
}  // namespace

// Swelling k belongs to animal k - 1, which must already be in the bucket. The swelling's user
// reference holds its bandage from the first wrap step on, so a set reference means it is already
// being, or has been, wrapped. A missing sprite gives false, which moveBandage relies on before it
// measures the swelling.
bool P008_Swimming::canBandage(int k) const {
    YRSprite* swelling = numbered("swelling", k);
    return swelling && animalStatus[k - 1] == kInBucket && swelling->isVisible() && !swelling->getUserRef();
}

// Drags the tool by setting its position here and returning false on each path. The first swelling
// that canBandage accepts and the tool overlaps is taken, and swellingBeingBandaged then blocks
// another choice until the third wrap step clears it.
bool P008_Swimming::moveBandage(YRSprite* bandage, YRTouchEvent* event) {
    if (swellingBeingBandaged) return false;
    bandage->setPosition(event->position);
    const eng::Rect rect = rectOf(bandage);
    for (int k = 1; k <= kSwellings; ++k) {
        YRSprite* swelling = numbered("swelling", k);
        if (!canBandage(k) || !rect.intersectsRect(rectOf(swelling))) continue;
        swellingBeingBandaged = swelling;
        bandage->setVisible(false);
        bandage->setMoveAble(false);
        bandage->endThisTouch(event->touch);
        // The tool goes home while hidden, so when wrapStep shows it again it is already in its
        // resting place.
        bandage->setPosition(bandage->getSavedPosition());
        adjustToolZOrder(bandage, false);
        zoomInSceneForBandage();
        return false;
    }
    return false;
}

void P008_Swimming::zoomInSceneForBandage() {
    YRSprite* swelling = swellingBeingBandaged.get();
    if (!swelling) return;
    const int k = int(swelling->getUserTag());
    const float zoom = k == 1 ? 5.0f : 10.0f;
    eng::Vec2 target = worldOf(swelling);
    if (k == 1) target = target + eng::Vec2(0, 5);
    // Scaling pushes the swelling away from the scene's own position by the zoom factor, so the
    // move takes back that same enlarged distance. With zoom 10 and a swelling 30 to the right, it
    // would land 300 away, and the move of -300 brings it to where the scene's position was.
    const eng::Vec2 by = (worldOf(sceneJson) - target) * zoom;
    sceneJson->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.5f, sceneJson->getSavedScale() * zoom), eng::MoveBy::create(0.5f, by)),
        eng::CallFunc::create([this] { showRollerMenu(); })));
}

// Builds the menu on first use and keeps it for later swellings. Each opening resets the rolls,
// because the one used last time was left hidden and the menu itself was hidden after sliding
// away.
void P008_Swimming::showRollerMenu() {
    if (!rollerMenu) {
        rollerMenu = YRLayerJson1x::create("game/json/P008_rollerMenu.json");
        if (!rollerMenu) return;
        rollerMenu->setName("rollerMenu");
        rollerMenu->setIgnoreAnchorPointForPosition(false);
        rollerMenu->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        rollerMenu->setPosition(winSize.width / 2 + 500, winSize.height / 2);
        rollerMenu->saveCurrentPosition();
        addChild(rollerMenu, 10);
    }
    for (int t = 1; t <= kRolls; ++t) {
        YRSprite* roll = rollerMenu->getSubSprite(threeDigitsName("roller", t));
        if (!roll) continue;
        roll->setVisible(true);
        roll->noClickMoveEffect();
        // The tag is the roll's number. The dragged copy inherits it, and wrapStep uses it to
        // choose the matching bandage picture.
        roll->setTag(t);
        roll->setUserRef(nullptr);
        roll->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onRollWillMoveTo(n, e); });
        roll->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onRollTouchEnded(n, e); });
        roll->setMoveAble(true);
    }
    rollerMenu->setVisible(true);
    // Touches stay off until the slide ends. The slide is relative, so it counts on the menu
    // standing at its saved position: from 500 right of the middle it stops at 100 right.
    rollerMenu->setEnabled(false, true);
    eng::WeakRef<YRLayerJson1x> weak(rollerMenu);
    rollerMenu->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(-400, 0)), eng::CallFunc::create([weak] {
                                                    if (YRLayerJson1x* menu = weak.get()) menu->setEnabled(true, true);
                                                })));
}

// The menu's roll keeps receiving the touch but does not move. Once the drag has gone far enough
// left, a copy is made on this layer and follows the finger, while the original hides and
// remembers the copy in its user reference.
bool P008_Swimming::onRollWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* roll = dynamic_cast<YRSprite*>(node);
    YRSprite* swelling = swellingBeingBandaged.get();
    if (!roll || !event || !event->touch || !rollerMenu || !swelling) return false;
    const eng::Vec2 touch = event->touch->getLocation();
    auto* taken = dynamic_cast<YRSprite*>(roll->getUserRef());
    if (!taken) {
        if (!event->isDragOutLeft(50, 50, 10)) return false;
        taken = YRSprite::create(workingPicture(roll->getSpriteFileName()).c_str(), true);
        if (!taken) return false;
        taken->setName("roll");
        taken->setTag(roll->getTag());
        taken->setPosition(convertToNodeSpace(touch));
        addChild(taken, rollerMenu->getLocalZOrder() + 1);
        roll->setVisible(false);
        roll->setUserRef(taken);
        // With one copy out, the menu is switched off so that a second roll can't be taken. It
        // comes back on when the copy reaches the swelling or has flown home.
        rollerMenu->setEnabled(false, false);
        return false;
    }
    if (taken->getUserString() == "wrap") return false;
    taken->setPosition(convertToNodeSpace(touch));
    if (!rectOf(taken).intersectsRect(rectOf(swelling))) return false;
    roll->endThisTouch(event->touch);
    // This mark hands the copy over to the winding: later moves of the menu's roll no longer drag
    // it, and onRollTouchEnded lets go of it instead of sending it back.
    taken->setUserString("wrap");
    rollerMenu->setEnabled(true, false);
    // Its resting place is partly on the screen: out of the way it hides, so
    // it neither covers the tools nor takes their touches.
    rollerMenu->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, rollerMenu->getSavedPosition()), eng::Hide::create()));
    moveRollerToBindStartPoint(taken);
    return false;
}

// A roll dropped short of the swelling flies back to its place in the menu. Only on arrival does
// the original reappear and the menu accept touches again. Nothing happens if no copy was ever
// dragged out.
void P008_Swimming::onRollTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* roll = dynamic_cast<YRSprite*>(node);
    auto* taken = roll ? dynamic_cast<YRSprite*>(roll->getUserRef()) : nullptr;
    if (!taken) return;
    if (taken->getUserString() == "wrap") {  // it is on the swelling now
        roll->setUserRef(nullptr);
        return;
    }
    eng::RefPtr<YRSprite> keepRoll(roll);
    roll->setUserRef(nullptr);
    taken->runAction(eng::Sequence::create(
        {eng::MoveTo::create(0.5f, convertToNodeSpace(worldOf(roll))), eng::CallFunc::create([this, keepRoll] {
             keepRoll->setVisible(true);
             if (rollerMenu) rollerMenu->setEnabled(true, false);
         }),
         eng::RemoveSelf::create()}));
}

// Starts the winding at the first leg, from point 0 to point 1. The path's fractions are scaled to
// the swelling's rectangle as it stands after the zoom: with a left edge at 100 and a width of
// 200, a fraction of 0.25 gives x = 150. The points are converted to this layer's space, since the
// roll is its child.
void P008_Swimming::moveRollerToBindStartPoint(YRSprite* roll) {
    YRSprite* swelling = swellingBeingBandaged.get();
    if (!swelling) return;
    const int k = int(swelling->getUserTag());
    const eng::Rect rect = rectOf(swelling);
    auto point = [&](int i) {
        const eng::Vec2 f = swellingPathFraction(k, i);
        return convertToNodeSpace(eng::Vec2(rect.getMinX() + f.x * rect.size.width, rect.getMinY() + f.y * rect.size.height));
    };
    wrapStepCount = 0;
    wrapPoints[0] = point(0);
    wrapPoints[1] = point(1);
    roll->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onWrapWillMoveTo(n, e); });
    roll->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onWrapTouchEnded(n, e); });
    roll->noClickMoveEffect();
    // The roll is off while it glides to the start. onWrapWillMoveTo checks this, so a finger
    // can't pull it away or finish a leg too early.
    roll->setEnabled(false, false);
    eng::WeakRef<YRSprite> weak(roll);
    roll->runAction(eng::Sequence::create(eng::MoveTo::create(0.25f, wrapPoints[0]), eng::CallFunc::create([weak] {
                                              if (YRSprite* r = weak.get()) r->setEnabled(true, false);
                                          })));
}

// Keeps the roll in a band around the current leg and calls wrapStep when it reaches the far end.
// For a leg from (100, 200) to (300, 240), x is held to 85..315; at x = 200 the line is at 220, so
// y is held to 205..235. The leg counts as done from x = 299.
bool P008_Swimming::onWrapWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* roll = dynamic_cast<YRSprite*>(node);
    if (!roll || !event || !roll->isEnabled()) return false;
    const eng::Vec2 from = wrapPoints[0], to = wrapPoints[1];
    eng::Vec2 at = event->position;
    const float low = std::min(from.x, to.x) - kWrapSlack, high = std::max(from.x, to.x) + kWrapSlack;
    at.x = std::max(low, std::min(high, at.x));
    // A leg with almost no width would divide by nearly zero, so its end point's height is used
    // instead.
    const float t = std::fabs(to.x - from.x) > 1e-3f ? (at.x - from.x) / (to.x - from.x) : 1.0f;
    const float lineY = from.y + (to.y - from.y) * t;
    at.y = std::max(lineY - kWrapSlack, std::min(lineY + kWrapSlack, at.y));
    roll->setPosition(at);
    constexpr float kReach = 1.0f;  // a finger never lands on the exact hundredth
    // Progress is judged by x alone, and the test is mirrored for legs that run to the left.
    const bool reached = to.x >= from.x ? at.x >= to.x - kReach : at.x <= to.x + kReach;
    if (reached) wrapStep(roll);
    return false;
}

// Finishes one of the three legs. The first creates the bandage picture over the swelling, and the
// next two only change its texture. After step 1 the leg runs from point 1 to point 2, after step
// 2 from point 2 to point 3, and the third step ends the winding and zooms out.
void P008_Swimming::wrapStep(YRSprite* roll) {
    YRSprite* swelling = swellingBeingBandaged.get();
    if (!swelling) return;
    const int k = int(swelling->getUserTag());
    Common::sound.play("P008:bind");
    ++wrapStepCount;
    const std::string picture = bandagePicture(k, roll->getTag(), wrapStepCount);
    auto* wrap = dynamic_cast<YRSprite*>(swelling->getUserRef());
    if (!wrap) {
        wrap = YRSprite::create(picture.c_str(), true);
        if (wrap && swelling->getParent()) {
            wrap->setName(threeDigitsName("bandaged", k));
            wrap->setPosition(swelling->getPosition());
            wrap->setScaleX(swelling->getScaleX());
            wrap->setScaleY(swelling->getScaleY());
            wrap->setUserTag(0);  // the glow's clock starts at nothing
            swelling->getParent()->addChild(wrap, swelling->getLocalZOrder() + 1);
            // From here on canBandage refuses this swelling, and updateGlow finds the bandage
            // through the same reference.
            swelling->setUserRef(wrap);
        }
    } else {
        wrap->loadSpriteTexture(picture.c_str(), false, true);
    }
    if (wrapStepCount < 3) {
        const eng::Rect rect = rectOf(swelling);
        const eng::Vec2 f = swellingPathFraction(k, wrapStepCount + 1);
        wrapPoints[0] = wrapPoints[1];
        wrapPoints[1] = convertToNodeSpace(eng::Vec2(rect.getMinX() + f.x * rect.size.width, rect.getMinY() + f.y * rect.size.height));
        return;
    }
    roll->setVisible(false);
    roll->setEnabled(false, false);
    // This runs inside the roll's own move handler, so the roll is hidden and switched off at once
    // and its removal is left to an action.
    roll->runAction(eng::RemoveSelf::create());
    swellingBeingBandaged = nullptr;
    ++swellingsBandaged;
    // Returns to the saved scale and position as absolute values, undoing the zoom whatever its
    // factor was. The tools come back only after that.
    sceneJson->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.25f, sceneJson->getSavedScale()),
                           eng::MoveTo::create(0.25f, sceneJson->getSavedPosition())),
        eng::CallFunc::create([this] {
            if (swellingsBandaged >= kSwellings) addStarOnFinishedTool("bandage");
            if (YRSprite* bandage = sprite("bandage")) {
                bandage->setVisible(true);
                bandage->setMoveAble(true);
            }
            toolsBack();
            checkGameFinished();
        })));
}

// Letting go in the middle of a leg sends the roll back to the start of that leg; finished legs
// are kept. After the last step the roll is on its way out and is left alone.
void P008_Swimming::onWrapTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* roll = dynamic_cast<YRSprite*>(node);
    if (!roll || !roll->getParent() || wrapStepCount >= 3 || !swellingBeingBandaged) return;
    roll->runAction(eng::MoveTo::create(0.1f, wrapPoints[0]));
}

// Counts the time since each bandage was finished in the bandage's own user tag, so each has a
// separate clock. All clocks stand still while the scene is zoomed, because the scale then differs
// from the saved one.
void P008_Swimming::updateGlow(float dt) {
    if (!sceneJson || std::fabs(sceneJson->getScaleX() - sceneJson->getSavedScale()) > 1e-3f) return;
    for (int k = 1; k <= kSwellings; ++k) {
        YRSprite* swelling = numbered("swelling", k);
        auto* wrap = swelling ? dynamic_cast<YRSprite*>(swelling->getUserRef()) : nullptr;
        if (!wrap || wrap->getUserString() == "light" || swelling == swellingBeingBandaged.get()) continue;
        wrap->setUserTag(wrap->getUserTag() + dt);
        if (wrap->getUserTag() < kGlowSeconds) continue;
        // Marks the bandage so that the light and the click handler are set up only once.
        wrap->setUserString("light");
        YRSprite* light = YRSprite::create(kLightPictures[k - 1], true);
        if (light) {
            light->setName(threeDigitsName("light", k));
            light->setPosition(wrap->getContentSize().width / 2, wrap->getContentSize().height / 2);
            light->setVisible(false);
            wrap->addChild(light, 1);
            light->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::DelayTime::create(0.25f), eng::Show::create(), eng::DelayTime::create(0.25f), eng::Hide::create()})));
        }
        // The click is taken by the swelling underneath, not by the bandage or its light.
        swelling->setEnabled(true, false);
        swelling->setOnClick([this, k](eng::Node*, YRTouchEvent*) { onGlowClicked(k); });
    }
}

// Takes the light off, moves the bandage from the scene to this layer and lets it drop and turn
// until it removes itself. The swelling is then retired.
void P008_Swimming::onGlowClicked(int k) {
    YRSprite* swelling = numbered("swelling", k);
    auto* wrap = swelling ? dynamic_cast<YRSprite*>(swelling->getUserRef()) : nullptr;
    if (!wrap) return;
    Common::sound.play("General:correct");
    wrap->removeAllChildrenWithCleanup(true);
    // Holds the bandage while it has no parent. Its world position is read before it is detached,
    // so that it can be put back at the same spot on this layer.
    eng::RefPtr<YRSprite> keep(wrap);
    const eng::Vec2 world = worldOf(wrap);
    wrap->removeFromParentAndCleanup(false);
    wrap->setPosition(convertToNodeSpace(world));
    addChild(wrap, 200);
    wrap->runAction(eng::Spawn::create(
        eng::Sequence::create(eng::MoveBy::create(2.0f, eng::Vec2(0, -800)), eng::RemoveSelf::create()),
        eng::RotateBy::create(1.0f, float(YRUtils::randomInt(91) - 45))));
    swelling->setUserRef(nullptr);
    swelling->setUserString("done");
    swelling->setEnabled(false, false);
    // With the reference cleared and the animal still in the bucket, being hidden is what makes
    // canBandage refuse this swelling from now on.
    swelling->setVisible(false);
}
