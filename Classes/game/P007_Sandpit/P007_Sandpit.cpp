/*
 * Runs a rescue from a sandpit and the care that follows. A swinging rope is dropped until it
 * overlaps its target, repeated presses then pull, the pit sinks, and the tools slide in. The
 * drier and the ice bag work through lists of sand patches and swellings, and the shovel and the
 * broken hairpin open dialogs that are built once and kept. Timelines run mostly as tagged actions
 * on the scene or the rope, so a step has to stop the earlier tags before it starts its own.
 * Finished tasks add to a static count that ends the game when it reaches kTasks.
 */
#include "Classes/game/P007_Sandpit/P007_Sandpit.h"

#include <algorithm>

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "Classes/common/TouchWatch.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/animation/Character.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRActions.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"

namespace {
PLoader s_sandpitLoader(GameNumber::GirlSandpit, &P007_Sandpit::createScene);

constexpr const char* kLog = "P007_Sandpit";
constexpr const char* kIdleCheck = "checkDoing";
constexpr float kIdleCheckSeconds = 0.1f;
// Time for a sweep over the full width of 2 * kRopeSwing; shorter sweeps take a proportional share
// of it.
constexpr float kSweepSeconds = 3.0f;
constexpr float kRopeRiseSeconds = 0.5f;
constexpr float kDownButtonRise = 300.0f;
constexpr float kSisterRise = 70.0f;
constexpr float kArrowOffY = -200.0f;
constexpr int kZOrderHeld = 1000;
constexpr const char* kFinishedMark = "done";  // user string of a tool whose task is over

// A node's position is given in its parent's space, so the parent does the conversion. A null or
// parentless node gives (0, 0).
eng::Vec2 worldOf(eng::Node* node) {
    return node && node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : eng::Vec2();
}

// The inverse of worldOf: the result can go straight into setPosition of this node. Without a
// parent the point comes back unchanged.
eng::Vec2 inParentOf(eng::Node* node, eng::Vec2 world) {
    return node && node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

// A node that is not a YRBase gives an empty rectangle.
eng::Rect worldRect(eng::Node* node) {
    YRBase* base = YRBase::convertToYRBase(node);
    return base ? base->getContentRectInWorld() : eng::Rect();
}

}  // namespace

// Static, so the count outlives a scene; init() sets it back to 0 for each new game.
int P007_Sandpit::s_finishedTasks = 0;

int P007_Sandpit::getFinishedTasks() const { return s_finishedTasks; }

bool P007_Sandpit::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P007.json");
    s_finishedTasks = 0;
    // The set-up calls below use sceneJson without checking it, so they must stay behind this
    // return.
    if (!sceneJson) return true;  // logged by the reader; "back" still leaves
    sceneJson->playAnimation("cloudAni");
    initGame();
    initDisease();
    tip();
    initSister();
    guideFinger = YRSprite::create("game/common/shouzhi.png", true);
    if (guideFinger) {
        guideFinger->setName("guideFinger");
        guideFinger->setAnchorPoint(eng::Vec2(0, 1));
        // The user tag records which hint the finger is giving; guideShowsHairpin() reads it to
        // lock the tools.
        guideFinger->setUserTag(kGuideNone);
        guideFinger->setVisible(false);
        addChild(guideFinger, 200);
    }
    initTime();
    return true;
}

void P007_Sandpit::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    // The rope waits one second after the intro before it makes its first rise.
    runAction(eng::Sequence::create(eng::DelayTime::create(1.0f),
                                    eng::CallFunc::create([this] { moveRopeUpDown_LeftRight(); })));
}

// ---- set-up ----

void P007_Sandpit::initGame() {
    rope = sceneJson->getSubSprite("rope");
    if (rope) {
        // Saved before the random shift: the saved x stays the middle of the swing, and only the
        // starting place varies from game to game.
        rope->saveCurrentPosition();
        rope->setPositionX(rope->getPositionX() + static_cast<float>(YRUtils::randomInt(400)) - kRopeSwing);
    }
    downButton = sceneJson->getSubButton("downButton");
    if (downButton) {
        downButton->noClickMoveEffect();
        downButton->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onDownButtonClick(node, event); });
    }
    upButton = sceneJson->getSubButton("upButton");
    bg = sceneJson->getSubSprite("bg");
    // Kept in world coordinates, because it is compared with the rope's world height and converted
    // into the rope's parent space when needed.
    if (eng::Node* top = sceneJson->getSubNode("pos1")) ropeTopY = worldOf(top).y;
}

