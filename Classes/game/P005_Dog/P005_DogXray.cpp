// The lens view, the X-ray examination steered by the joystick, the zoom on
// the fracture and the bandage.
#include <cmath>

#include "Classes/common/AppDelegate.h"
#include "Classes/common/Common.h"
#include "Classes/common/SoundTemplate.h"
#include "Classes/game/P005_Dog/P005_Dog.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/ClippingNode.h"
#include "framework/widgets/QVModalDialog.h"
#include "engine/render/GLTypes.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/physics/HVJoyStick.h"
#include "framework/platform/YRUtils.h"

namespace {
// Side of the square lens texture. Half of it, 59, is the point where visitModel centres both the
// background and the cover.
constexpr int kLensPixels = 118;
constexpr float kLensMagnify = 1.5f;
// The X-ray slides in by this distance but slides out to saved positions, so the amount matters
// for the way in alone.
constexpr float kXraySlide = 500.0f;
// Used with MoveBy in both directions, so every slide in must be matched by one slide out or the
// stick drifts from its resting place.
constexpr float kJoyStickSlide = 380.0f;
constexpr float kFoundDistance = 80.0f;
constexpr float kZoom = 2.0f;
constexpr float kZoomSeconds = 0.5f;
// The result is what is already drawn multiplied by the cover's alpha. Where the cover's alpha is
// 0 the picture is wiped, at 1 it stays, and at 0.5 it is halved. The cover's own colours never
// show.
const eng::BlendFunc kCutOut{GL_ZERO, GL_SRC_ALPHA};

}  // namespace

// ---- the lens view ----

void P005_Dog::initRenderModel() {
    // Once the lens exists, further calls do nothing. If the render target could not be created,
    // lensView stays null and the next call tries again.
    if (lensView) return;
    lensView = eng::RenderTarget::create(kLensPixels, kLensPixels);
    if (!lensView) return;
    lensView->setScale(TO_SCALE_HEIGHT);
    lensView->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    lensView->setVisible(false);
    sceneJson->addChild(lensView, 10);
    lensCover = sceneJson->getSubSprite("cover");
    if (lensCover) {
        // Hidden in the ordinary scene; visitModel shows it for the length of a single draw.
        lensCover->setVisible(false);
        lensCover->setBlendFunc(kCutOut);
    }
    lensBg = sceneJson->getSubLayer("bg");
    if (lensBg) {
        // visitModel picks the magnified point by changing the layer's anchor, so the layer has to
        // respect its anchor. The position and scale saved here are the resting state visitModel
        // returns to.
        lensBg->setIgnoreAnchorPointForPosition(false);
        lensBg->saveCurrentPosition();
        lensBg->saveCurrentScale();
    }
}

// Fills the lens with the part of the background around lensWorld. The layer is anchored at that
// point, moved to the middle of the texture and magnified, drawn with an identity transform, and
// then put back.
void P005_Dog::visitModel(eng::Vec2 lensWorld) {
    if (!lensView || !lensBg) return;
    const eng::Vec2 restAnchor = lensBg->getAnchorPoint();
    // Taken while the layer is still at rest; after the moves below the same world point would map
    // to another place.
    const eng::Vec2 inBg = lensBg->convertToNodeSpace(lensWorld);
    const eng::Size size = lensBg->getContentSize();
    eng::Node* parent = lensBg->getParent();
    const eng::Mat4 identity = eng::Mat4::identity();
    lensView->beginWithClear(0, 0, 0, 0);
    // An anchor is a fraction of the size: a point 300 into a layer 1200 wide gives 0.25. An empty
    // size gives 0 and avoids a division by zero.
    lensBg->setAnchorPoint(eng::Vec2(size.width > 0 ? inBg.x / size.width : 0, size.height > 0 ? inBg.y / size.height : 0));
    lensBg->setPosition(kLensPixels / 2.0f, kLensPixels / 2.0f);
    lensBg->setScale(kLensMagnify * lensBg->getSavedScale());
    // The spots are seen through the lens only: they are shown for this draw and hidden again at
    // the end.
    for (YRSprite* spot : spots) spot->setVisible(true);
    lensBg->visit(*eng::Renderer::getInstance(), identity, 0);
    // The cover has to come after the background, because its blend can only trim what has already
    // been drawn.
    if (lensCover) {
        const eng::Vec2 at = lensCover->getPosition();
        lensCover->setPosition(kLensPixels / 2.0f, kLensPixels / 2.0f);
        lensCover->setVisible(true);
        lensCover->visit(*eng::Renderer::getInstance(), identity, 0);
        lensCover->setVisible(false);
        lensCover->setPosition(at);
    }
    lensView->end();
    (void)parent;
    // The anchor returns to its value on entry, but scale and position return to those saved by
    // initRenderModel. A move of the layer made in between is therefore undone here.
    lensBg->setAnchorPoint(restAnchor);
    lensBg->setScale(lensBg->getSavedScale());
    lensBg->setPosition(lensBg->getSavedPosition());
    for (YRSprite* spot : spots) spot->setVisible(false);
}

