/*
 * Runs a repair scene in two stages: the player first scrubs oil off the father with a brush, then
 * treats cuts, splinters, bruises and smudges with four tools. A drag on the brush feeds a hidden
 * canvas for the picture and a grid that decides when the oil is done. A drag on a tool icon
 * creates a separate working picture, and the handler chosen by the icon's tag tests it against
 * the targets. Each finished target lowers a counter, and when all four counters are used up the
 * ending plays. An idle timer, restarted between actions, points a finger at the next job.
 */
#include "Classes/game/P004_CarRepair/P004_CarRepair.h"

#include <cmath>

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "engine/actions/Actions.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/nodes/Sprite.h"
#include "framework/animation/Character.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRPen.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
PLoader s_carRepairLoader(GameNumber::CarRepair, &P004_CarRepair::createScene);

// Each name serves three lookups: the icon sprite, its layer (name + "_layer") and the tag from
// getTagFromToolName. A new tool needs all three, plus a case in handleToolMovement.
const char* const kTools[] = {"needle", "clamp", "padflask", "soap"};
const char* const kUpdateKey = "P004_update";
constexpr int kZOrderWorking = 200;
// This offset and kPaintFromBrush nearly cancel out: a touch at (300, 400) puts the brush at (338,
// 145), and the paint point becomes (300, 415), 15 points above the finger. Changing one without
// the other moves the paint away from the finger.
const eng::Vec2 kBrushFromTouch(38, -255);
const eng::Vec2 kPaintFromBrush(-38, 270);
const eng::Vec2 kBrushSkeletonOffset(-54.5f, 359);
const eng::Vec2 kSplinterGrip(40, 25);
const eng::Vec2 kPlateDrop(100, 100);

// Builds the layout's sprite names: "stab" and 3 give "stab003". The result is cut to fit the
// 64-byte buffer.
std::string threeDigits(const char* prefix, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%03d", prefix, n);
    return buffer;
}

eng::Rect worldRect(eng::Node* node) {
    YRBase* base = YRBase::convertToYRBase(node);
    return base ? base->getContentRectInWorld() : eng::Rect();
}

}  // namespace

// An unknown name gives 0, which handleToolMovement ignores through its default case.
int P004_CarRepair::getTagFromToolName(const std::string& name) {
    if (name == "needle") return kTagNeedle;
    if (name == "clamp") return kTagClamp;
    if (name == "padflask") return kTagPad;
    if (name == "soap") return kTagSoap;
    return 0;
}

// Swaps the character just before a four-character extension: "soap_1.png" becomes "soap_2.png".
// This relies on a single digit before the dot; names shorter than 5 characters come back
// unchanged.
std::string P004_CarRepair::workingPicture(const std::string& iconPicture) {
    std::string working = iconPicture;
    if (working.size() >= 5) working[working.size() - 5] = '2';
    return working;
}

bool P004_CarRepair::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P004.json");
    if (!sceneJson) return true;  // logged by the reader; "back" still leaves
    // The three set-up calls use sceneJson without testing it, so they have to stay behind the
    // check above.
    initAllToolEvents();
    initOilCanvasAndRenderer();
    initOilGrids();
    return true;
}

// ---- set-up ----

void P004_CarRepair::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!sceneJson) return;

    // The layout's sprite is a placeholder that gives the character its position, scale and
    // z-order. It is hidden but must stay in the layout, because handleSoap measures the soap
    // against it and showTip points at it.
    YRSkeletonAnimation* holder = sceneJson->getSubSkeleton("father");
    if (holder && holder->getParent()) {
        holder->setVisible(false);
        father = Character::create("game/skeleton/npc/dad/dad.json", "game/skeleton/npc/dad/dad.atlas", "eyel", "eyer");
        if (father) {
            // Moves the character from the placeholder's position down by half its height and one
            // point more: for a holder 400 high, 201 down and 2 to the left.
            father->setPosition(holder->getPosition() -
                                eng::Vec2(2, holder->getContentSize().height / 2 + 1));
            father->setScale(holder->getScaleX());
            holder->getParent()->addChild(father, holder->getLocalZOrder());
            fatherSkeleton = father->getSkeleton();
            fatherSkeleton->setName("fatherSkeleton");
            YRSkeletonAnimation* self = fatherSkeleton;
            // When the cry of pain started by handleClamp ends, the father goes back to looking
            // unhappy. The test of finished keeps this from replacing the happy animation at the
            // end.
            fatherSkeleton->setCompleteListener([this, self](eng::skel::PlayEntry* entry) {
                if (entry && entry->animation() && entry->animation()->name == "aniPain" && !finished)
                    playCharacterAnimWithRandomDelay(self, "aniUnhappy");
            });
            playCharacterAnimWithRandomDelay(fatherSkeleton, "aniUnhappy");
        }
    }

    YRSprite* brush = sceneJson->getSubSprite("cleaner002");
    YRSprite* bucket = sceneJson->getSubSprite("cleaner003");
    if (brush && brush->getParent()) {
        // The brush the player drags is this hidden sprite, which still takes touches because
        // initAllToolEvents makes it touchable while invisible. What is seen is the skeleton that
        // follows it at a fixed offset, and that appears once the brush is touched.
        brush->setVisible(false);
        brushSkeleton2 = YRSkeletonAnimation::createWithFile("game/skeleton/p004/cleaner/cleaner2.json",
                                                             "game/skeleton/p004/cleaner/cleaner2.atlas");
        if (brushSkeleton2) {
            brushSkeleton2->setName("brush");
            brushSkeleton2->setPosition(brush->getPosition() + kBrushSkeletonOffset);
            brush->getParent()->addChild(brushSkeleton2, brush->getLocalZOrder());
            brushSkeleton2->followNode(brush, kBrushSkeletonOffset, false, false);
            brushSkeleton2->setVisible(false);
        }
    }
    if (bucket && bucket->getParent()) {
        bucket->setVisible(false);
        brushSkeleton1 = YRSkeletonAnimation::createWithFile("game/skeleton/p004/cleaner/cleaner1.json",
                                                             "game/skeleton/p004/cleaner/cleaner1.atlas");
        if (brushSkeleton1) {
            brushSkeleton1->setName("bucket");
            brushSkeleton1->setPosition(bucket->getPosition() - eng::Vec2(0, 70));
            bucket->getParent()->addChild(brushSkeleton1, bucket->getLocalZOrder());
        }
    }

    YRSprite* carHolder = sceneJson->getSubSprite("car");
    if (carHolder && carHolder->getParent()) {
        car = YRSkeletonAnimation::createWithFile("game/skeleton/p004/car/car.json", "game/skeleton/p004/car/car.atlas");
        if (car) {
            car->setName("carSkeleton");
            car->setPosition(carHolder->getPosition());
            car->setScale(carHolder->getScaleX());
            carHolder->getParent()->addChild(car, carHolder->getLocalZOrder());
            carHolder->setUserRef(car);
            carHolder->setVisible(false);
            car->playAnimation("aniIdle", true);
        }
    }
    if (YRSprite* plate = sceneJson->getSubSprite("plate")) {
        // The plate's user tag holds its state: out, coming or in. The position saved next is the
        // one moveOutContainer returns it to, so it must be taken before the plate first moves.
        plate->setUserTag(kPlateOut);
        plate->saveCurrentPosition();
    }
}