std::vector<YRSprite*> P007_Sandpit::chooseSandPatches(eng::Node* layer) {
    std::vector<YRSprite*> candidates;
    if (layer)
        for (eng::Node* child : layer->getChildren())
            if (auto* patch = dynamic_cast<YRSprite*>(child)) {
                // User tag 0 means not drawn yet and 1 means chosen; the draw below relies on
                // every candidate starting at 0.
                patch->setUserTag(0);
                candidates.push_back(patch);
            }
    // A layer with fewer children than patches gives all it has.
    const size_t wanted = std::min<size_t>(kSandPatches, candidates.size());
    std::vector<YRSprite*> chosen;
    while (chosen.size() < wanted) {
        YRSprite* drawn = candidates[YRUtils::randomInt(static_cast<int>(candidates.size()))];
        // A patch drawn twice is skipped and drawn again. The loop can end because wanted is never
        // larger than the number of candidates: with 2 candidates, at most 2 are asked for.
        if (drawn->getUserTag() == 1) continue;
        drawn->setUserTag(1);
        drawn->setVisible(true);
        chosen.push_back(drawn);
    }
    return chosen;
}

void P007_Sandpit::initDisease() {
    // Both lists hold what is still to be treated. blowSand() and coolSwelling() erase entries
    // from them, and an emptied list finishes that tool's task.
    sandPatches = chooseSandPatches(sceneJson->getSubNode("sand_layer"));
    if (eng::Node* layer = sceneJson->getSubNode("swollen_layer"))
        for (eng::Node* child : layer->getChildren())
            if (auto* swelling = dynamic_cast<YRSprite*>(child)) swellings.push_back(swelling);
}

void P007_Sandpit::tip() {
    arrowTip = YRSprite::create("game/common/arrowtip.png", true);
    if (!arrowTip) return;
    arrowTip->setRotation(180);  // below the spot, pointing up at it
    // Scale 0 hides the arrow while its endless bobbing goes on; onToolTouchAble() sets the scale
    // to 1 when there is a spot to show.
    arrowTip->setScale(0);
    sceneJson->addChild(arrowTip, 1000);
    arrowTip->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(0.3f, eng::Vec2(0, 30)), eng::MoveBy::create(0.3f, eng::Vec2(0, -30)))));
}

void P007_Sandpit::initSister() {
    YRSkeletonAnimation* holder = sceneJson->getSubSkeleton("sisiterAni");
    if (!holder || !holder->getParent()) return;
    // The layout's own skeleton is just a placeholder: it stays hidden and lends the character its
    // place, drawing order and scale.
    holder->setVisible(false);
    Character* character = Character::create("game/skeleton/npc/sister/sister.json",
                                             "game/skeleton/npc/sister/sister.atlas", "eyel", "eyer");
    if (!character) return;
    // Lowered by half the placeholder's height: a holder at y 300 that is 200 high puts the
    // character at y 200.
    character->setPosition(holder->getPositionX(), holder->getPositionY() - holder->getContentSize().height / 2);
    holder->getParent()->addChild(character, holder->getLocalZOrder());
    sister = character->getSkeleton();
    sister->setName("sister");
    sister->setScale(holder->getScaleX(), holder->getScaleY());
    sister->playAnimation("aniDispirited", true, 0);
    sister->setSlotOpacity("body01", 0);
    sister->setSlotOpacity("body02", 0);
    sister->setSlotOpacity("hairpin", 0);  // hers is broken: the puzzle mends it
    YRSkeletonAnimation* self = sister;
    sister->setCompleteListener([this, self](eng::skel::PlayEntry* entry) {
        // Other animations also report their end here; the happy one alone is followed by the idle
        // one.
        if (entry && self->getAnimationName(entry->trackIndex()) == "aniHappy")
            playCharacterAnimWithRandomDelay(self, "aniIdle");
    });
}

// A see-through layer over everything: a touch stops the idle count, its end
// starts it again from 0; touches still reach what lies beneath.
void P007_Sandpit::initTime() {
    schedule([this](float dt) { checkDoing(dt); }, kIdleCheckSeconds, kIdleCheck);
    YRLayer* watch = createTouchWatch(
        winSize, [this] { unschedule(kIdleCheck); },
        [this] {
            idleTime = 0;
            schedule([this](float dt) { checkDoing(dt); }, kIdleCheckSeconds, kIdleCheck);
        });
    // Order 10000 lies above the dialogs' 1100, so playing in a dialog counts as activity too.
    if (watch) addChild(watch, 10000);
}

