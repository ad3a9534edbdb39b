/*
 * Checks how YRUtils reads curves from property lists, starts particle effects and changes scenes.
 * The curve and particle tests first write a small file, then load it by the same relative name
 * and inspect the points, actions or node that come back. Time moves through robot, so the
 * durations in the files and calls decide how far each test has to advance. Files that are missing
 * or empty must give empty results or null.
 */
#include <gtest/gtest.h>

#include "../fixtures/GLPackTest.h"
#include "engine/actions/Action.h"
#include "engine/actions/Sequence.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/transitions/TransitionFade.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/platform/YRUtils.h"
#include "support/LogCapture.h"

namespace {

// Three anchors on a straight line, x = 0, 100, 200; controls a third of the way.
const char* const kCurves = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>points</key><array>
    <string>{0,0}|{0,0}|{33.333333,0}</string>
    <string>{100,0}|{66.666667,0}|{133.333333,0}</string>
    <string>{200,0}|{166.666667,0}|{200,0}</string>
  </array>
  <key>curves</key><array><string>0,1,2</string><string>2</string></array>
</dict></plist>)";

// Adds nothing to GLPackTest; it gives these tests a suite name of their own.
class BezierAndParticleFiles : public GLPackTest {};

TEST_F(BezierAndParticleFiles, SegmentsPolylinesAndActionsFromAPropertyList) {
    writeText("paths/line.plist", kCurves);

    // Each entry of curves lists indices into points, so "0,1,2" gives three anchors and "2" gives
    // one.
    const auto segments = YRUtils::preReadBezierPlist("paths/line.plist");
    ASSERT_EQ(segments.size(), 2u);
    ASSERT_EQ(segments[0].size(), 3u);
    EXPECT_EQ(segments[0][1].endPosition, eng::Vec2(100, 0));
    EXPECT_NEAR(segments[0][1].controlPoint1.x, 66.666667f, 1e-3);
    EXPECT_NEAR(segments[0][1].controlPoint2.x, 133.333333f, 1e-3);

    // Each segment leaves out its own end point, because the next segment starts there; otherwise
    // (100, 0) would appear twice.
    const auto polylines = YRUtils::readBezierPonitsFromPlist("paths/line.plist", 10, 10);
    ASSERT_EQ(polylines.size(), 2u);
    // Two segments of 9 points each, then the last anchor itself.
    ASSERT_EQ(polylines[0].size(), 19u);
    EXPECT_EQ(polylines[0].back(), eng::Vec2(200, 0));
    EXPECT_TRUE(polylines[1].empty()) << "one anchor makes no polyline";

    // The duration is per move, not for the whole path: two moves of 0.5 s end after 1 s.
    const auto actions = YRUtils::readBezierActionPlist("paths/line.plist", 0.5f, false);
    ASSERT_EQ(actions.size(), 2u);
    ASSERT_EQ(actions[0].size(), 3u) << "a place, then one move per further anchor";
    eng::Node* walker = eng::Node::create();
    // Starts far off the curve, so the positions checked below must come from the file's anchors
    // and not from where the node stood.
    walker->setPosition(999, 999);
    robot.scene()->addChild(walker);
    // The actions are autoreleased: run them in this frame, as a sequence.
    walker->runAction(eng::Sequence::create(actions[0]));
    robot.advance(0.5f);
    EXPECT_TRUE(walker->getPosition().fuzzyEquals(eng::Vec2(100, 0), 0.5f)) << walker->getPosition().x;
    // 1.05 s have now passed, just over the 1 s of both moves, so the end can be checked with a
    // much tighter tolerance.
    robot.advance(0.55f);
    EXPECT_TRUE(walker->getPosition().fuzzyEquals(eng::Vec2(200, 0), 1e-3f)) << walker->getPosition().x;
}

TEST_F(BezierAndParticleFiles, FilesWithoutPointsOrCurvesGiveNothing) {
    // The points array is there but empty, and the curves key is absent.
    writeText("paths/bad.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict><key>points</key>
        <array/></dict></plist>)");
    // Must exist before the calls, since each of the two failures is expected to log at least one
    // line.
    testing_support::LogCapture log;
    EXPECT_TRUE(YRUtils::preReadBezierPlist("paths/bad.plist").empty());
    EXPECT_TRUE(YRUtils::readBezierActionPlist("paths/missing.plist", 1.0f, false).empty());
    EXPECT_GE(log.lines().size(), 2u);
}

TEST_F(BezierAndParticleFiles, ParticlesPlayAtTheParentsCentreUnderTheirFileName) {
    writeText("particles/puff.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>maxParticles</key><integer>10</integer><key>duration</key><real>0.2</real>
        <key>particleLifespan</key><real>0.2</real><key>emitterType</key><integer>0</integer>
        </dict></plist>)");
    eng::Node* parent = eng::Node::create();
    // With a zero vector passed as the position argument, the particles sit at half this size:
    // (200 / 2, 100 / 2) = (100, 50).
    parent->setContentSize(eng::Size(200, 100));
    robot.scene()->addChild(parent);
    eng::ParticleSystem* particles =
        YRUtils::playParticle("particles/puff.plist", parent, 5, true, true, eng::Vec2(), 2.0f, 30.0f);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->getPosition(), eng::Vec2(100, 50));
    EXPECT_EQ(particles->getName(), "particles/puff.plist");
    EXPECT_EQ(particles->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(particles->getScale(), 2.0f);
    // Emission lasts 0.2 s and a particle lives 0.2 s, so all is over after about 0.4 s. From here
    // on the node is looked up by name, as the raw pointer may no longer be valid.
    robot.advance(1.0f);
    EXPECT_EQ(parent->getChildByName("particles/puff.plist"), nullptr) << "auto-removed when finished";
    EXPECT_EQ(YRUtils::playParticle("particles/none.plist", parent, 0, true, true, eng::Vec2(), 1, 0), nullptr);
}

class SceneChanges : public GLPackTest {};

TEST_F(SceneChanges, ShowSceneReplacesAtOnceOrThroughATransition) {
    enum class Way { AtOnce, FadeTime, Transition };
    // transitionFirst tells whether the running scene is a transition one frame after the call.
    struct Case { const char* name; Way way; bool transitionFirst; };
    const Case cases[] = {
        {"fade time 0: at once", Way::AtOnce, false},
        {"fade time 0.5: a fade", Way::FadeTime, true},
        {"a transition given", Way::Transition, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Director* director = eng::Director::getInstance();
        // Holds its own reference, so the pointer stays valid for the comparison at the end of the
        // case whatever the director releases.
        eng::RefPtr<eng::Scene> next(eng::Scene::create());
        switch (c.way) {
            case Way::AtOnce: YRUtils::showScene(next.get(), 0.0f); break;
            case Way::FadeTime: YRUtils::showScene(next.get(), 0.5f); break;
            case Way::Transition: YRUtils::showScene(eng::TransitionFade::create(0.5f, next.get())); break;
        }
        // One frame lets the director take up the new scene; during a fade the running scene is
        // the transition that wraps next.
        robot.frame();
        const bool inTransition = dynamic_cast<eng::TransitionScene*>(director->getRunningScene()) != nullptr;
        EXPECT_EQ(inTransition, c.transitionFirst);
        // Longer than the 0.5 s fade, so the transition has handed over to next itself.
        robot.advance(0.7f);
        EXPECT_EQ(director->getRunningScene(), next.get());
    }
}

}  // namespace