// ---- the X-ray ----

void P005_Dog::initXray() {
    initJoyStick();
    initClippingZone();
    xrayClose = sceneJson->getSubButton("xray_close");
    if (xrayClose) {
        xrayClose->setTouchSwallowsTouches(true);
        xrayClose->setOnClick([this](eng::Node*, YRTouchEvent*) {
            // Taps are limited to one per 1000 ms, and onXrayCloseTouched checks the state of the
            // X-ray once more.
            if (YRUtils::canClick("xrayClose", 1000)) onXrayCloseTouched();
        });
    }
}

void P005_Dog::initJoyStick() {
    auto* base = sceneJson->getSubSprite("img_joyStick");
    auto* thumb = sceneJson->getSubSprite("img_joyStick_0");
    joyStick = HVJoyStick::createWithSprite(base, thumb);
    if (!joyStick) return;
    joyStick->setName("joyStick");
    // The gear sound plays only when the catalogue knows it.
    joyStick->setDragSound(
        [] {
            if (SoundCatalogue::exists("P004:move_gear")) Common::sound.play("P004:move_gear");
        },
        [] {
            if (Common::sound.isActive("P004:move_gear")) Common::sound.stop("P004:move_gear");
        });
    joyStick->bindingControl(
        this, [this](eng::Vec2 d) { joyStickControl(d); }, [this](eng::Vec2 d) { joyStickControlEnd(d); });
    // The stick starts at world height -200, below the screen. With the layout at scale 1, the
    // slide of 380 in xRayMoveIn brings it to 180 above the bottom edge.
    joyStick->setPosition(sceneJson->convertToNodeSpace(eng::Vec2(visibleSize.width - 180 * TO_SCALE_WIDTH, -200)));
    sceneJson->addChild(joyStick, 1000);
}