void P004_CarRepair::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The timer ticks from here on, but update does nothing until beginTipTiming switches the
    // counting on. onExit removes it by the same key.
    schedule([this](float dt) { update(dt); }, kUpdateKey);
}

void P004_CarRepair::onExit() {
    unschedule(kUpdateKey);
    PBase::onExit();
}

void P004_CarRepair::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    if (YRSprite* brush = sceneJson ? sceneJson->getSubSprite("cleaner002") : nullptr) brush->setEnabled(!oilDone, false);
    beginTipTiming();
    // Has to follow beginTipTiming, which sets the timer to zero and would erase this head start.
    tipTimer = 2.0f;  // the first tip comes 3 s after the story
}

// ---- oil ----

void P004_CarRepair::initOilCanvasAndRenderer() {
    YRSprite* oil = sceneJson->getSubSprite("oil");
    if (!oil || !oil->getParent()) return;
    const eng::Size size = oil->getContentSize();
    // The render target and the canvas are made at least 1 by 1, even if the oil picture reports
    // an empty size.
    const int width = std::max(1, int(size.width)), height = std::max(1, int(size.height));
    oil->setVisible(false);

    oilPicture = eng::Sprite::createWithTexture(oil->getTexture());
    if (oilPicture) {
        // The oil is multiplied by one minus the alpha already in the target, and what was there
        // is dropped. Where the canvas has alpha 1 the result is fully transparent; at 0 the oil
        // is copied whole; at 0.25 three quarters of it remains.
        oilPicture->setBlendFunc(eng::BlendFunc{GL_ONE_MINUS_DST_ALPHA, GL_ZERO});
        oilPicture->setPosition(size.width / 2, size.height / 2);
    }

    oilRender = eng::RenderTarget::create(width, height);
    if (oilRender) {
        oilRender->setIgnoreAnchorPointForPosition(false);
        oilRender->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        oilRender->setContentSize(size);
        // The target is anchored at its centre, so the position makes up for the oil's own anchor.
        // With anchor x 0, width 280 and scale 1 it moves 140 to the right; with a centred anchor
        // nothing is added.
        oilRender->setPosition(oil->getPosition() +
                               eng::Vec2((0.5f - oil->getAnchorPoint().x) * size.width * oil->getScaleX(),
                                         (0.5f - oil->getAnchorPoint().y) * size.height * oil->getScaleY()));
        oilRender->setScaleX(oil->getScaleX());
        oilRender->setScaleY(oil->getScaleY());
        oilRender->setName("oilRender");
        if (eng::Sprite* shown = oilRender->getSprite()) {  // drawn in the middle of the node, the right way up
            shown->setPosition(size.width / 2, size.height / 2);
            shown->setFlippedY(false);
        }
        oil->getParent()->addChild(oilRender, oil->getLocalZOrder());
    }

    oilCanvas = YRCanvas::create(width, height);
    if (oilCanvas) {
        YRPen* pen = YRPen::create("game/p004/bruises_2.png");
        if (pen) {
            pen->setPenColor(eng::Color3B(255, 255, 255));
            pen->setPenSize(1.5f);
            oilCanvas->setPen(pen);
        }
        // The canvas must not react to touches itself: the brush handlers send it strokes at the
        // paint point, which differs from where the finger is.
        oilCanvas->setTouchDrawEnabled(false);
        oilCanvas->setTouchDrawOutside(true);
        oilCanvas->setTouchDrawFlipY(true);
        oilCanvas->setIgnoreAnchorPointForPosition(false);
        oilCanvas->setAnchorPoint(oil->getAnchorPoint());
        oilCanvas->setPosition(oil->getPosition());
        oilCanvas->setScaleX(oil->getScaleX());
        oilCanvas->setScaleY(oil->getScaleY());
        // The canvas is never shown directly. It serves as a mask, which renderOil draws through
        // oilCanvasPicture.
        oilCanvas->setVisible(false);
        oil->getParent()->addChild(oilCanvas, oil->getLocalZOrder());
        // White with alpha 0: nothing is scrubbed yet, so the first renderOil shows the whole oil.
        oilCanvas->clear(1, 1, 1, 0);
        if (oilCanvas->getRender()) {
            oilCanvasPicture = eng::Sprite::createWithTexture(oilCanvas->getRender()->getTexture());
            if (oilCanvasPicture) {
                oilCanvasPicture->setFlippedY(true);
                oilCanvasPicture->setPosition(size.width / 2, size.height / 2);
            }
        }
    }
    // The original oil sprite is hidden by now, so without this first drawing no oil would be seen
    // until the first stroke.
    renderOil();
}

void P004_CarRepair::initOilGrids() { oilGrid.reset(); }

// The oil shows only where the canvas is still clear: the canvas is drawn
// first, then the oil where the target's alpha is 0.
void P004_CarRepair::renderOil() {
    if (!oilRender) return;
    oilRender->setImmediate(true);
    // Each call starts from an empty target and rebuilds the picture from the whole canvas. Drawn
    // over the previous result instead, the blend would meet the alpha of the old oil and not that
    // of the mask alone.
    oilRender->beginWithClear(0, 0, 0, 0);
    eng::Renderer& renderer = *eng::Renderer::getInstance();
    if (oilCanvasPicture) oilCanvasPicture->visit(renderer, eng::Mat4::identity(), eng::kVisitTransformDirty);
    if (oilPicture) oilPicture->visit(renderer, eng::Mat4::identity(), eng::kVisitTransformDirty);
    oilRender->end();
    oilRender->setImmediate(false);
}

eng::Vec2 P004_CarRepair::brushPaintPoint() const {
    YRSprite* brush = sceneJson ? sceneJson->getSubSprite("cleaner002") : nullptr;
    return brush ? brush->getPositionWorld() + kPaintFromBrush : eng::Vec2();
}

void P004_CarRepair::initAllToolEvents() {
    if (YRSprite* brush = sceneJson->getSubSprite("cleaner002")) {
        brush->setInvisibleTouchAble(true);
        brush->saveCurrentPosition();
        brush->noClickMoveEffect();
        brush->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onBrushTouchAble(n, e); });
        brush->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onBrushWillMoveTo(n, e); });
        brush->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onBrushTouchEnded(n, e); });
        brush->setEnabled(false, false);  // until the story is over
    }
    for (const char* name : kTools) initToolEvent(name);
}