void P007_Sandpit::checkDoing(float dt) {
    idleTime += dt;
    // tipPlayed is set together with the sound, so the hint is spoken once and later ticks stop
    // here.
    if (tipPlayed || idleTime < kIdleTipSeconds) return;
    Common::sound.play("P007:P007_tip");
    tipPlayed = true;
    idleTime = 0;
}

// ---- the rope ----

void P007_Sandpit::moveRopeUpDown_LeftRight() {
    if (!rope) return;
    // The swing is laid out around the saved x, not the current one, so repeated drops do not make
    // it drift.
    const float savedX = rope->getSavedPosition().x;
    const float topY = inParentOf(rope, eng::Vec2(0, ropeTopY)).y;  // the top in the rope's own space
    const eng::Vec2 left(savedX - kRopeSwing, topY), right(savedX + kRopeSwing, topY);
    const float x = rope->getPositionX();
    const float distance = ropeDirection ? x - left.x : right.x - x;
    // A shorter way gets a shorter time, which keeps the speed of a full sweep: half of the full
    // width takes 1.5 of the 3 seconds. The max keeps the duration from going negative if the rope
    // stands beyond the end.
    const float sweep = kSweepSeconds * std::max(0.0f, distance) / (2 * kRopeSwing);
    const eng::Vec2 end = ropeDirection ? left : right;
    // Both timelines run on the scene and would go on giving the rope new moves, so they are
    // stopped before the new one starts.
    stopActionByTag(kTagRopeSwing);
    stopActionByTag(kTagRopeRise);
    eng::Action* rise = runAction(eng::Sequence::create({
        eng::CallFunc::create([this, x, topY] {
            // A sideways move still under way would pull against the rise.
            rope->stopActionByTag(kTagRopeMove);
            if (worldOf(rope).y <= ropeTopY) Common::sound.play("P007:ropeUp");
            rope->runAction(eng::MoveTo::create(kRopeRiseSeconds, eng::Vec2(x, topY)))->setTag(kTagRopeMove);
        }),
        eng::DelayTime::create(kRopeRiseSeconds),
        eng::CallFunc::create([this, x, topY, end, sweep] {
            // The rise started a frame after this wait: it ends here, at the top.
            rope->stopActionByTag(kTagRopeMove);
            rope->setPosition(x, topY);
            if (downButton) {
                // A button below the window's lower edge, say at world y -100, is raised by 300.
                // Once it stands at 0 or higher the move is zero, so later rises after a missed
                // drop leave it in place.
                const float by = worldOf(downButton).y < 0 ? kDownButtonRise : 0.0f;
                downButton->runAction(eng::MoveBy::create(0.5f, eng::Vec2(0, by)));
            }
            rope->runAction(eng::MoveTo::create(sweep, end))->setTag(kTagRopeMove);
        }),
        eng::DelayTime::create(sweep),
        eng::CallFunc::create([this, right, left] { moveRopeLeftRight(right, left); }),
    }));
    rise->setTag(kTagRopeRise);
}

void P007_Sandpit::moveRopeLeftRight(eng::Vec2 right, eng::Vec2 left) {
    // The scene keeps the beat while the rope carries out the moves: each round starts one move
    // and waits exactly as long as it lasts. Stopping the swing therefore takes two tags, this one
    // on the scene and kTagRopeMove on the rope.
    eng::Action* swing = runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::CallFunc::create([this, right, left] {
            ropeDirection = !ropeDirection;
            Common::sound.play("P007:rope");
            rope->runAction(eng::MoveTo::create(kSweepSeconds, ropeDirection ? right : left))->setTag(kTagRopeMove);
        }),
        eng::DelayTime::create(kSweepSeconds))));
    swing->setTag(kTagRopeSwing);
}

void P007_Sandpit::onDownButtonClick(eng::Node*, YRTouchEvent*) {
    // Two units of slack allow for rounding: with the top at 900 a rope at 898 may drop, while one
    // at 897 ignores the press.
    if (!rope || worldOf(rope).y < ropeTopY - 2) return;  // still rising or already dropped
    stopActionByTag(kTagRopeSwing);
    stopActionByTag(kTagRopeRise);
    // Stopping the scene's timelines does not end the move they already gave the rope. Left
    // running, it would drag the rope sideways during the drop.
    rope->stopActionByTag(kTagRopeMove);
    rope->stopActionByTag(kTagRopeDown);
    moveRopeDown();
}