// Decides where the fracture is, lines up the marks, the bone and the roller with it, and then
// hangs the dog layer under a clipping node. The stencil is a copy of the cover's picture, so the
// layer shows only inside that shape.
void P005_Dog::initClippingZone() {
    dogLayer = sceneJson->getSubLayer("dog_layer");
    xrayCover = sceneJson->getSubSprite("xrayCover");
    xrayScreen = sceneJson->getSubSprite("img_xray");
    YRSprite* badBone = sceneJson->getSubSprite("badBone");
    // An odd number picks the leg, an even one the tail. The flag then decides the marks, the
    // roller's axis, the skeleton slot and the bandage pictures.
    legFracture = YRUtils::randomInt(10) % 2 == 1;
    mark = sceneJson->getSubSprite(legFracture ? "legRed" : "trilRed");
    roller = sceneJson->getSubSprite("bandageS");
    // The marks sit on the dog's own bones, wherever the layout put the dog.
    if (dog && mark) {
        const eng::Vec2 bone = dog->getBoneWorldPosition(legFracture ? "legfl" : "tail");
        // The offset is in world units, so it is added before the point is converted into the
        // space of each node's own parent.
        const eng::Vec2 at = bone + (legFracture ? eng::Vec2(0, -30) : eng::Vec2(-50, 0));
        mark->setPosition(mark->getParent()->convertToNodeSpace(at));
        if (YRSprite* red = sceneJson->getSubSprite(legFracture ? "legRed_0" : "trilRed_0"))
            red->setPosition(red->getParent()->convertToNodeSpace(at));
        if (badBone && badBone->getParent()) badBone->setPosition(badBone->getParent()->convertToNodeSpace(at));
    }
    // The string is the name of the skeleton slot that onRollerWillMoveTo gives the bandage
    // picture to.
    if (mark) mark->setUserString(legFracture ? "bandagea" : "bandageb");
    // The final 0 is a placeholder: onRollTouchAble overwrites it with the character of the roll
    // that was picked.
    bandageBase = legFracture ? "game/p005/roller/bandagea0" : "game/p005/roller/bandageb0";
    if (roller && mark) {
        roller->noClickMoveEffect();
        // The leg is wound along x and the tail along y. The axis left free here must be the one
        // onRollerWillMoveTo reads, and the roller starts 50 before the mark on that axis.
        if (legFracture) {
            roller->setPosition(mark->getPosition() + eng::Vec2(-50, 0));
            roller->setVerticalMove(false);
        } else {
            roller->setPosition(mark->getPosition() + eng::Vec2(0, -50));
            roller->setRotation(90);
            roller->setHorizontalMove(false);
        }
    }
    if (badBone) {
        badBone->loadSpriteTextureAddSuffix("_", legFracture ? "1" : "2", false);
        badBone->loadSpriteTexture(legFracture ? "game/p005/xray/fracture_2.png" : "game/p005/xray/fracture_1.png", false,
                                   true);
        badBone->setVisible(false);
    }
    if (!xrayCover || !dogLayer) return;
    // xRayMoveOut returns the cover and the screen to these saved places, however far the joystick
    // has taken them.
    xrayCover->saveCurrentPosition();
    // The hidden cover still does the work: stateCheck steers it and copies its position to the
    // stencil.
    xrayCover->setVisible(false);
    if (xrayScreen) xrayScreen->saveCurrentPosition();
    YRSprite* stencil = YRSprite::create(xrayCover->getSpriteFileName().c_str(), true);
    if (!stencil) return;
    stencil->setAnchorPoint(eng::Vec2(0.5f, 0));
    stencil->setPosition(xrayCover->getPosition());
    xrayStencil = stencil;
    clipping = eng::ClippingNode::create(stencil);
    if (!clipping) return;
    // Stencil pixels this faint count as outside, so the transparent border of the picture does
    // not reveal the layer.
    clipping->setAlphaThreshold(0.05f);
    clipping->setInverted(false);
    const int z = xrayCover->getParent()->getLocalZOrder();
    sceneJson->addChild(clipping, z + 2);
    // The world position has to be read before the layer leaves its old parent; converted into the
    // clipping node's space it keeps the layer where it was. The extra reference keeps the layer
    // alive while it has no parent.
    const eng::Vec2 world = worldOf(dogLayer);
    eng::RefPtr<eng::Node> keep(dogLayer);
    dogLayer->removeFromParentAndCleanup(false);
    dogLayer->setPosition(clipping->convertToNodeSpace(world));
    clipping->addChild(dogLayer, 10);
    dogLayer->setVisible(true);
    dogLayer->setGrayEnabled(true, false);
}

void P005_Dog::onXrayCloseTouched() {
    // Only an X-ray with user tag 1 can be closed. The tag drops to 0 below, so a second tap ends
    // here.
    if (!xray || xray->getUserTag() != 1) return;
    if (xrayClose) xrayClose->setVisible(false);
    xray->setVisible(true);
    xray->setUserTag(0);
    xRayMoveOut();
}