// Accepts the drag while oil remains. It starts the scrubbing animation, opens a canvas stroke and
// sets brushPainting, which onBrushTouchEnded uses to close the stroke.
bool P004_CarRepair::onBrushTouchAble(eng::Node* node, YRTouchEvent* event) {
    auto* brush = dynamic_cast<YRSprite*>(node);
    if (!brush || oilDone || !event || !event->touch) return false;
    hideTip();
    for (YRSkeletonAnimation* skeleton : {brushSkeleton1, brushSkeleton2})
        if (skeleton) skeleton->playAnimation("aniCleaner", true);
    if (brushSkeleton2) brushSkeleton2->setVisible(true);
    const eng::Vec2 touch = event->touch->getLocation();
    brush->stopAllActions();
    brush->runAction(eng::MoveTo::create(0.25f, brush->getParent()->convertToNodeSpace(touch + kBrushFromTouch)));
    // The slide to the finger takes a quarter of a second and has just been started, so this is
    // the paint point at the brush's old place. The first move draws its line from here.
    lastBrushPoint = brushPaintPoint();
    if (oilCanvas) {
        eng::Touch stroke(0, lastBrushPoint);  // the scene feeds the canvas, not the finger
        oilCanvas->doTouchBegan(&stroke);
    }
    brushPainting = true;
    Common::sound.play("P004:cleaner");
    return true;
}

bool P004_CarRepair::onBrushWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* brush = dynamic_cast<YRSprite*>(node);
    if (!brush || oilDone || !event || !event->touch) return false;
    // Ends the slide begun on touch, which would otherwise keep pulling the brush away from the
    // position set below.
    brush->stopAllActions();
    const eng::Vec2 touch = event->touch->getLocation();
    eng::Vec2 wanted = touch + kBrushFromTouch;
    bool accepted = true;
    // Above the limit the brush still follows the finger sideways, but its height stays at
    // kBrushTopY and the event's position is left as it was.
    if (wanted.y > kBrushTopY) {  // the brush stays on the father, not over his head
        wanted = eng::Vec2(touch.x + kBrushFromTouch.x, kBrushTopY);
        accepted = false;
    }
    brush->setPosition(brush->getParent()->convertToNodeSpace(wanted));
    paintOilTo(brushPaintPoint());
    // paintOilTo may have cleaned the last needed cell and run onOilCleaned, which sends the brush
    // home. The touch is ended here so that the finger no longer drags it.
    if (oilDone) {
        brush->endThisTouch(event->touch);
        return false;
    }
    if (accepted) event->position = brush->getPosition();
    return false;  // placed here already
}

// Advances picture and progress together: the canvas gets the stroke and the oil is redrawn, while
// the grid counts cells on its own. The oil counts as done by the grid alone; the pixels are not
// read.
void P004_CarRepair::paintOilTo(eng::Vec2 paintPoint) {
    if (oilCanvas) {
        eng::Touch stroke(0, paintPoint);
        oilCanvas->doTouchMoved(&stroke);
    }
    renderOil();
    YRSprite* oil = sceneJson->getSubSprite("oil");
    // The path is sampled in world points, and each sample is converted to the oil's own space, so
    // the cells still match the picture when the layout is scaled.
    oilGrid.cleanAlong(lastBrushPoint, paintPoint,
                       [oil](eng::Vec2 world) { return oil ? oil->convertToNodeSpace(world) : world; });
    // Updated after the grid has used it, because it is the start of the segment just painted and
    // becomes the start of the next one.
    lastBrushPoint = paintPoint;
    if (oilGrid.isDone() && !oilDone) onOilCleaned();
}

void P004_CarRepair::onOilCleaned() {
    // Set before anything else, since the brush handlers and paintOilTo test it to keep this
    // ending from running twice.
    oilDone = true;
    brushPainting = false;
    if (oilRender) {
        oilRender->runAction(eng::Sequence::create(eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));
        // The node stays in the scene to fade out and removes itself. Clearing the pointer now
        // makes renderOil return early, so the fading picture is not redrawn.
        oilRender = nullptr;
    }
    if (oilCanvas) {
        oilCanvas->removeFromParentAndCleanup(true);
        oilCanvas = nullptr;
    }
    Common::sound.stop("P004:cleaner");
    Common::sound.play("General:step");
    if (YRSprite* brush = sceneJson->getSubSprite("cleaner002")) {
        brush->setMoveAble(false);
        brush->setEnabled(false, false);
        brush->stopAllActions();
        brush->restoreSavedPosition(0.5f);
    }
    for (YRSkeletonAnimation* skeleton : {brushSkeleton1, brushSkeleton2})
        if (skeleton) {
            skeleton->stopAllAnimation();
            skeleton->getSkeleton().setToSetupPose();
        }
    if (brushSkeleton2) brushSkeleton2->setVisible(false);
    if (YRLayer* cleaners = sceneJson->getSubLayer("cleaner_layer"))
        cleaners->runAction(eng::MoveBy::create(0.5f, eng::Vec2(450, 0)));
    // The tools slide in after 0.75 seconds, when the brush and its layer have finished their
    // half-second moves. The tip timer starts at 1.25 seconds, just as the tools arrive.
    runAction(eng::Sequence::create({
        eng::DelayTime::create(0.75f),
        eng::CallFunc::create([this] {
            Common::sound.play("General:sfx_01");
            for (const char* name : kTools) moveInTool(name);
        }),
        eng::DelayTime::create(0.5f),
        eng::CallFunc::create([this] { beginTipTiming(); }),
    }));
}

void P004_CarRepair::onBrushTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* brush = dynamic_cast<YRSprite*>(node);
    if (!brush) return;
    // A stroke is closed only if one is open: onOilCleaned clears both the flag and the canvas,
    // and the touch can still end after that.
    if (oilCanvas && brushPainting) {
        eng::Touch stroke(0, lastBrushPoint);
        oilCanvas->doTouchEnded(&stroke);
    }
    brushPainting = false;
    if (oilDone) return;  // already on its way home
    Common::sound.stop("P004:cleaner");
    brush->stopAllActions();
    // Disabled for the flight home, so the brush cannot be caught halfway; the callback enables it
    // again if oil is left.
    brush->setEnabled(false, false);
    // The callback runs half a second later, so it holds the sprite weakly and checks that it
    // still exists.
    eng::WeakRef<YRSprite> weak(brush);
    brush->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.5f, brush->getSavedPosition()), eng::CallFunc::create([this, weak] {
            for (YRSkeletonAnimation* skeleton : {brushSkeleton1, brushSkeleton2})
                if (skeleton) {
                    skeleton->stopAllAnimation();
                    skeleton->getSkeleton().setToSetupPose();
                }
            if (brushSkeleton2) brushSkeleton2->setVisible(false);
            if (YRSprite* still = weak.get()) still->setEnabled(!oilDone, false);
            beginTipTiming();
        })));
}

// ---- tools ----

YRSprite* P004_CarRepair::icon(const char* name) const { return sceneJson ? sceneJson->getSubSprite(name) : nullptr; }

