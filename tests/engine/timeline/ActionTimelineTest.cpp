/*
 * Drives an ActionTimeline by hand, one frame interval at a time, and reads the result from the
 * node it animates. The fixture ties a node, a timeline and one track together; tests add key
 * frames, start playback with gotoFrameAndPlay, step, then check position and state. Covered are
 * easing, looping with events, zero speed and cloning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"

namespace {

using namespace eng::timeline;
constexpr float kFrame = ActionTimeline::kFrameInterval;

struct Fixture {
    eng::RefPtr<eng::Node> node{eng::Node::create()};
    eng::RefPtr<ActionTimeline> timeline{ActionTimeline::create()};
    Track* track = Track::create();

    explicit Fixture(int duration) {
        timeline->setDuration(duration);
        track->setNode(node.get());
        timeline->addTrack(track);
        timeline->startWithTarget(node.get());
    }
    // Only x varies, so one number describes the pose. The frame is returned so that a test can
    // set more on it, such as easing points.
    PositionFrame* position(int index, float x, int tweenType = 0, bool tween = true) {
        PositionFrame* frame = PositionFrame::create();
        frame->setFrameIndex(index);
        frame->setPosition(eng::Vec2(x, 0));
        frame->setTweenType(tweenType);
        frame->setTween(tween);
        track->addFrame(frame);
        return frame;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) timeline->step(kFrame);
    }
};

TEST(ActionTimeline, TweensFollowTheirEasingBetweenKeyFrames) {
    struct Case { const char* name; int type; bool tween; std::vector<float> points; float atHalf; };
    const Case cases[] = {
        {"linear", 0, true, {}, 50.0f},
        {"quadratic in", 4, true, {}, 25.0f},
        {"no tween: holds until the next key frame", 0, false, {}, 0.0f},
        {"a straight custom curve", Frame::kCustomEasing, true, {0.25f, 0.25f, 0.75f, 0.75f}, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(10);
        // The easing of the earlier key frame shapes the stretch up to the next one. Halfway,
        // quadratic gives 0.5 * 0.5 = 0.25 of 100, so 25; the custom control points lie on the
        // diagonal and so act as linear.
        f.position(0, 0, c.type, c.tween)->setEasingParams(c.points);
        f.position(10, 100);
        f.timeline->gotoFrameAndPlay(0, false);
        f.frames(5);
        EXPECT_NEAR(f.node->getPositionX(), c.atHalf, 0.5f);
        f.frames(5);
        EXPECT_FLOAT_EQ(f.node->getPositionX(), 100.0f);
        EXPECT_TRUE(f.timeline->isDone());
    }
}

TEST(ActionTimeline, LoopsWrapAndFireTheirEventsOncePerLap) {
    Fixture f(20);
    f.position(0, 0);
    f.position(10, 100);
    EventFrame* event = EventFrame::create();
    event->setFrameIndex(5);
    event->setEvent("step");
    Track* events = Track::create();
    events->setNode(f.node.get());
    events->addFrame(event);
    f.timeline->addTrack(events);
    int fired = 0;
    f.timeline->setFrameEventListener([&](EventFrame* e) { fired += e->getEvent() == "step"; });

    f.timeline->gotoFrameAndPlay(0, 10, true);
    // With laps of 10 frames, the event at frame 5 is met after 5, 15 and 25 steps, so it fires
    // three times. The last step also ends at frame 5, halfway to 100.
    f.frames(25);  // two and a half laps
    EXPECT_EQ(fired, 3);
    EXPECT_NEAR(f.node->getPositionX(), 50.0f, 0.5f);
    EXPECT_FALSE(f.timeline->isDone());
    // The call asks for no looping, so the check that follows would fail if an unknown name still
    // changed the playback state.
    f.timeline->play("missing", false);  // logged, nothing changes
    EXPECT_TRUE(f.timeline->isLooping());
}

TEST(ActionTimeline, ASpeedOfZeroStandsStill) {
    Fixture f(10);
    f.position(0, 0);
    f.position(10, 100);
    f.timeline->setTimeSpeed(0.0f);
    f.timeline->gotoFrameAndPlay(0, false);
    // Three times the duration, enough to finish at normal speed.
    f.frames(30);
    EXPECT_EQ(f.node->getPositionX(), 0.0f);
    EXPECT_FALSE(f.timeline->isDone());
}

TEST(ActionTimeline, ClonesShareNothingWithTheOriginal) {
    Fixture f(10);
    f.position(0, 0);
    f.timeline->addAnimationInfo({"a", 0, 5});
    eng::RefPtr<ActionTimeline> copy(f.timeline->clone());
    auto* moved = dynamic_cast<PositionFrame*>(copy->getTracks()[0]->getFrames()[0].get());
    ASSERT_NE(moved, nullptr);
    // Changing the copy and then reading the original shows that the frames themselves were
    // cloned, not just the list holding them.
    moved->setPosition(eng::Vec2(7, 7));
    EXPECT_EQ(dynamic_cast<PositionFrame*>(f.track->getFrames()[0].get())->getPosition(), eng::Vec2(0, 0));
    EXPECT_TRUE(copy->hasAnimationInfo("a"));
    EXPECT_EQ(copy->getDuration(), 10);
}

}  // namespace
