// The scene base's small effects and hints: particles, bounces, swings,
// tips, idles with random pauses, the star on a finished tool, the flash.
#include <cmath>

#include "Classes/common/Common.h"
#include "Classes/common/PBase.h"
#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/RigData.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {

eng::FiniteTimeAction* eased(eng::ActionInterval* action, eng::EasingType type) {
    return eng::EaseAction::create(action, type);
}

// Setting the tag on the outermost action lets stopActionByTag end the whole sequence or loop at
// once; the steps inside carry no tag of their own.
eng::Action* tagged(eng::Action* action, int tag) {
    action->setTag(tag);
    return action;
}

// Five relative turns, -a, +2a, -2a, +2a, -a: one wiggle of 8 steps that ends where it began.
eng::ActionInterval* wiggle(float angle, float step) {
    // With an angle of 10 the node stands at -10, 10, -10, 10 and back at 0, after 1 + 2 + 2 + 2 +
    // 1 = 8 steps. Each double turn takes a double step, so the turning speed stays even.
    return eng::Sequence::create(eng::RotateBy::create(step, -angle), eng::RotateBy::create(2 * step, 2 * angle),
                                 eng::RotateBy::create(2 * step, -2 * angle), eng::RotateBy::create(2 * step, 2 * angle),
                                 eng::RotateBy::create(step, -angle));
}

// Node positions are relative to the parent, so a world point has to be converted before it goes
// into a move. A node without a parent takes the point as it is.
eng::Vec2 worldToParent(eng::Node* node, const eng::Vec2& world) {
    eng::Node* parent = node->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

// A tip's way between two world points, in the node's parent space.
struct TipPath {
    float seconds = 0;  // one way, at the tip's speed
    eng::Vec2 from;
    eng::Vec2 to;
};

TipPath tipPath(eng::Node* node, const eng::Vec2& fromWorld, const eng::Vec2& toWorld, float speed) {
    TipPath path;
    // Measured between the world points, not the converted ones, so the parent's scale has no part
    // in the time: 300 units at a speed of 150 take 2 seconds. Callers reject a speed of zero or
    // less before this division.
    path.seconds = fromWorld.distance(toWorld) / speed;
    path.from = worldToParent(node, fromWorld);
    path.to = worldToParent(node, toWorld);
    return path;
}

}  // namespace

void PBase::playParticle(const char* file, eng::Node* parent, eng::Vec2 worldPos, int zOrder) {
    if (!parent) return;
    YRUtils::playParticle(file, parent, zOrder, true, false, parent->convertToNodeSpace(worldPos), 1.0f, 0.0f);
}

void PBase::playNodeScaleBounceEffect(eng::Node* node, float factor, float step) {
    YRBase* base = node ? YRBase::convertToYRBase(node) : nullptr;
    if (!base) return;  // only framework nodes keep a saved scale to come back to
    // The old run has to stop before the saved scale is put back, or it would go on changing the
    // scale beside the new sequence.
    node->stopActionByTag(kTagScaleBounce);
    base->restoreSavedScale(0);
    const float sx = base->getSavedScaleX();
    const float sy = base->getSavedScaleY();
    // The targets are multiples of the saved scale, so a node saved at 0.5 bounces around 0.5, and
    // one mirrored by a negative scale stays mirrored.
    auto scaleTo = [&](float f, eng::EasingType type) { return eased(eng::ScaleTo::create(step, f * sx, f * sy), type); };
    const auto out = eng::EasingType::SineOut;
    const auto in = eng::EasingType::SineIn;
    // Each swell is smaller than the one before: a factor of 1.3 gives 1.3, 1, 1.15, 1, 1.1, 1
    // times the saved scale. The last step lands on the saved scale itself, after six steps in
    // all.
    node->runAction(tagged(eng::Sequence::create(scaleTo(factor, out), scaleTo(1, out), scaleTo((factor + 1) / 2, out),
                                                 scaleTo(1, in), scaleTo((factor + 2) / 3, out), scaleTo(1, in)),
                           kTagScaleBounce));
}

// Stretches width and height in turn, without end: a factor of 1.1 goes to 1.1 by 1, then 1 by
// 1.1. These are absolute scales, not multiples of the node's own, and the loop runs until its tag
// or the node's actions are stopped.
void PBase::playNodeBubbleEffect(eng::Node* node, float factor, float step) {
    if (!node) return;
    node->stopActionByTag(kTagBubble);
    node->runAction(tagged(eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(step, factor, 1.0f),
                                                                            eng::ScaleTo::create(step, 1.0f, factor))),
                           kTagBubble));
}

// Three hops of falling height, each up and then down by the same amount, so the node ends at its
// starting height. A height of 30 and a step of 0.3 give hops of 30, 20.01 and 9.99, in four steps
// or 1.2 seconds altogether.
void PBase::playNodeBounceEffect(eng::Node* node, float height, float step) {
    if (!node) return;
    node->stopActionByTag(kTagBounce);
    auto move = [](float dy, float time, eng::EasingType type) {
        return eased(eng::MoveBy::create(time, eng::Vec2(0, dy)), type);
    };
    const auto out = eng::EasingType::SineOut;
    // 0.667 and 0.333 as in the original tuning: not exact thirds.
    node->runAction(tagged(eng::Sequence::create(move(height, step, out), move(-height, step, out),
                                                 move(0.667f * height, 0.667f * step, out),
                                                 move(-0.667f * height, 0.667f * step, out),
                                                 move(0.333f * height, 0.333f * step, out),
                                                 move(-0.333f * height, 0.333f * step, eng::EasingType::SineIn)),
                           kTagBounce));
}