void P007_Sandpit::moveRopeDown() {
    // The drop has a fixed length, and the hit is tested once, at its lowest point, not on the way
    // down.
    eng::Action* drop = rope->runAction(eng::Sequence::create(
        eng::CallFunc::create([] { Common::sound.play("P007:ropeDown"); }),
        eng::MoveBy::create(0.5f, eng::Vec2(0, -kRopeDrop)), eng::CallFunc::create([this] { checkHope(); })));
    drop->setTag(kTagRopeDown);
}

void P007_Sandpit::checkHope() {
    YRSprite* target = sceneJson->getSubSprite("rope_H");
    // A miss sends the rope back up and into its swing, with the down button still in place for
    // another try.
    if (!target || !rope->getContentRectInWorld().intersectsRect(target->getContentRectInWorld())) {
        moveRopeUpDown_LeftRight();
        return;
    }
    Common::sound.play("General:step");
    if (upButton && downButton) {
        // The up button takes the down button's place. The way through world coordinates makes
        // this work even if the two have different parents, and it has to happen before the down
        // button is removed.
        upButton->setPosition(inParentOf(upButton, worldOf(downButton)));
        upButton->noClickMoveEffect();
        upButton->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onUpButtonTouchAble(node, event); });
        upButton->setOnWillMoveTo([](eng::Node*, YRTouchEvent*) { return false; });
        continuousTouchTip(upButton, worldOf(upButton), eng::Vec2(0, 80));
    }
    if (downButton) {
        downButton->removeFromParentAndCleanup(true);
        // Cleared because the pointer would otherwise refer to a removed node; the rope code
        // checks it before use.
        downButton = nullptr;
    }
    YRSprite* hooked = sceneJson->getSubSprite("rope_V");
    // The rope glides to where rope_V lies, then hides, and rope_V shows in its stead. Without
    // that node it stays where it is.
    const eng::Vec2 onHer = hooked ? inParentOf(rope, worldOf(hooked)) : rope->getPosition();
    rope->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, onHer), eng::Hide::create(),
                                          YRActionShow::create(hooked)));
    // rope_H has so far served as the area to hit; from now on it is also seen.
    target->setVisible(true);
}

void P007_Sandpit::continuousTouchTip(eng::Node* button, eng::Vec2 world, eng::Vec2 offset) {
    if (!button) return;
    tappingFinger = YRSprite::create("game/p007/shouzhi.png", true);
    if (!tappingFinger) return;
    tappingFinger->setAnchorPoint(eng::Vec2(0, 1));
    // The finger becomes a child of the button, so the world point is converted into the button's
    // own space, not its parent's.
    tappingFinger->setPosition(button->convertToNodeSpace(world + offset));
    button->addChild(tappingFinger, 10);
    YRSprite* finger = tappingFinger;
    // Two pictures take turns every 0.1 seconds, which looks like tapping. The tag lets
    // checkUpOver() end it.
    eng::Action* tapping = finger->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::DelayTime::create(0.1f),
        eng::CallFunc::create([finger] { finger->loadSpriteTextureAddSuffix("_", "1", false); }),
        eng::DelayTime::create(0.1f),
        eng::CallFunc::create([finger] { finger->loadSpriteTextureRemoveSuffix("_", false); }),
    })));
    tapping->setTag(kTagTapping);
}

// ---- the pull ----