void P005_Dog::xRayMoveIn() {
    Common::sound.play("General:sfx_03");
    // Lets stateCheck work again after an earlier find. The stick is bound again for the same
    // reason, since onMarkFound lets go of it.
    markFound = false;
    if (joyStick) joyStick->reBindingControl();
    if (YRSprite* badBone = sceneJson->getSubSprite("badBone")) badBone->setVisible(true);
    for (eng::Node* node : {static_cast<eng::Node*>(xrayScreen), static_cast<eng::Node*>(xrayCover)}) {
        if (!node) continue;
        // A relative move, so both nodes must be at their saved places when it starts; xRayMoveOut
        // leaves them there.
        node->runAction(eng::EaseAction::create(eng::MoveBy::create(0.5f, eng::Vec2(0, -kXraySlide)), eng::EasingType::ElasticOut));
    }
    if (joyStick)
        joyStick->runAction(eng::EaseAction::create(eng::MoveBy::create(0.5f, eng::Vec2(0, kJoyStickSlide)), eng::EasingType::ElasticOut));
}

void P005_Dog::xRayMoveOut() {
    Common::sound.play("General:sfx_02");  // the catalogue has no "sfx_02_2"
    // The speed is cleared so that stateCheck has nothing to add to the cover while it slides
    // away.
    joyStickActive = false;
    velocity = eng::Vec2();
    if (xrayCover) xrayCover->runAction(eng::MoveTo::create(0.5f, xrayCover->getSavedPosition()));
    if (xrayScreen) xrayScreen->runAction(eng::MoveTo::create(0.5f, xrayScreen->getSavedPosition()));
    if (joyStick) joyStick->runAction(eng::MoveBy::create(0.5f, eng::Vec2(0, -kJoyStickSlide)));
}

void P005_Dog::joyStickControl(eng::Vec2 direction) {
    joyStickActive = true;
    lastDirection = direction;
    // This is a distance per call of stateCheck, not per second: a direction of (0.5, 0) moves the
    // cover 1.5 units each call.
    velocity = eng::Vec2(direction.x * 3, direction.y * 3);
}

void P005_Dog::joyStickControlEnd(eng::Vec2) {
    joyStickActive = false;
    velocity = eng::Vec2();
    lastDirection = eng::Vec2();
    Common::sound.stop("P005:xRay");
}

// One step of the examination: trims the speed at the edges, moves cover, stencil and screen by
// the same amount, and tests the distance to the mark. After a find it does nothing until
// xRayMoveIn clears markFound.
void P005_Dog::stateCheck() {
    if (!xrayCover || !mark || markFound) return;
    const float x = xrayCover->getPositionX();
    const float y = xrayCover->getPositionY();
    const float height = xrayCover->getContentSize().height;
    // Only speed that leads outward is stopped, so the stick can still steer back. With origin 0
    // and a width of 1024 the limits are 367 and 721. The zero holds until joyStickControl sets a
    // new speed.
    if ((x < visibleOrigin.x + 200 + 167 && velocity.x < 0) ||
        (x > visibleOrigin.x + visibleSize.width - 470 + 167 && velocity.x > 0))
        velocity.x = 0;
    // The lower limit is the cover's height minus 30. A cover 200 high on a screen 768 high moves
    // between 170 and 568, give or take the last step.
    if ((y <= height + 120 - 150 && velocity.y < 0) || (y >= visibleSize.height - height && velocity.y > 0)) velocity.y = 0;
    xrayCover->setPosition(xrayCover->getPosition() + velocity);
    if (xrayStencil) xrayStencil->setPosition(xrayCover->getPosition());
    if (xrayScreen) xrayScreen->setPosition(xrayScreen->getPosition() + velocity);
    Common::sound.play("P005:xRay");
    // Measured from a point 100 above the cover's position, not from the position itself.
    const float distance = worldOf(mark).distance(worldOf(xrayCover) + eng::Vec2(0, 100));
    if (distance < kFoundDistance) onMarkFound();
}