YRSprite* P004_CarRepair::numbered(const char* prefix, int n) const {
    return sceneJson ? sceneJson->getSubSprite(threeDigits(prefix, n)) : nullptr;
}

// Gives the world position of the node's own position, which is expressed in its parent's space. A
// node without a parent gives (0, 0), so this must be asked before a node is detached.
eng::Vec2 P004_CarRepair::worldOf(eng::Node* node) const {
    return node && node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : eng::Vec2();
}

eng::Vec2 P004_CarRepair::toScene(eng::Vec2 world) const { return convertToNodeSpace(world); }

void P004_CarRepair::initToolEvent(const char* name) {
    YRSprite* tool = icon(name);
    if (!tool) return;
    tool->noClickMoveEffect();
    // createWorkingTool hides the clamp and soap icons in the middle of a drag. The icon is still
    // what receives the touch, so it has to stay touchable while invisible.
    tool->setInvisibleTouchAble(true);
    tool->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onToolTouchAble(n, e); });
    tool->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onToolWillMoveTo(n, e); });
    tool->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onToolTouchEnded(n, e); });
    tool->saveCurrentPosition();
    tool->setTag(getTagFromToolName(name));
    tool->setEnabled(false, false);  // until it slides in
}

// Switching on leaves starred tools disabled and ignores except; switching off spares except, the
// icon now being dragged, so only one tool is used at a time.
void P004_CarRepair::controlTool(bool enable, eng::Node* except) {
    for (const char* name : kTools) {
        YRSprite* tool = icon(name);
        if (!tool) continue;
        if (enable) {
            if (tool->getUserString() != "star") tool->setEnabled(true, false);
        } else if (tool != except) {
            tool->setEnabled(false, false);
        }
    }
}

void P004_CarRepair::moveInTool(const char* name) {
    YRLayer* layer = sceneJson->getSubLayer(std::string(name) + "_layer");
    YRSprite* tool = icon(name);
    if (!layer) return;
    const bool fromLeft = std::string(name) == "needle" || std::string(name) == "clamp";
    eng::WeakRef<YRSprite> weak(tool);
    // The whole layer moves, not just the icon: needle and clamp come 390 to the right, the other
    // two 450 to the left. The icon becomes usable on arrival, unless it has its star.
    layer->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(fromLeft ? 390.0f : -450.0f, 0)),
                                           eng::CallFunc::create([weak] {
                                               if (YRSprite* t = weak.get()) {
                                                   t->saveCurrentPosition();
                                                   if (t->getUserString() != "star") t->setEnabled(true, false);
                                               }
                                           })));
}

bool P004_CarRepair::onToolTouchAble(eng::Node* node, YRTouchEvent*) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    // A tool is refused while another working picture is still out, since workingTool, foam and
    // heldSplinter each have room for one tool's work.
    if (!tool || !tool->isEnabled() || finished || workingTool) return false;
    hideTip();
    tool->saveCurrentPosition();
    controlTool(false, tool);
    toolTouchActive = true;
    return true;
}

// Called once the drag is long enough, so a mere tap creates nothing. The picture starts at the
// icon and slides to the finger in a tenth of a second. If it cannot be created, workingTool stays
// null and the next move tries again.
void P004_CarRepair::createWorkingTool(YRSprite* tool, eng::Vec2 touchWorld) {
    workingTool = YRSprite::create(workingPicture(tool->getSpriteFileName()).c_str(), true);
    if (!workingTool) return;
    workingTool->setName(std::string(tool->getName()) + "2");
    workingTool->noClickMoveEffect();
    workingTool->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    workingTool->setPosition(toScene(worldOf(tool)));
    if (tool->getTag() == kTagNeedle) workingTool->setRotation(90);
    addChild(workingTool.get(), kZOrderWorking);
    workingTool->runAction(eng::MoveTo::create(0.1f, toScene(touchWorld)));
    if (tool->getTag() == kTagClamp || tool->getTag() == kTagSoap) tool->setVisible(false);
    Common::sound.play("General:sfx_03");
}

bool P004_CarRepair::onToolWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    if (!tool || !event || !event->touch || finished) return false;
    const eng::Vec2 touch = event->touch->getLocation();
    if (!workingTool) {
        if (event->dragDistance.length() > kDragStartDistance && !zoomedOnCut) createWorkingTool(tool, touch);
        return false;
    }
    if (workingTool->getParent() != this) return false;  // the needle is at work on a cut
    // The user string "mov" marks a clamp that is moving by itself to a splinter or the plate.
    // Until the callback clears it, the finger must not reposition it.
    if (workingTool->getUserString() != "mov") {
        workingTool->stopAllActions();
        workingTool->setPosition(toScene(touch));
    }
    handleToolMovement(tool, event);
    return false;  // the icon stays; its working picture moves
}

void P004_CarRepair::handleToolMovement(YRSprite* tool, YRTouchEvent* event) {
    switch (tool->getTag()) {
        case kTagNeedle: handleNeedle(tool, event); break;
        case kTagClamp: handleClamp(tool); break;
        case kTagPad: handlePad(tool, event); break;
        case kTagSoap: handleSoap(tool, event); break;
        default: break;
    }
}

// Decides what happens to the working picture when the finger lifts: nothing to return, a needle
// left at its cut, a clamp whose own move will settle it, or the usual flight home.
void P004_CarRepair::onToolTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* tool = dynamic_cast<YRSprite*>(node);
    toolTouchActive = false;
    if (!tool) return;
    if (!workingTool) {  // only touched, or its work is done
        if (!zoomedOnCut) {
            controlTool(true, nullptr);
            if (!finished) beginTipTiming();
        }
        return;
    }
    // The needle found a cut: it is at work there while the layout zooms in,
    // and must not fly home with the layout left at 4 times.
    if (zoomedOnCut || workingTool->getParent() != this) return;
    if (tool->getTag() == kTagClamp) {
        if (workingTool->getUserString() == "mov") return;  // settled when the move ends
        // The holding picture clamp_3 is swapped back before the flight, because moveBackToolItem
        // returns the splinter to the father.
        if (heldSplinter > 0) workingTool->loadSpriteTexture("game/p004/clamp_2.png", false, true);
    }
    Common::sound.stop("P004:wipe");
    Common::sound.stop("P004:clean");
    moveBackToolItem(tool);
}

// The splinter was hidden when gripped, so it is made transparent before being shown and then
// fades in. splintersLeft needs no change, as it is lowered only when a splinter reaches the
// plate.
void P004_CarRepair::putHeldSplinterBack() {
    if (heldSplinter <= 0) return;
    if (YRSprite* splinter = numbered("stab", heldSplinter)) {
        splinter->setOpacity(0);
        splinter->setVisible(true);
        splinter->runAction(eng::FadeIn::create(0.25f));
    }
    heldSplinter = 0;
}