void PBase::playNodeSwingEffect(eng::Node* node, float angle, float step) {
    if (!node) return;
    node->stopActionByTag(kTagSwing);
    node->runAction(tagged(wiggle(angle, step), kTagSwing));
}

void PBase::showToolTip(eng::Node* node, float angle, float duration) {
    if (!node) return;
    node->stopActionByTag(kTagTip);
    // The wiggle lasts 8 steps, so an eighth of the duration makes it fill the time asked for: 1.6
    // seconds give steps of 0.2.
    node->runAction(tagged(wiggle(angle, duration * 0.125f), kTagTip));
}

// The arrow glides to the target and back in full view, then rests 0.1 seconds; a way of 2 seconds
// makes a loop of 4.1. The three tips share one tag, so starting any of them on a node ends the
// tip already running there.
void PBase::showArrowTip(eng::Node* node, eng::Vec2 fromWorld, eng::Vec2 toWorld, float speed) {
    if (!node || speed <= 0) return;
    const TipPath path = tipPath(node, fromWorld, toWorld, speed);
    node->stopActionByTag(kTagTip);
    node->setPosition(path.from);
    node->setVisible(true);
    node->runAction(tagged(eng::RepeatForever::create(eng::Sequence::create(eng::MoveTo::create(path.seconds, path.to),
                                                                            eng::MoveTo::create(path.seconds, path.from),
                                                                            eng::DelayTime::create(0.1f))),
                           kTagTip));
}

void PBase::showFingerTip(eng::Node* node, eng::Vec2 fromWorld, eng::Vec2 toWorld, float speed) {
    if (!node || speed <= 0) return;
    const TipPath path = tipPath(node, fromWorld, toWorld, speed);
    node->stopActionByTag(kTagTip);
    // Hidden until the loop's own Show runs. Each round then moves one way only: the finger hides
    // at the target, is placed back at the start unseen and waits 0.2 seconds, so the return is
    // never shown.
    node->setVisible(false);
    node->setPosition(path.from);
    node->runAction(tagged(eng::RepeatForever::create(eng::Sequence::create(
                               eng::Show::create(), eng::MoveTo::create(path.seconds, path.to), eng::Hide::create(),
                               eng::Place::create(path.from), eng::DelayTime::create(0.2f))),
                           kTagTip));
}

void PBase::playCharacterAnimWithRandomDelay(YRSkeletonAnimation* anim, const char* name) {
    if (!anim || !name) return;
    const eng::skel::AnimationClip* clip = anim->getSkeleton().data().findAnimation(name);
    // An unknown clip name counts as zero length, which still leaves at least the half-second
    // pause between tries.
    const float duration = clip ? clip->duration : 0.0f;
    // The wait covers the clip itself plus 0.5 to 1 second: a clip of 2 seconds and a draw of 250
    // give 2.75. The random part keeps several characters from moving in step.
    const float wait = duration + 0.5f + YRUtils::randomInt(501) / 1000.0f;
    anim->playAnimation(name, false);
    // The callback runs long after this call has returned, when the caller's pointer may be gone,
    // so it keeps its own copy of the name. Each callback calls this method again, which makes the
    // idle endless.
    const std::string again = name;
    eng::WeakRef<YRSkeletonAnimation> weak(anim);
    anim->runAction(eng::Sequence::create(eng::DelayTime::create(wait), eng::CallFunc::create([this, weak, again] {
                                              if (YRSkeletonAnimation* still = weak.get())
                                                  playCharacterAnimWithRandomDelay(still, again.c_str());
                                          })));
}

void PBase::addStarOnFinishedTool(eng::Node* tool) {
    YRBase* base = tool ? YRBase::convertToYRBase(tool) : nullptr;
    if (!base) return;
    base->setEnabled(false, true);
    // Sound and particles come before the star is created, so both still play when its picture
    // can't be loaded.
    Common::sound.play("Game:star");
    playParticle("particles/BiaoJi.plist", tool, base->getPositionWorld(), kZOrderParticle);
    eng::Sprite* star = eng::Sprite::create("game/common/right.png");
    if (!star) return;
    const eng::Size toolSize = tool->getContentSize();
    const eng::Size starSize = star->getContentSize();
    star->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The centre sits half a star in from the right and bottom edges: on a tool of 200 by 100, a
    // star of 40 by 40 goes to (180, 20). It grows from a quarter to full size during three turns.
    star->setPosition(toolSize.width - starSize.width / 2, starSize.height / 2);
    star->setScale(0.25f);
    tool->addChild(star, 10);
    star->runAction(eng::Spawn::create(eng::ScaleTo::create(0.5f, 1.0f), eng::RotateBy::create(0.5f, 1080.0f)));
}

void PBase::playCameraEffect() {
    if (!cameraFlash) {
        cameraFlash = YRSprite::create("snapshotEffect.png", true);
        if (!cameraFlash) return;
        cameraFlash->setPosition(winSize.width / 2, 0);
        cameraFlash->setScale(1000.0f);
        addChild(cameraFlash, kZOrderCameraFlash);
    }
    // Zero seconds means the cover has no time limit of its own; the last step of the sequence
    // below takes it off, 0.25 + 0.3 = 0.55 seconds later.
    putOnCoverLayer(0);
    // The flash sprite is kept and reused. Stopping its earlier sequence also drops that run's
    // pending call to lift the cover, which would otherwise come too early for this one.
    cameraFlash->stopAllActions();
    cameraFlash->setVisible(true);
    cameraFlash->setOpacity(255);
    cameraFlash->runAction(eng::Sequence::create(eng::FadeOut::create(0.25f), eng::Hide::create(),
                                                 eng::DelayTime::create(0.3f),
                                                 eng::CallFunc::create([this] { takeOffCoverLayer(); })));
}