bool P007_Sandpit::onUpButtonTouchAble(eng::Node*, YRTouchEvent*) {
    // Once the needed number of presses is reached, further touches are refused, so the pit sinks
    // a single time.
    if (upPresses >= kPullPresses) return false;
    eng::Node* pitBack = sceneJson->getSubNode("sandpit1");
    eng::Node* pitFront = sceneJson->getSubNode("sandpit2");
    // A press during a shake starts no second one, but it still counts below, so fast tapping is
    // not lost.
    if (!shaking) {
        Common::sound.play("P007:ropebutton");
        for (eng::Node* part : {static_cast<eng::Node*>(bg), pitBack, pitFront}) {
            if (!part) continue;
            eng::Action* shake = part->runAction(eng::Sequence::create({
                eng::CallFunc::create([this] { shaking = true; }),
                eng::MoveBy::create(0.2f, eng::Vec2(0, -10)),
                eng::MoveBy::create(0.1f, eng::Vec2(0, 10)),
                eng::CallFunc::create([this] { shaking = false; }),
            }));
            shake->setTag(kTagShake);
        }
    }
    ++upPresses;
    if (upPresses < kPullPresses) return true;

    if (upButton) {
        upButton->setClickAble(false);
        upButton->setMoveAble(false);
    }
    // Shake and sinking both move these parts; a shake left running would mix its offset into the
    // sinking distance.
    for (eng::Node* part : {static_cast<eng::Node*>(bg), pitBack, pitFront})
        if (part) part->stopActionByTag(kTagShake);
    shaking = false;
    if (bg) {
        // Read after the shake has been stopped, since checkUpOver() measures the sinking from
        // this height.
        bgStartY = bg->getPositionY();
        eng::Node* girl = sceneJson->getSubNode("sis_ayer");
        eng::Node* ring = sceneJson->getSubNode("rope_H");
        eng::Node* hooked = sceneJson->getSubNode("rope_V");
        // The order matters: checkUpOver() compares heights and needs the background at the end of
        // its move, so it comes after the 0.5 second sinking. The girl and both rope pictures then
        // rise by 70.
        bg->runAction(eng::Sequence::create({
            eng::CallFunc::create([] { Common::sound.play("P007:drop"); }),
            eng::MoveBy::create(0.5f, eng::Vec2(0, -kSinkDistance)),
            eng::CallFunc::create([] { Common::sound.play("General:finish01"); }),
            eng::CallFunc::create([this] { checkUpOver(); }),
            eng::CallFunc::create([girl, ring, hooked] {
                for (eng::Node* up : {girl, ring, hooked})
                    if (up) up->runAction(eng::MoveBy::create(0.1f, eng::Vec2(0, kSisterRise)));
            }),
        }));
    }
    // Same time and distance as the background, so the pit stays in line with it.
    for (eng::Node* part : {pitBack, pitFront})
        if (part) part->runAction(eng::MoveBy::create(0.5f, eng::Vec2(0, -kSinkDistance)));
    return true;
}

// The pit has sunk by its whole distance from wherever the background stood,
// so the tools come whatever the layout's numbers.
void P007_Sandpit::checkUpOver() {
    // One unit of slack accepts a background that stops a fraction short of the full distance.
    if (!bg || bg->getPositionY() > bgStartY - kSinkDistance + 1.0f) return;
    // The visible finger also marks the pull as still open: it is hidden just below, so another
    // call would end here and not bring the tools twice.
    if (!tappingFinger || !tappingFinger->isVisible()) return;
    tappingFinger->setVisible(false);
    tappingFinger->stopActionByTag(kTagTapping);
    Common::sound.play("Game:sister_thx");
    // Out of the sand she stands on her own legs again.
    if (sister) {
        // Brings back the slots that initSister() made transparent.
        sister->slotFadeIn("body01", 0.3f);
        sister->slotFadeIn("body02", 0.3f);
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create([this] { toolOut(); })));
}

void P007_Sandpit::toolOut() {
    if (upButton) {
        upButton->removeFromParentAndCleanup(true);
        upButton = nullptr;
        tappingFinger = nullptr;  // it was the button's child
    }
    for (const char* name : {"rope_H", "rope_V"})
        if (eng::Node* node = sceneJson->getSubNode(name)) node->setVisible(false);
    // The right tray goes to a fixed place, 400 from the window's right edge, while the left one
    // moves 600 from where it stands. The tools get their touch handlers when the left tray has
    // arrived.
    if (eng::Node* right = sceneJson->getSubNode("tool_right"))
        right->runAction(eng::MoveTo::create(0.3f, eng::Vec2(winSize.width - 400, 0)));
    if (eng::Node* left = sceneJson->getSubNode("tool_left"))
        left->runAction(eng::Sequence::create(eng::MoveBy::create(0.3f, eng::Vec2(600, 0)),
                                              eng::CallFunc::create([this] { initTools(); })));
    Common::sound.play("General:sfx_01");
}

// ---- the tools ----