void P004_CarRepair::moveBackToolItem(YRSprite* tool) {
    if (YRSprite* plate = sceneJson->getSubSprite("plate")) {
        plate->stopAllActions();
        // moveOutContainer acts only on a plate tagged kPlateIn. Stopping the plate and forcing
        // the tag sends it home even from halfway; its callback then sets the tag to kPlateOut.
        plate->setUserTag(kPlateIn);
        moveOutContainer();
    }
    if (foam) {
        foam->removeFromParentAndCleanup(true);
        foam = nullptr;
    }
    putHeldSplinterBack();  // a tool that goes home holds nothing
    // The local reference keeps the picture alive after the member is cleared. From here on the
    // scene has no working tool, but the other icons stay disabled until arrived switches them on.
    eng::RefPtr<YRSprite> working = workingTool;
    workingTool = nullptr;
    eng::WeakRef<YRSprite> weakTool(tool);
    auto arrived = [this, weakTool] {
        controlTool(true, nullptr);
        if (!finished) beginTipTiming();
        if (YRSprite* t = weakTool.get()) {
            t->setVisible(true);
            t->setMoveAble(true);
        }
    };
    if (!working) {
        arrived();
        return;
    }
    working->stopAllActions();
    working->setUserString("");
    // The removal comes last in the sequence, after the callback has restored the icon.
    working->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, toScene(worldOf(tool))),
                                             eng::CallFunc::create(arrived), eng::RemoveSelf::create()));
}

// A tool whose targets are all done: home, hidden, starred.
void P004_CarRepair::finishWorkingTool(YRSprite* tool) {
    tool->setMoveAble(false);
    // Takes the picture over from the member before the flight, so handlers that test workingTool
    // see at once that this tool's work is over.
    eng::RefPtr<YRSprite> working = workingTool;
    workingTool = nullptr;
    if (foam) {
        foam->removeFromParentAndCleanup(true);
        foam = nullptr;
    }
    eng::WeakRef<YRSprite> weakTool(tool);
    auto done = [this, weakTool] {
        if (YRSprite* t = weakTool.get()) {
            t->setVisible(true);
            // The star must be set before controlTool(true) below, which enables every icon
            // without one.
            t->setUserString("star");
            addStarOnFinishedTool(t);
        }
        controlTool(true, nullptr);
        // The tip timer restarts only if something is left to do; otherwise the ending has just
        // begun.
        if (!checkGameProgress()) beginTipTiming();
    };
    if (!working) {
        done();
        return;
    }
    working->stopAllActions();
    working->runAction(eng::Sequence::create({eng::MoveTo::create(0.5f, toScene(worldOf(tool))), eng::Hide::create(),
                                              eng::CallFunc::create(done), eng::RemoveSelf::create()}));
}

void P004_CarRepair::moveInContainer() {
    YRSprite* plate = sceneJson->getSubSprite("plate");
    // Only a plate that is fully out may start. The kPlateComing tag blocks a second start, which
    // would carry the plate another 575 points too far, and also blocks a drop before it has
    // arrived.
    if (!plate || int(plate->getUserTag()) != kPlateOut) return;
    plate->setUserTag(kPlateComing);
    eng::WeakRef<YRSprite> weak(plate);
    plate->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(575, 0)), eng::CallFunc::create([weak] {
                                               if (YRSprite* p = weak.get()) p->setUserTag(kPlateIn);
                                           })));
}

void P004_CarRepair::moveOutContainer() {
    YRSprite* plate = sceneJson->getSubSprite("plate");
    if (!plate || int(plate->getUserTag()) != kPlateIn) return;
    eng::WeakRef<YRSprite> weak(plate);
    // Moves to the saved position and not by a distance, so the plate ends at home even if it was
    // stopped on its way in.
    plate->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, plate->getSavedPosition()),
                                           eng::CallFunc::create([weak] {
                                               if (YRSprite* p = weak.get()) p->setUserTag(kPlateOut);
                                           })));
}

// ---- needle: cuts ----

void P004_CarRepair::handleNeedle(YRSprite* tool, YRTouchEvent* event) {
    // Takes the first visible, unstitched cut that the needle picture overlaps and zooms in on it.
    // The flag is set at once, so later moves cannot choose a second cut.
    if (zoomedOnCut) return;
    const eng::Rect needleRect = workingTool->getContentRectInWorld();
    for (int n = 1; n <= kCuts; ++n) {
        YRSprite* cut = numbered("crevasse", n);
        if (!cut || !cut->isVisible() || cut->getTag() == kTagStitched) continue;
        if (!needleRect.intersectsRect(cut->getContentRectInWorld())) continue;
        stitchingCut = cut;
        zoomedOnCut = true;
        tool->setEnabled(false, false);
        tool->setMoveAble(false);
        // Ends the drag of the icon. From here on the player drags the needle picture itself,
        // which addHintOnCrevasse gives its own handlers.
        tool->endThisTouch(event->touch);
        // Saved before the zoom starts, since onCutStitched returns the layout to exactly these
        // values.
        sceneJson->saveCurrentPosition();
        sceneJson->saveCurrentScale();
        const eng::Vec2 layoutWorld = worldOf(sceneJson);
        // Zooming pushes the cut away from the layout's position, and this shift cancels it. For a
        // layout at scale 1, a cut 50 to the right ends up 200 to the right at 4 times, so the
        // layout moves 200 to the left and the cut lands where the layout's position was.
        const eng::Vec2 by = (layoutWorld - worldOf(cut)) * kZoom;
        eng::RefPtr<YRSprite> keepCut(cut);
        sceneJson->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::ScaleTo::create(0.5f, kZoom), eng::MoveBy::create(0.5f, by)),
            eng::CallFunc::create([this, keepCut] { addHintOnCrevasse(keepCut.get()); })));
        return;
    }
}

// Lays a layer over the cut with the same size, scale, rotation and position, so marks and
// stitches use the cut's own coordinates. It is a separate layer because makeStitch shrinks the
// cut, and the marks must not shrink with it.
void P004_CarRepair::addHintOnCrevasse(YRSprite* cut) {
    if (!cut || !cut->getParent() || !workingTool) return;
    YRLayer* marks = YRLayer::create();
    if (!marks) return;
    const eng::Size size = cut->getContentSize();
    marks->setName("stitchMarks");
    marks->setContentSize(size);
    marks->setIgnoreAnchorPointForPosition(false);
    marks->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    marks->setScaleX(cut->getScaleX());
    marks->setScaleY(cut->getScaleY());
    marks->setRotation(cut->getRotation());
    marks->setPosition(cut->getPosition());
    marks->setTouchSwallowsTouches(false);
    cut->getParent()->addChild(marks, cut->getLocalZOrder() + 1);
    // onCutStitched finds the marks through this reference when it is time to fade them out.
    cut->setUserRef(marks);
    for (int i = 0; i < kStitches; ++i) {
        YRSprite* mark = YRSprite::create("game/p004/tip.png", true);
        if (!mark) continue;
        mark->setName("mark" + std::to_string(i));
        // Marks sit at 10%, 30%, 50% of the width and so on; on a cut 200 wide that is 20, 60,
        // 100. Every second one is turned upside down.
        mark->setPosition((0.1f + 0.2f * i) * size.width, size.height / 2);
        mark->setScale(0.3f);
        if (i % 2 == 1) mark->setRotation(180);
        mark->setTag(i);
        mark->setVisible(false);
        marks->addChild(mark, 10);
    }
    eng::RefPtr<YRSprite> needle = workingTool;
    // Read before the needle is detached, because worldOf gives (0, 0) for a node without a
    // parent. The new parent also tells onToolWillMoveTo and onToolTouchEnded to leave the needle
    // alone.
    const eng::Vec2 world = worldOf(needle.get());
    needle->removeFromParentAndCleanup(false);
    needle->setPosition(marks->convertToNodeSpace(world));
    needle->setScale(0.6f);
    marks->addChild(needle.get(), 20);
    needle->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onNeedleWillMoveTo(n, e); });
    needle->setOnTouchEnded([](eng::Node*, YRTouchEvent*) {});
    moveNeedleToHint(needle.get(), 0);
}

