#pragma once
#include <string>

#include "engine/base/Create.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRLayer.h"

// A full-screen layer carrying one person (or the dog) whose eyes look
// towards the finger: while a finger is down anywhere, the two eye bones move
// a few units from rest in its direction, and return when it lifts.
class Character : public YRLayer {
public:
    static Character* create(const std::string& json, const std::string& atlas, const std::string& leftEyeBoneName,
                             const std::string& rightEyeBoneName);
    bool init(const std::string& json, const std::string& atlas, const std::string& leftEyeBoneName,
              const std::string& rightEyeBoneName);

    YRSkeletonAnimation* getSkeleton() const { return skeleton_; }
    eng::skel::RigBone* getLeftEyeBone() const { return leftEyeBone_; }
    eng::skel::RigBone* getRightEyeBone() const { return rightEyeBone_; }

    // Pushes `bone` from its setup place towards `touchPoint` (world), as
    // seen from the eye's recorded world position `eyeWorld`.
    void updateEyePosition(const eng::Vec2& touchPoint, const eng::Vec2& eyeWorld, eng::skel::RigBone* bone);

    void onEnterTransitionDidFinish() override;

    float maxEyeOffset = 4.0f;            // skeleton units; the dinner dog uses 2.5
    float fullOffsetDistance = 500.0f;    // finger distance, points, at which the offset is full

protected:
    Character() = default;
    friend struct eng::Creator;
    using YRLayer::init;

private:
    static constexpr float kWidth = 1363.0f;
    static constexpr float kHeight = 768.0f;

    bool onTouchAble();
    bool onFingerMoved(YRTouchEvent* event);
    void onTouchEnded();
    static void restEye(eng::skel::RigBone* bone);

    YRSkeletonAnimation* skeleton_ = nullptr;  // a child
    eng::skel::RigBone* leftEyeBone_ = nullptr;
    eng::skel::RigBone* rightEyeBone_ = nullptr;
    eng::Vec2 leftEyeWorld_;
    eng::Vec2 rightEyeWorld_;
    bool tracking_ = false;
};