void P007_Sandpit::initTools() {
    // A second run would put another spray on the drier and save tool positions anew, so the
    // set-up is done once.
    if (toolsOut) return;
    toolsOut = true;
    drier = sceneJson->getSubSprite("drier");
    drierAni = sceneJson->getSubSkeleton("drierAni");
    icebag = sceneJson->getSubSprite("icebag");
    hairpin = sceneJson->getSubSprite("debris");
    shovel = sceneJson->getSubSprite("shovel");
    if (drier && drierAni) {
        // While the drier is held its sprite is hidden and this skeleton is seen in its place, so
        // it has to follow the sprite at a fixed offset.
        drierAni->followNode(drier, eng::Vec2(-50, -50), true, true);
        drierSpray = eng::ParticleSystem::create("particles/PenWu.plist");
        if (drierSpray) {
            drierSpray->setPosition(-50, 80);
            // Silent until the drier is picked up, when resetSystem() starts it.
            drierSpray->stopSystem();
            drierAni->addChild(drierSpray, 10);
        }
    }
    for (eng::Node* tool : {static_cast<eng::Node*>(drier), static_cast<eng::Node*>(icebag),
                            static_cast<eng::Node*>(hairpin), static_cast<eng::Node*>(shovel)})
        if (tool) playNodeSwingEffect(tool, 8, 0.25f);
    addListenToolTouch(drier);
    addListenToolTouch(icebag);

    if (shovel) {
        shovel->noClickMoveEffect();
        shovel->setOnTouchAble([this](eng::Node*, YRTouchEvent*) {
            if (guideShowsHairpin()) return false;
            hideArrowTip();
            // The shovel stays hidden while its dialog is open; the dialog's close button shows it
            // again.
            shovel->setVisible(false);
            showDialog(0);
            return true;
        });
        shovel->setOnWillMoveTo([](eng::Node*, YRTouchEvent*) { return false; });
    }
    if (hairpin) {
        hairpin->noClickMoveEffect();
        hairpin->saveCurrentPosition();
        hairpin->saveCurrentZOrder();
        hairpin->setOnTouchAble([this](eng::Node*, YRTouchEvent*) {
            // The same touch has two meanings: a broken hairpin opens the puzzle, a mended one is
            // picked up and carried.
            if (hairpinRepaired) {
                hideArrowTip();
                // Drawing order ranks siblings only, so the parent is raised to bring the hairpin
                // above the other trays' contents. The end of the touch sets the parent back to 0.
                if (hairpin->getParent()) hairpin->getParent()->setLocalZOrder(kZOrderHeld);
                // The held picture differs by its ending: a name such as pin_1.png becomes
                // pin_2.png.
                hairpin->loadSpriteTexture(YRUtils::replace(hairpin->getSpriteFileName(), "_1.png", "_2.png").c_str(),
                                           false, true);
                Common::sound.play("General:sfx_03");
            } else {
                showDialog(1);
            }
            return true;
        });
        hairpin->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onDebrisWillMoveTo(node, event); });
        hairpin->setOnTouchEnded([this](eng::Node*, YRTouchEvent*) {
            if (hairpin->getParent()) hairpin->getParent()->setLocalZOrder(0);
            if (hairpin->isMoveAble()) restoreDebrisStatus(hairpin, 0.2f);
        });
    }
}

void P007_Sandpit::addListenToolTouch(YRSprite* tool) {
    if (!tool) return;
    // Position and order must be saved before the first drag, because restoreToolStatus() sends
    // the tool back to these values.
    tool->saveCurrentPosition();
    tool->saveCurrentZOrder();
    tool->noClickMoveEffect();
    tool->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onToolTouchAble(node, event); });
    tool->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onToolTouchWillMoveTo(node, event); });
    tool->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* event) { onToolToucheEnd(node, event); });
}

bool P007_Sandpit::guideShowsHairpin() const {
    // Without a finger sprite the answer is false, so the tools are not locked.
    return guideFinger && static_cast<int>(guideFinger->getUserTag()) == kGuideToHairpin;
}

void P007_Sandpit::hideArrowTip() {
    // The arrow is moved below the window and keeps its scale and action; showing it again takes a
    // new position.
    if (arrowTip) arrowTip->setPositionY(kArrowOffY);
}

bool P007_Sandpit::onToolTouchAble(eng::Node* node, YRTouchEvent*) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    if (!tool || guideShowsHairpin()) return false;
    tool->setLocalZOrder(kZOrderHeld);
    // Drops the suffix that marks the resting picture; restoreToolStatus() adds it back.
    tool->loadSpriteTextureRemoveSuffix("_", false);
    tool->setMoveAble(true);
    Common::sound.play("General:sfx_03");
    if (tool == drier) {
        // The hidden sprite is still the node being dragged, and the blowing area is taken from
        // it.
        drier->setVisible(false);
        if (drierAni) drierAni->setVisible(true);
        if (drierSpray) drierSpray->resetSystem();
        Common::sound.play("P007:wind");
    }
    hideArrowTip();
    if (tool == icebag && !swellings.empty() && arrowTip) {
        // Points at one random swelling among those left, 50 units below it. The ice bag may still
        // be used on a different one.
        YRSprite* spot = swellings[YRUtils::randomInt(static_cast<int>(swellings.size()))];
        arrowTip->setPosition(inParentOf(arrowTip, worldOf(spot) + eng::Vec2(0, -50)));
        arrowTip->setScale(1);
    }
    return true;
}