// Sends the needle to the start of stitch k and makes that mark blink. Odd stitches start 60 above
// the mark, even ones 60 below, each with its own angle. The number is kept in the needle's user
// tag for onNeedleWillMoveTo.
void P004_CarRepair::moveNeedleToHint(YRSprite* needle, int k) {
    auto* marks = needle ? needle->getParent() : nullptr;
    eng::Node* mark = marks ? marks->getChildByTag(k) : nullptr;
    if (!mark) return;
    needle->setEnabled(false, false);
    needle->setUserTag(float(k));
    const bool odd = k % 2 == 1;
    const eng::Vec2 to = mark->getPosition() + eng::Vec2(0, odd ? 60.0f : -60.0f);
    eng::WeakRef<YRSprite> weak(needle);
    needle->stopAllActions();
    needle->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.5f, to), eng::RotateTo::create(0.5f, odd ? -45.0f : 135.0f)),
        eng::CallFunc::create([weak] {
            if (YRSprite* n = weak.get()) {
                // Saved on arrival: this is where the needle returns when the player strays from
                // the stitch.
                n->saveCurrentPosition();
                n->setEnabled(true, false);
                n->setMoveAble(true);
            }
        })));
    mark->setVisible(true);
    auto* blink = eng::RepeatForever::create(eng::Sequence::create(
        {eng::Show::create(), eng::DelayTime::create(0.5f), eng::Hide::create(), eng::DelayTime::create(0.5f)}));
    // The tag lets makeStitch stop the blinking without touching other actions.
    blink->setTag(kTagMarkBlink);
    mark->runAction(blink);
}

bool P004_CarRepair::onNeedleWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* needle = dynamic_cast<YRSprite*>(node);
    eng::Node* marks = needle ? needle->getParent() : nullptr;
    if (!needle || !marks || !event) return false;
    const int k = int(needle->getUserTag());
    eng::Node* mark = marks->getChildByTag(k);
    if (!mark) return false;
    const eng::Vec2 at = event->position;
    // Only the sideways distance counts as straying. The needle is disabled while it flies back,
    // so the new attempt starts from the saved place.
    if (std::fabs(at.x - mark->getPositionX()) > kNeedleStray) {  // off the stitch: start it again
        needle->endThisTouch(event->touch);
        needle->setEnabled(false, false);
        eng::WeakRef<YRSprite> weak(needle);
        needle->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, needle->getSavedPosition()),
                                                eng::CallFunc::create([weak] {
                                                    if (YRSprite* n = weak.get()) n->setEnabled(true, false);
                                                })));
        return false;
    }
    const eng::Rect box = mark->getBoundingBox();
    const float reach = (k % 2 == 1 ? box.size.width : box.size.height) / 2;
    if (at.y < mark->getPositionY() + reach) {
        needle->setPosition(at);
        needle->endThisTouch(event->touch);
        makeStitch(needle, k);
        return false;
    }
    // Accepts the move, so the framework places the needle; the icon handlers answer false because
    // they position things themselves.
    return true;
}

void P004_CarRepair::makeStitch(YRSprite* needle, int k) {
    eng::Node* marks = needle->getParent();
    eng::Node* mark = marks->getChildByTag(k);
    // The blinking has to stop first, as its next Show would bring the mark back after the fade.
    mark->stopActionByTag(kTagMarkBlink);
    mark->setVisible(true);
    mark->runAction(eng::Sequence::create(eng::FadeOut::create(0.25f), eng::Hide::create()));
    mark->setTag(-1);  // its number is free for nothing else; the stitch takes its place
    if (YRSprite* stitch = YRSprite::create("game/p004/needle_3.png", true)) {
        stitch->setName("stitch" + std::to_string(k));
        stitch->setPosition(mark->getPosition());
        stitch->setScale(0.8f * 0.3f);
        stitch->setRotation(mark->getRotation());
        marks->addChild(stitch, 10);
    }
    Common::sound.play("P004:sew");
    if (k < kStitches - 1) {
        // The cut closes a little with each stitch but the last, and the factors multiply: from
        // scale 1 to 0.85, then to 0.7225.
        if (stitchingCut) stitchingCut->setScale(stitchingCut->getScaleX() * 0.85f, stitchingCut->getScaleY() * 0.85f);
        moveNeedleToHint(needle, k + 1);
        return;
    }
    onCutStitched(needle);
}

void P004_CarRepair::onCutStitched(YRSprite* needle) {
    // The local reference keeps the cut alive while the member is cleared for the next one.
    eng::RefPtr<YRSprite> cut = stitchingCut;
    stitchingCut = nullptr;
    needle->setEnabled(false, false);
    needle->setMoveAble(false);
    if (cut) {
        playParticle("particles/magic.plist", cut->getParent(), worldOf(cut.get()), kZOrderParticle);
        Common::sound.play("General:finish01");
        // The needle is a child of this layer. The layer goes after 0.3 + 0.25 = 0.55 seconds,
        // just later than the needle's own half-second fade.
        if (eng::Node* marks = static_cast<eng::Node*>(cut->getUserRef()))
            marks->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::FadeOut::create(0.25f),
                                                   eng::RemoveSelf::create()));
        cut->setUserRef(nullptr);
        // The cut stays visible for another quarter of a second; the tag makes handleNeedle and
        // nextTipTool pass over it at once.
        cut->setTag(kTagStitched);
        cut->runAction(eng::Sequence::create(eng::FadeOut::create(0.25f), eng::Hide::create()));
    }
    needle->runAction(eng::Sequence::create(eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));
    workingTool = nullptr;
    --cutsLeft;
    // zoomedOnCut stays set until the layout is back at its saved scale and place, so no new
    // working picture can be created during the move.
    sceneJson->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.5f, sceneJson->getSavedScale()),
                           eng::MoveTo::create(0.5f, sceneJson->getSavedPosition())),
        eng::CallFunc::create([this] {
            zoomedOnCut = false;
            YRSprite* tool = icon("needle");
            if (tool) tool->setMoveAble(true);
            if (cutsLeft <= 0 && tool) {
                tool->setUserString("star");
                addStarOnFinishedTool(tool);
                controlTool(true, nullptr);
                if (!checkGameProgress()) beginTipTiming();
                return;
            }
            controlTool(true, nullptr);
            beginTipTiming();
        })));
}