// Once per examination: the joystick is let go of and the close button is
// gone, so neither a held stick nor a late tap can start it again.
void P005_Dog::onMarkFound() {
    markFound = true;
    ++markFoundTimes;
    joyStickActive = false;
    velocity = eng::Vec2();
    if (joyStick) joyStick->unBindingControl();
    Common::sound.stop("P005:xRay");
    if (xrayClose) xrayClose->setVisible(false);
    mark->setVisible(true);
    Common::sound.play("P005:xRay_findout");
    // Three blinks of 0.3 s and a pause of 0.9 s, so the X-ray leaves and the zoom starts 1.8 s
    // after the find.
    mark->runAction(eng::Sequence::create({
        eng::Repeat::create(eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(0.15f), eng::Show::create(),
                                                   eng::DelayTime::create(0.15f)}),
                            3),
        eng::DelayTime::create(0.9f),
        eng::CallFunc::create([this] {
            xRayMoveOut();
            zoomInScene(mark, kZoom, kZoomSeconds);
        }),
    }));
}

// Scales the layout and shifts it at the same time. A node at x 700 in a layout 1024 wide is 188
// from the middle; at scale 2 the layout moves by -376, which centres the node if the layout
// scales about its middle.
void P005_Dog::zoomInScene(eng::Node* node, float scale, float time) {
    zoomedIn = true;
    const eng::Vec2 inLayout = sceneJson->convertToNodeSpace(worldOf(node));
    const eng::Size size = sceneJson->getContentSize();
    // Kept unscaled for zoomOutScene, which must be given the same scale to undo the shift
    // exactly.
    zoomOffset = inLayout - eng::Vec2(size.width / 2, size.height / 2);
    sceneJson->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(time, scale),
                           eng::MoveBy::create(time, eng::Vec2(-zoomOffset.x * scale, -zoomOffset.y * scale))),
        eng::CallFunc::create([this] { afterZoomIn(); })));
    // The red mark takes over from the blinking one. The hidden mark is still needed for its
    // position and rectangle while the bandage is put on.
    if (YRSprite* red = sceneJson->getSubSprite(legFracture ? "legRed_0" : "trilRed_0")) red->setVisible(true);
    mark->setVisible(false);
}

void P005_Dog::afterZoomIn() {
    if (YRLayer* left = sceneJson->getSubLayer("toolLeft")) left->setVisible(false);
    if (bandagePanel && roller) {
        bandagePanel->setVisible(true);
        bandagePanel->setOpacity(255);
        const eng::Vec2 offset = legFracture ? eng::Vec2(-100, 20) : eng::Vec2(-160, 70);
        bandagePanel->runActionMoveTo(0.3f, roller->getPosition() + offset, 0);
    }
    initBandage();
}

void P005_Dog::zoomOutScene(eng::Node*, float scale, float time) {
    if (YRLayer* left = sceneJson->getSubLayer("toolLeft")) left->setVisible(true);
    sceneJson->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(time, 1.0f),
                           eng::MoveBy::create(time, eng::Vec2(zoomOffset.x * scale, zoomOffset.y * scale))),
        eng::CallFunc::create([this] { afterZoomOut(); })));
}

void P005_Dog::afterZoomOut() {
    zoomedIn = false;
    if (xray) {
        xray->setVisible(true);
        // Any tag other than 1 makes onXrayCloseTouched ignore the close button.
        xray->setUserTag(2);
    }
    if (xrayClose) xrayClose->setVisible(false);
}

// ---- the bandage ----

void P005_Dog::initBandage() {
    if (!bandagePanel) return;
    for (eng::Node* child : bandagePanel->getChildren()) {
        auto* choice = dynamic_cast<YRSprite*>(child);
        if (!choice) continue;
        // Tag 0 means the roll is unused; onRollWillMoveTo sets 1 when it is put on the fracture.
        choice->setUserTag(0);
        choice->noClickMoveEffect();
        choice->saveCurrentPosition();
        choice->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onRollTouchAble(n, e); });
        choice->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onRollWillMoveTo(n, e); });
        choice->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onRollTouchEnded(n, e); });
    }
    if (roller) {
        roller->saveCurrentPosition();
        roller->setOnTouchAble([](eng::Node*, YRTouchEvent*) { return true; });
        roller->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onRollerWillMoveTo(n, e); });
    }
}