eng::Rect P007_Sandpit::drierBlowRect(YRSprite* drierTool) {
    if (eng::Node* nozzle = drierTool->getChildByTag(kTagDrierNozzle)) {
        if (YRBase::convertToYRBase(nozzle)) return worldRect(nozzle);
        // A plain node has no world rectangle of its own to ask for, so its box from (0, 0) to its
        // size is carried into world space.
        return nozzle->getNodeToWorldTransform().applyToRect(
            eng::Rect(0, 0, nozzle->getContentSize().width, nozzle->getContentSize().height));
    }
    // Without its nozzle area the whole drier blows, and the game goes on.
    static bool logged = false;
    if (!logged) eng::logWarn(kLog, "the drier has no child tagged %d: the whole drier blows", kTagDrierNozzle);
    logged = true;
    return drierTool->getContentRectInWorld();
}

bool P007_Sandpit::blowSand(YRSprite* drierTool) {
    const eng::Rect blow = drierBlowRect(drierTool);
    for (auto it = sandPatches.begin(); it != sandPatches.end(); ++it) {
        YRSprite* patch = *it;
        if (!patch->isVisible() || !patch->getContentRectInWorld().intersectsRect(blow)) continue;
        // Each drag step takes 1 from every patch reached, so a patch at 255 needs 255 -
        // kPatchGoneOpacity steps. The sum is done in int and held at 0, since a byte would wrap
        // from 0 to 255.
        const int opacity = std::max(0, static_cast<int>(patch->getOpacity()) - 1);
        patch->setOpacity(static_cast<uint8_t>(opacity));
        if (opacity > kPatchGoneOpacity) continue;
        patch->setVisible(false);
        playParticle("particles/magic.plist", sceneJson, worldOf(patch), kZOrderParticle);
        Common::sound.play("General:finish01");
        sandPatches.erase(it);
        // The erase has made the iterator invalid, so the loop must be left here. At most one
        // patch disappears per step, and the rest go on fading with the next one.
        if (!sandPatches.empty()) break;
        drierTool->setMoveAble(false);
        finishedOneStep(drierTool);
        // False refuses this last step, since the drier is already on its way back.
        return false;
    }
    return true;
}

void P007_Sandpit::coolSwelling(YRSprite* bag) {
    // The bag treats one swelling at a time; drag steps during its animation are ignored.
    if (iceBagBusy) return;
    for (auto it = swellings.begin(); it != swellings.end(); ++it) {
        YRSprite* swelling = *it;
        if (!swelling->getContentRectInWorld().intersectsRect(bag->getContentRectInWorld())) continue;
        iceBagBusy = true;
        bag->setMoveAble(false);
        bag->setClickAble(false);
        if (arrowTip) arrowTip->setScale(0);
        // Taken off the list at once so that it cannot be picked again, though its picture stays
        // until the animation ends. The local pointer remains usable because only the list entry
        // goes.
        swellings.erase(it);
        Common::sound.play("P007:thaw");
        // Five steps of 0.3 seconds, 1.5 in all: one to settle on the swelling and two squeezes.
        bag->runAction(eng::Sequence::create({
            eng::MoveTo::create(0.3f, inParentOf(bag, worldOf(swelling))),
            eng::ScaleTo::create(0.3f, 1, 0.8f),
            eng::ScaleTo::create(0.3f, 1, 1),
            eng::ScaleTo::create(0.3f, 1, 0.8f),
            eng::ScaleTo::create(0.3f, 1, 1),
            eng::CallFunc::create([this, bag, swelling] {
                swelling->setVisible(false);
                iceBagBusy = false;
                // The bag returns for more while swellings remain; the last one finishes the task
                // instead, and both ways send the bag home.
                if (!swellings.empty()) {
                    restoreToolStatus(bag, 0.2f);
                    Common::sound.play("General:finish01");
                } else {
                    finishedOneStep(bag);
                }
            }),
        }));
        return;
    }
}

bool P007_Sandpit::onToolTouchWillMoveTo(eng::Node* node, YRTouchEvent*) {
    // Passes on the refusal of the last blow. The ice bag needs no such answer, as coolSwelling()
    // switches off its movement.
    if (node == drier) return blowSand(drier);
    if (node == icebag) coolSwelling(icebag);
    return true;
}

void P007_Sandpit::onToolToucheEnd(eng::Node* node, YRTouchEvent*) {
    hideArrowTip();
    auto* tool = dynamic_cast<YRSprite*>(node);
    // A busy ice bag is brought home by its own animation; returning it here as well would pull it
    // off the swelling.
    if (!tool || (tool == icebag && iceBagBusy)) return;
    if (tool == drier) {
        drier->setVisible(true);
        if (drierAni) drierAni->setVisible(false);
        if (drierSpray) drierSpray->stopSystem();
        Common::sound.stop("P007:wind");
    }
    restoreToolStatus(tool, 0.2f);
}