// ---- clamp: splinters ----

void P004_CarRepair::handleClamp(YRSprite* tool) {
    // Works in two phases chosen by heldSplinter: at 0 it looks for a splinter to grip, otherwise
    // for the plate to drop it on. Both end in a short move marked "mov", during which nothing is
    // tested.
    if (workingTool->getUserString() == "mov") return;
    const eng::Rect rect = workingTool->getContentRectInWorld();
    if (heldSplinter == 0) {
        // Only the lower left corner of the picture grips: for a clamp 200 by 300 that is an area
        // 80 wide and 90 high.
        const eng::Rect jaw(rect.getMinX(), rect.getMinY(), rect.size.width * 0.4f, rect.size.height * 0.3f);
        for (int n = 1; n <= kSplinters; ++n) {
            YRSprite* splinter = numbered("stab", n);
            if (!splinter || !splinter->isVisible() || !jaw.intersectsRect(splinter->getContentRectInWorld())) continue;
            tool->setMoveAble(false);
            workingTool->setUserString("mov");
            // Moves the clamp's centre to a point 40 right of and 25 above the splinter, so the
            // picture looks closed on it.
            const eng::Vec2 by = worldOf(splinter) + kSplinterGrip - worldOf(workingTool.get());
            eng::WeakRef<YRSprite> weakTool(tool);
            workingTool->runAction(eng::Sequence::create(
                eng::MoveBy::create(0.25f, by), eng::CallFunc::create([this, weakTool, n] {
                    YRSprite* t = weakTool.get();
                    if (!t || !workingTool) return;
                    workingTool->setUserString("");
                    t->setMoveAble(true);
                    if (!toolTouchActive) {  // let go on the way: nothing is held, it goes home
                        moveBackToolItem(t);
                        return;
                    }
                    // Set on arrival and not when the move starts, so a clamp released on the way
                    // has nothing to put back.
                    heldSplinter = n;
                    Common::sound.play("General:pickup");
                    // Hidden, not removed: putHeldSplinterBack may need it again, and an invisible
                    // splinter is skipped by the search above and by the tip.
                    if (YRSprite* s = numbered("stab", n)) s->setVisible(false);
                    workingTool->loadSpriteTexture("game/p004/clamp_3.png", false, true);
                    moveInContainer();
                    Common::sound.play("P004:father_cry");
                    if (fatherSkeleton) {
                        fatherSkeleton->stopAllActions();
                        fatherSkeleton->playAnimation("aniPain", false);
                    }
                })));
            return;
        }
        return;
    }
    YRSprite* plate = sceneJson->getSubSprite("plate");
    if (!plate) return;
    // A second call for the plate. If a splinter was gripped while the plate was still leaving,
    // the first call did nothing; once the plate is home, this one brings it back.
    if (splintersLeft > 0 && int(plate->getUserTag()) == kPlateOut) moveInContainer();
    if (int(plate->getUserTag()) != kPlateIn || !rect.intersectsRect(plate->getContentRectInWorld())) return;
    tool->setMoveAble(false);
    workingTool->setUserString("mov");
    const eng::Vec2 by = worldOf(plate) + kPlateDrop - worldOf(workingTool.get());
    eng::WeakRef<YRSprite> weakTool(tool);
    workingTool->runAction(eng::Sequence::create(
        eng::MoveBy::create(0.25f, by), eng::CallFunc::create([this, weakTool] {
            YRSprite* t = weakTool.get();
            YRSprite* plateNow = sceneJson->getSubSprite("plate");
            if (!t || !workingTool) return;
            workingTool->setUserString("");
            t->setMoveAble(true);
            workingTool->loadSpriteTexture("game/p004/clamp_2.png", false, true);
            heldSplinter = 0;
            if (plateNow) {
                // One picture on the plate serves all splinters. Its pending hide is stopped
                // first, or an earlier one could cut the new half second short.
                auto* onPlate = dynamic_cast<YRSprite*>(plateNow->getChildByTag(kTagPlatePicture));
                if (!onPlate) {
                    onPlate = YRSprite::create("game/p004/stab_2.png", true);
                    if (onPlate) {
                        onPlate->setTag(kTagPlatePicture);
                        onPlate->setPosition(plateNow->getContentSize().width / 2, plateNow->getContentSize().height / 2);
                        plateNow->addChild(onPlate, 100);
                    }
                }
                if (onPlate) {
                    onPlate->stopAllActions();
                    onPlate->setVisible(true);
                    onPlate->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::Hide::create()));
                }
            }
            // The count drops here alone, once the splinter is on the plate, so one that is put
            // back on the father still counts.
            --splintersLeft;
            Common::sound.play("Game:tray");
            moveOutContainer();
            if (splintersLeft <= 0) {
                finishWorkingTool(t);
                return;
            }
            // If the finger lifted during the move, onToolTouchEnded left the clamp to this
            // callback, so the flight home starts here.
            if (!toolTouchActive) moveBackToolItem(t);
        })));
}

// ---- pad and soap: bruises and smudges ----

void P004_CarRepair::handlePad(YRSprite* tool, YRTouchEvent* event) {
    const eng::Rect rect = workingTool->getContentRectInWorld();
    for (int n = 1; n <= kBruises; ++n) {
        YRSprite* bruise = numbered("bruise", n);
        if (!bruise || bruise->getOpacity() == 0 || !rect.intersectsRect(bruise->getContentRectInWorld())) continue;
        Common::sound.play("P004:wipe");
        // Each move over a bruise takes 4 plus a random amount off its opacity. Below 32 it counts
        // as healed: 40 less 6 is 34 and stays, the next 6 gives 28 and it is cleared.
        const int left = int(bruise->getOpacity()) - (4 + YRUtils::randomInt(5));
        if (left >= 32) {
            bruise->setOpacity(uint8_t(left));
            continue;
        }
        playParticle("particles/magic.plist", bruise->getParent(), worldOf(bruise), kZOrderParticle);
        Common::sound.play("General:finish01");
        // Opacity 0 is also the "done" mark tested at the top of the loop, which keeps a bruise
        // from being counted twice.
        bruise->setOpacity(0);
        --bruisesLeft;
    }
    if (bruisesLeft > 0) return;
    Common::sound.stop("P004:wipe");
    tool->endThisTouch(event->touch);
    finishWorkingTool(tool);
}