bool P005_Dog::onRollTouchAble(eng::Node* node, YRTouchEvent*) {
    // While the roller is showing a roll has already been chosen, so the others cannot be picked
    // up.
    if (roller && roller->isVisible()) return false;
    auto* choice = dynamic_cast<YRSprite*>(node);
    Common::sound.play("General:sfx_03");
    const std::string& picture = choice->getSpriteFileName();
    // Takes the character just before a four-character extension. A picture ending in "2.png"
    // turns "bandagea0" into "bandagea2".
    if (picture.size() >= 5 && !bandageBase.empty()) bandageBase.back() = picture[picture.size() - 5];
    node->setLocalZOrder(10);
    return true;
}

// Returning true lets the roll follow the finger. When it overlaps either mark it disappears, the
// roller takes over its picture, and false ends the drag.
bool P005_Dog::onRollWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* choice = dynamic_cast<YRSprite*>(node);
    if (!choice || !roller || !mark || roller->isVisible()) return true;
    if (!choice->getContentRectInWorld().intersectsRect(mark->getContentRectInWorld()) &&
        !choice->getContentRectInWorld().intersectsRect(
            sceneJson->getSubSprite(legFracture ? "legRed_0" : "trilRed_0")->getContentRectInWorld()))
        return true;
    // Set before the touch is ended, so that onRollTouchEnded leaves this roll alone instead of
    // sending it home.
    choice->setUserTag(1);
    choice->setVisible(false);
    choice->setMoveAble(false);
    roller->loadSpriteTexture(choice->getSpriteFileName().c_str(), false, true);
    roller->setScale(0.7f);
    roller->setVisible(true);
    if (bandagePanel) bandagePanel->runAction(eng::Sequence::create(eng::FadeOut::create(0.2f), eng::Hide::create()));
    if (event->touch) choice->endThisTouch(event->touch);
    return false;
}

void P005_Dog::onRollTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* choice = dynamic_cast<YRSprite*>(node);
    if (!choice || choice->getUserTag() == 1) return;
    // The roll was dropped away from the fracture: it loses its raised order and picture suffix
    // and glides back to its place in the panel.
    choice->setLocalZOrder(0);
    choice->loadSpriteTextureRemoveSuffix("_", false);
    choice->runActionMoveTo(0.2f, choice->getSavedPosition(), 0);
}

bool P005_Dog::onRollerWillMoveTo(eng::Node*, YRTouchEvent* event) {
    if (!mark || !dog || s_bandageStage >= DogCareRules::kLastBandageStage) return false;
    const float markAlong = legFracture ? mark->getPositionX() : mark->getPositionY();
    // A reference into the event, so the clamped value below is also the position the event
    // carries on.
    float& along = legFracture ? event->position.x : event->position.y;
    along = DogCareRules::clampRoller(along, markAlong);
    const int before = s_bandageStage;
    s_bandageStage = DogCareRules::windBandage(before, along, markAlong);
    if (s_bandageStage != before) {
        const std::string slot = mark->getUserString();
        // With base "bandagea2" and stage 1 the name ends in "bandagea2_1.png". The slot is
        // redrawn only when the stage changes, not on every move.
        const std::string picture = bandageBase + "_" + std::to_string(s_bandageStage) + ".png";
        dog->setSlotTexture(slot, picture, "RGBA8888", false);
        if (s_bandageStage == 2)
            if (YRSprite* red = sceneJson->getSubSprite(legFracture ? "legRed_0" : "trilRed_0")) red->setVisible(false);
        Common::sound.play("P005:bind1");
        if (s_bandageStage == DogCareRules::kLastBandageStage) {
            // The touch has to be ended first, because finishRollerSS sets roller to null.
            if (event->touch) roller->endThisTouch(event->touch);
            finishRollerSS();
        }
    }
    return true;
}

void P005_Dog::finishRollerSS() {
    zoomOutScene(mark, kZoom, kZoomSeconds);
    roller->runAction(eng::Sequence::create(eng::MoveBy::create(0.2f, eng::Vec2(0, -500)), eng::RemoveSelf::create()));
    // The node removes itself after its 0.2 s fall, so the pointer is dropped at once and later
    // checks of roller fail cleanly.
    roller = nullptr;
    addTaskDone(xray ? xray->getParent() : nullptr);
}
