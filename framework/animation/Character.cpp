/*
 * Makes a character's two eye bones follow the finger. init loads the skeleton and finds the
 * bones; once the entering transition is over, the layer records where the eyes are in the world,
 * installs its touch handlers and stretches its touch area over the window. Finger moves then
 * shift each bone from its setup place, and lifting the finger puts both back. tracking_ links the
 * handlers, so that a second finger is refused until the first one ends.
 */
#include "framework/animation/Character.h"

#include <algorithm>
#include <cmath>

#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "framework/animation/YRSkeletonDataCache.h"

Character* Character::create(const std::string& json, const std::string& atlas, const std::string& leftEyeBoneName,
                             const std::string& rightEyeBoneName) {
    return eng::createWith<Character>(json, atlas, leftEyeBoneName, rightEyeBoneName);
}

bool Character::init(const std::string& json, const std::string& atlas, const std::string& leftEyeBoneName,
                     const std::string& rightEyeBoneName) {
    if (!YRLayer::init()) return false;
    setContentSize(eng::Size(kWidth, kHeight));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));

    skeleton_ = YRSkeletonAnimation::createWithData(YRSkeletonDataCache::getInstance()->addSkeletonData(json, atlas));
    if (!skeleton_) return false;
    // createWithData does not record the file paths, so they are set by hand; clones of the
    // skeleton take them over.
    skeleton_->setSkeletonDataFile(json);
    skeleton_->setAtlasFile(atlas);
    skeleton_->setPosition(eng::Vec2(kWidth / 2, kHeight / 2));
    skeleton_->setToSetupPose();
    addChild(skeleton_);

    // Either bone may be null: the code that records, moves or rests an eye checks for it and
    // leaves that eye alone.
    leftEyeBone_ = skeleton_->findBone(leftEyeBoneName);
    rightEyeBone_ = skeleton_->findBone(rightEyeBoneName);
    // Set again on each init, so a caller that wants other values must assign them after create.
    maxEyeOffset = 4.0f;
    fullOffsetDistance = 500.0f;
    return true;
}

void Character::onEnterTransitionDidFinish() {
    YRLayer::onEnterTransitionDidFinish();
    // Taken after the transition, when the layer has stopped moving with it, and before any finger
    // shifts the bones. The positions are not refreshed on later moves, so each offset is measured
    // from the resting eye.
    if (leftEyeBone_) leftEyeWorld_ = skeleton_->getBoneWorldPosition(leftEyeBone_->data->name);
    if (rightEyeBone_) rightEyeWorld_ = skeleton_->getBoneWorldPosition(rightEyeBone_->data->name);

    noClickMoveEffect();
    setTouchSwallowsTouches(false);  // the scene under the character still gets its taps
    setOnTouchAble([this](eng::Node*, YRTouchEvent*) { return onTouchAble(); });
    setOnWillMoveTo([this](eng::Node*, YRTouchEvent* event) { return onFingerMoved(event); });
    setOnTouchEnded([this](eng::Node*, YRTouchEvent*) { onTouchEnded(); });

    // The whole window, whatever part of it the character covers.
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 origin = convertToNodeSpace(eng::Vec2(0, 0));
    const eng::Vec2 corner = convertToNodeSpace(eng::Vec2(window.width, window.height));
    // A flipped or turned layer can swap the two corners, so the smaller coordinates and absolute
    // differences keep the width and height from going negative.
    setCustomizeTouchRect(eng::Rect(std::min(origin.x, corner.x), std::min(origin.y, corner.y),
                                    std::fabs(corner.x - origin.x), std::fabs(corner.y - origin.y)),
                          true);
}

bool Character::onTouchAble() {
    if (tracking_) return false;  // one finger at a time
    tracking_ = true;
    return true;
}

bool Character::onFingerMoved(YRTouchEvent* event) {
    if (!event || !event->touch) return false;
    const eng::Vec2 finger = event->touch->getLocation();
    updateEyePosition(finger, leftEyeWorld_, leftEyeBone_);
    updateEyePosition(finger, rightEyeWorld_, rightEyeBone_);
    return false;  // the character itself never moves
}

void Character::onTouchEnded() {
    restEye(leftEyeBone_);
    restEye(rightEyeBone_);
    tracking_ = false;
}

void Character::restEye(eng::skel::RigBone* bone) {
    if (!bone) return;
    bone->x = bone->data->x;
    bone->y = bone->data->y;
}

void Character::updateEyePosition(const eng::Vec2& touchPoint, const eng::Vec2& eyeWorld, eng::skel::RigBone* bone) {
    if (!bone) return;
    const eng::Vec2 towards = touchPoint - eyeWorld;
    const float distance = std::sqrt(towards.x * towards.x + towards.y * towards.y);
    if (distance <= 0) {
        restEye(bone);  // a finger right on the eye gives no direction
        return;
    }
    // Grows with distance up to the cap. With 4 and 500, a finger 250 away gives 2, and one 1000
    // away gives 4 instead of 8. At (300, 400) the distance is 500, so the bone moves by (2.4,
    // 3.2).
    const float offset = std::min(maxEyeOffset, distance / fullOffsetDistance * maxEyeOffset);
    bone->x = bone->data->x + towards.x / distance * offset;
    bone->y = bone->data->y + towards.y / distance * offset;
}