void P004_CarRepair::handleSoap(YRSprite* tool, YRTouchEvent* event) {
    const eng::Rect rect = workingTool->getContentRectInWorld();
    YRSkeletonAnimation* fatherHolder = sceneJson->getSubSkeleton("father");
    // Measured against the hidden placeholder from the layout, not the animated character.
    const bool onFather = fatherHolder && rect.intersectsRect(fatherHolder->getContentRectInWorld());
    if (onFather) {
        Common::sound.play("P004:clean");
        // The foam is made once per working soap and then shown or hidden. As a child of the soap
        // it follows it; moveBackToolItem and finishWorkingTool clear the pointer together with
        // the tool.
        if (!foam) {
            YRLayer* layer = YRLayer::create();
            if (layer) {
                layer->setName("foam");
                layer->setTouchSwallowsTouches(false);
                for (eng::Vec2 at : {eng::Vec2(35, 15), eng::Vec2(35, 45), eng::Vec2(75, 15), eng::Vec2(75, 45)})
                    playParticle("particles/ShuaYa.plist", layer, at, 0);
                workingTool->addChild(layer, -10);
                foam = layer;
            }
        }
    }
    if (foam) foam->setVisible(onFather);
    for (int n = 1; n <= kSmudges; ++n) {
        YRSprite* smudge = numbered("besmirch", n);
        // Stricter than the pad: the smudge's position itself must lie inside the soap picture, so
        // touching its edge is not enough.
        if (!smudge || smudge->getOpacity() == 0 || !rect.containsPoint(worldOf(smudge))) continue;
        const int left = int(smudge->getOpacity()) - (4 + YRUtils::randomInt(4));
        if (left >= 32) {
            smudge->setOpacity(uint8_t(left));
            continue;
        }
        playParticle("particles/magic.plist", smudge->getParent(), worldOf(smudge), kZOrderParticle);
        Common::sound.play("General:finish01");
        smudge->setOpacity(0);
        --smudgesLeft;
    }
    if (smudgesLeft > 0) return;
    Common::sound.stop("P004:clean");
    tool->endThisTouch(event->touch);
    finishWorkingTool(tool);
}

// ---- the end ----

bool P004_CarRepair::checkGameProgress() {
    // The oil needs no test here, because the tools slide in only after it is done. A false answer
    // tells the callers to restart the tip timer.
    if (finished || cutsLeft > 0 || splintersLeft > 0 || bruisesLeft > 0 || smudgesLeft > 0) return false;
    onGameFinished();
    return true;
}

void P004_CarRepair::onGameFinished() {
    if (finished) return;
    // Set before the ending plays: it refuses new tool touches, silences further tips and keeps
    // the father from returning to his unhappy animation.
    finished = true;
    hideTip();
    Common::sound.stop("P004:P004_tip");
    Common::sound.play("Game:father_thx");
    if (fatherSkeleton) {
        fatherSkeleton->stopAllActions();
        fatherSkeleton->playAnimation("aniHappy", false);
    }
    if (father)
        father->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeOut::create(0.5f), eng::Hide::create()));
    // Timed to the father's fade: he is gone after 1.0 + 0.5 seconds, the car drives off at 1.5,
    // and the base class finishes the game at 3.0.
    runAction(eng::Sequence::create({
        eng::DelayTime::create(1.5f),
        eng::CallFunc::create([this] {
            if (car) car->playAnimation("aniMove", false);
            Common::sound.play("P004:car_run");
        }),
        eng::DelayTime::create(1.5f),
        eng::CallFunc::create([this] { PBase::onGameFinished(); }),
    }));
}

// ---- idle tip ----

void P004_CarRepair::beginTipTiming() {
    // Each call restarts the wait from zero, and showTip switches the counting off, so one call
    // leads to at most one tip.
    tipTimer = 0;
    tipTimerRunning = true;
}

void P004_CarRepair::update(float dt) {
    if (!tipTimerRunning) return;
    tipTimer += dt;
    if (tipTimer >= kTipSeconds) showTip();
}

YRSprite* P004_CarRepair::nextTipTool(eng::Node** target) const {
    *target = nullptr;
    // Gives the lowest-numbered sprite that passes the test, skipping numbers the layout does not
    // have.
    auto firstOf = [this](const char* prefix, int count, auto open) -> YRSprite* {
        for (int n = 1; n <= count; ++n)
            if (YRSprite* s = numbered(prefix, n); s && open(s)) return s;
        return nullptr;
    };
    // The order is fixed: cuts, splinters, bruises, smudges. The tests match those the tool
    // handlers use, so the tip points at something its tool can still work on. The target may stay
    // null, and showTip then shows no finger.
    if (cutsLeft > 0) {
        *target = firstOf("crevasse", kCuts, [](YRSprite* s) { return s->isVisible() && s->getTag() != kTagStitched; });
        return icon("needle");
    }
    if (splintersLeft > 0) {
        *target = firstOf("stab", kSplinters, [](YRSprite* s) { return s->isVisible(); });
        return icon("clamp");
    }
    if (bruisesLeft > 0) {
        *target = firstOf("bruise", kBruises, [](YRSprite* s) { return s->getOpacity() > 0; });
        return icon("padflask");
    }
    if (smudgesLeft > 0) {
        *target = firstOf("besmirch", kSmudges, [](YRSprite* s) { return s->getOpacity() > 0; });
        return icon("soap");
    }
    return nullptr;
}

void P004_CarRepair::showTip() {
    tipTimerRunning = false;
    if (finished || zoomedOnCut) return;
    Common::sound.play("P004:P004_tip");
    if (!tipFinger) {
        tipFinger = YRSprite::create("game/common/shouzhi.png", true);
        if (!tipFinger) return;
        tipFinger->setName("tipFinger");
        tipFinger->setAnchorPoint(eng::Vec2(0, 1));
        addChild(tipFinger, kZOrderWorking);
    }
    eng::Vec2 from, to;
    // While oil is left the finger leads from the brush to the father; after that it leads from
    // the next tool's icon to its first open target.
    if (!oilDone) {
        YRSprite* brush = sceneJson->getSubSprite("cleaner002");
        eng::Node* holder = sceneJson->getSubSkeleton("father");
        if (!brush || !holder) return;
        from = worldOf(brush) + eng::Vec2(-75, 300);
        to = worldOf(holder) + eng::Vec2(0, 50);
    } else {
        eng::Node* target = nullptr;
        YRSprite* tool = nextTipTool(&target);
        if (!tool || !target) return;
        from = worldOf(tool);
        to = worldOf(target);
    }
    showFingerTip(tipFinger, from, to, 300);
}

void P004_CarRepair::hideTip() {
    // Stops the counting as well as the tip on screen, so no tip appears in the middle of a drag;
    // beginTipTiming starts it again. The finger is hidden and kept for the next tip.
    tipTimerRunning = false;
    Common::sound.stop("P004:P004_tip");
    if (tipFinger) {
        tipFinger->stopActionByTag(kTagTip);
        tipFinger->setVisible(false);
    }
}