void P007_Sandpit::restoreToolStatus(eng::Node* node, float duration) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    if (!tool) return;
    tool->runAction(eng::Sequence::create({
        YRActionSetEnabled::create(false, true),
        eng::MoveTo::create(duration, tool->getSavedPosition()),
        eng::DelayTime::create(duration),
        eng::CallFunc::create([tool] {
            tool->restoreSavedZOrder();
            tool->loadSpriteTextureAddSuffix("_", "1", false);
            Common::sound.play("General:sfx_03");
            if (tool->getUserString() == kFinishedMark) return;  // its star keeps it disabled
            tool->setClickAble(true);
            tool->setEnabled(true, true);
        }),
    }));
}

void P007_Sandpit::finishedOneStep(eng::Node* node) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    if (!tool) return;
    // Set before the return starts, because the callback at its end reads the mark to decide
    // whether to enable the tool.
    tool->setUserString(kFinishedMark);
    restoreToolStatus(tool, 0.2f);
    if (tool == drier) {
        drier->setVisible(true);
        if (drierAni) drierAni->setVisible(false);
        if (drierSpray) drierSpray->stopSystem();
        Common::sound.stop("P007:wind");
    }
    // The star goes on the tool's parent, so it does not travel with the tool on its way back.
    eng::Node* starOn = tool->getParent();
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                    eng::CallFunc::create([this, starOn] { addFinishedTask(starOn); })));
}

void P007_Sandpit::addFinishedTask(eng::Node* starOn) {
    if (starOn) addStarOnFinishedTool(starOn);
    // The task counts even when there is no node to carry a star.
    ++s_finishedTasks;
    // Tested for equality, so the ending starts on the one call that reaches kTasks.
    if (s_finishedTasks == kTasks) gameFinished();
}

void P007_Sandpit::gameFinished() {
    Common::sound.play("Game:sister_thx");
    runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { onGameFinished(); })));
}

// ---- the dialogs ----

YRLayerJson1x* P007_Sandpit::initDialogLayer(const char* file) {
    YRLayerJson1x* content = YRLayerJson1x::create(file);
    // showDialog() takes null as a sign that there is nothing to open.
    if (!content) return nullptr;
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The dialog layouts are drawn in design units over the whole window, so
    // they are not scaled by the device's pixel ratio (that put the board and
    // the bucket off-screen on any frame but the design size).
    content->setPosition(winSize.width / 2, winSize.height / 2);
    return content;
}

void P007_Sandpit::showDialog(int type) {
    // A reference to the member itself, so the dialog created below is stored there and shown
    // again next time, with its content as the child left it.
    eng::RefPtr<QVModalDialog>& dialog = type == 0 ? shoesDialog : puzzleDialog;
    if (dialog) {
        dialog->show(QVModalDialogAnimationZoom);
        Common::sound.play("Common:popup");
        return;
    }
    YRLayerJson1x* content =
        initDialogLayer(type == 0 ? "game/json/P007_shoesDialog.json" : "game/json/P007_debrisDialog.json");
    if (!content) {
        // The touch handler has already hidden the shovel, and no close button will exist to bring
        // it back.
        if (type == 0 && shovel) shovel->setVisible(true);  // nothing to open: the tool stays usable
        return;
    }
    dialog = QVModalDialog::create(content, false);
    if (!dialog) return;
    addChild(dialog.get(), 1100);
    sortAllChildren();
    // The button's callback keeps a plain pointer: a counted one would let the dialog's own button
    // hold the dialog, and neither would be released.
    QVModalDialog* modal = dialog.get();
    if (YRButton* close = content->getSubButton("close")) {
        // Tagged so that the back key and a tap outside close through here too.
        close->setTag(QVModalDialog::kTagCloseButton);
        close->setOnClick([this, modal, type](eng::Node*, YRTouchEvent*) {
            Common::sound.play("Common:close");
            modal->close(-1);
            if (type == 0 && shovel) shovel->setVisible(true);
        });
    }
    // Runs on the first opening only; later ones return above, so the handlers are not attached
    // twice.
    if (type == 0) initShovelDialog(content);
    else initDebrisDialog(content);
    dialog->show(QVModalDialogAnimationZoom);
    Common::sound.play("Common:popup");
}
