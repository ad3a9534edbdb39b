/*
 * Steps an animation mixer through small animations of known length and compares poses, playback
 * times and listener calls with values worked out by hand. Animations are set or queued on
 * numbered tracks, update() moves time forward and reports events, and apply() writes the
 * resulting pose into a rig, so a pose must be applied before it is read. The fixture's shared
 * mixer writes its events to a log. Table tests that need clean tracks or settings build their own
 * mixer from the same rig data.
 */
#include "engine/skeleton/AnimationMixer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/skeleton/RigFixture.h"

using namespace eng::skel;

namespace {

class AnimationMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = rig_fixture::makeData(nullptr);
        // Stops the setup before the null pointer would be dereferenced below.
        ASSERT_TRUE(data);
        rig = std::make_unique<Rig>(*data);
        mixer = std::make_unique<AnimationMixer>(*data);
        mixer->setListener(recorder("", &log));
    }

    // Writes "type:animation" (and "@time" for events) into `out`.
    static PlayListener recorder(const std::string& prefix, std::vector<std::string>* out) {
        return [prefix, out](PlayEntry* entry, PlayEventType type, const EventKey* key) {
            // Indexed by the numeric value of PlayEventType, so the names must stay in the order
            // of that enum.
            static const char* kNames[] = {"start", "end", "complete", "event"};
            std::string line = prefix + kNames[int(type)] + ":" + entry->animation()->name;
            if (key) {
                char at[32];
                // Two decimals keep float noise out of the log, so a key at 0.2 s is written as
                // "@0.20".
                std::snprintf(at, sizeof(at), "@%.2f", key->time);
                line += at;
            }
            out->push_back(line);
        };
    }
    // Applies the current state first, so the result reflects the latest update().
    float bodyRotation() {
        mixer->apply(*rig);
        return rig->findBone("body")->rotation;
    }

    // Rig and mixer are built from this data. Declared first, it is destroyed after both of them.
    std::unique_ptr<RigData> data;
    std::unique_ptr<Rig> rig;
    std::unique_ptr<AnimationMixer> mixer;
    std::vector<std::string> log;
};

}  // namespace

// A mix moves linearly from 180 to 90 over its duration. After 0.5 s of a 1 s mix the value is 180
// - 90 * 0.5 = 135; with a 2 s mix a quarter has passed, giving 180 - 90 * 0.25 = 157.5.
TEST_F(AnimationMixerTest, MixHalfwayBlendsThePoses) {
    // spinA holds body at 90+90, spinB at 90+0.
    struct Case {
        const char* name;
        float mix;
        float afterHalfSecond;
        float afterFullSecond;
    };
    const Case cases[] = {
        {"no mix: cuts at once", 0.0f, 90, 90},
        {"one second mix", 1.0f, 135, 90},
        {"two second mix", 2.0f, 157.5f, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig->setToSetupPose();
        mixer->setMix("spinA", "spinB", c.mix);
        // From the second row on this replaces the previous row's spinB. No mix was set in that
        // direction, so the pose must be back at a full 180 before the blend under test begins.
        mixer->setAnimation(0, "spinA", true);
        mixer->update(0.2f);
        EXPECT_FLOAT_EQ(bodyRotation(), 180);
        mixer->setAnimation(0, "spinB", true);
        mixer->update(0.5f);
        EXPECT_NEAR(bodyRotation(), c.afterHalfSecond, 1e-3f);
        mixer->update(0.5f);
        EXPECT_NEAR(bodyRotation(), c.afterFullSecond, 1e-3f);
    }
}

TEST_F(AnimationMixerTest, DefaultMixAppliesToPairsNotSet) {
    mixer->setDefaultMix(1.0f);
    mixer->setAnimation(0, "spinA", false);
    mixer->update(0.1f);
    PlayEntry* b = mixer->setAnimation(0, "spinB", false);
    EXPECT_FLOAT_EQ(b->mixDuration(), 1.0f);
    // Mixes are set per ordered pair: this covers spinB to spinA and overrides the default there,
    // while spinA to spinB used the default of 1 s above.
    mixer->setMix("spinB", "spinA", 0.25f);
    EXPECT_FLOAT_EQ(mixer->getMix(data->findAnimation("spinB"), data->findAnimation("spinA")), 0.25f);
}

TEST_F(AnimationMixerTest, NegativeTimeScalePlaysBackwardsFromTheEnd) {
    // "move" lasts 2 s.
    struct Step {
        // Steps stay positive; the negative scale alone reverses the direction.
        float dt;
        float animationTime;
        // Running total since the entry started, not the count for this step.
        int completes;
    };
    struct Case {
        const char* name;
        bool loop;
        // Called once the entry exists and before the first step, so a case can set a scale or
        // play forward first.
        std::function<void(AnimationMixer&, PlayEntry&)> prepare;
        std::vector<Step> steps;
    };
    // An entry reversed at its start begins from the end: 2 - 0.5 = 1.5. The next 1.6 s would
    // reach -0.1, so the time stops at 0 and one completion is reported, with no more for later
    // steps. An entry already at 1.99 continues from there to 0.99. When looping, 1.5 - 2.0 = -0.5
    // wraps to 1.5 and counts as one completion.
    const Case cases[] = {
        {"entry scale -1",
         false,
         [](AnimationMixer&, PlayEntry& e) { e.setTimeScale(-1); },
         {{0.5f, 1.5f, 0}, {1.6f, 0.0f, 1}, {1.0f, 0.0f, 1}}},
        {"mixer scale -1",
         false,
         [](AnimationMixer& m, PlayEntry&) { m.setTimeScale(-1); },
         {{0.5f, 1.5f, 0}, {1.5f, 0.0f, 1}, {0.5f, 0.0f, 1}}},
        {"played forward to just before the end, then reversed",
         false,
         [](AnimationMixer& m, PlayEntry& e) {
             m.update(1.99f);
             e.setTimeScale(-1);
         },
         {{1.0f, 0.99f, 0}, {1.0f, 0.0f, 1}}},
        {"looping backwards wraps past 0",
         true,
         [](AnimationMixer&, PlayEntry& e) { e.setTimeScale(-1); },
         {{0.5f, 1.5f, 0}, {2.0f, 1.5f, 1}, {1.0f, 0.5f, 1}, {1.0f, 1.5f, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate mixer per row, because the scale that one case sets on the mixer would
        // otherwise carry over.
        AnimationMixer m(*data);
        int completes = 0;
        m.setListener([&](PlayEntry*, PlayEventType type, const EventKey*) {
            if (type == PlayEventType::Complete) ++completes;
        });
        PlayEntry* entry = m.setAnimation(0, "move", c.loop);
        ASSERT_TRUE(entry);
        c.prepare(m, *entry);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            m.update(c.steps[i].dt);
            EXPECT_NEAR(entry->animationTime(), c.steps[i].animationTime, 1e-4f);
            EXPECT_EQ(completes, c.steps[i].completes);
        }
    }
}

TEST_F(AnimationMixerTest, ListenerOrderAcrossAQueuedAnimation) {
    PlayEntry* walk = mixer->setAnimation(0, "walk", false);  // 1 s, steps at 0.25 and 0.75
    ASSERT_TRUE(walk);
    // Attached after setAnimation() has already reported the start, so the log has "start:walk"
    // without an "entry" line. For later events the entry's own listener is called before the
    // mixer's.
    walk->setListener(recorder("entry ", &log));
    mixer->addAnimation(0, "short", false, 0);  // 0.5 s, shout at 0.2
    mixer->update(0.5f);
    // Walk reaches 1.1 s in this step. Its 0.75 event, completion and end are all reported before
    // short starts, and the spare 0.1 s goes to short.
    mixer->update(0.6f);  // walk ends at 1.0; short plays the last 0.1 s
    mixer->update(0.2f);
    mixer->update(0.3f);
    // Completing does not take a one-shot off its track. Short completed in the step before, but
    // its end is reported when the track is cleared.
    mixer->clearTrack(0);
    const std::vector<std::string> expected = {
        "start:walk",
        "entry event:walk@0.25", "event:walk@0.25",
        "entry event:walk@0.75", "event:walk@0.75",
        "entry complete:walk", "complete:walk",
        "entry end:walk", "end:walk",
        "start:short",
        "event:short@0.20",
        "complete:short",
        "end:short",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(mixer->getCurrent(0), nullptr);
}

TEST_F(AnimationMixerTest, ListenerMayStartAnotherAnimation) {
    mixer->setListener([&](PlayEntry* entry, PlayEventType type, const EventKey*) {
        // The key is left out on purpose, so the event is logged without a time.
        recorder("", &log)(entry, type, nullptr);
        if (type == PlayEventType::Complete && entry->animation()->name == "short") {
            // Called while update() is still reporting events, so the mixer has to accept a change
            // of track at that point. The old entry's end must still come before the new one's
            // start. The name test keeps a completion of spinA from starting it again.
            mixer->setAnimation(0, "spinA", true);
        }
    });
    mixer->setAnimation(0, "short", false);
    // Passes both the event at 0.2 s and the end at 0.5 s in one step.
    mixer->update(0.6f);
    mixer->update(0.1f);
    const std::vector<std::string> expected = {"start:short", "event:short", "complete:short", "end:short",
                                               "start:spinA"};
    EXPECT_EQ(log, expected);
    ASSERT_TRUE(mixer->getCurrent(0));
    EXPECT_EQ(mixer->getCurrent(0)->animation()->name, "spinA");
}

TEST_F(AnimationMixerTest, QueueTimingAndDelays) {
    struct Case {
        const char* name;
        bool firstLoops;
        // A positive delay counts from the start of the entry before. Zero means its end, and a
        // negative value that long before its end: walk lasts 1 s, so -0.5 starts short at 0.5 s.
        float delay;
        std::vector<float> steps;
        const char* currentAfter;
        // Time past the switch is carried over: 0.4 s played with a start at 0.3 s leaves 0.1 s.
        // In the looping row 0.9 s is short of the first loop's end, so walk is still current.
        float trackTimeAfter;
    };
    const Case cases[] = {
        {"after a one-shot ends", false, 0, {0.5f, 0.6f}, "short", 0.1f},
        {"after one loop of a looping entry", true, 0, {0.5f, 0.4f}, "walk", 0.9f},
        {"fixed delay", true, 0.3f, {0.2f, 0.2f}, "short", 0.1f},
        {"negative delay starts before the end", false, -0.5f, {0.4f, 0.2f}, "short", 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationMixer m(*data);
        m.setAnimation(0, "walk", c.firstLoops);
        m.addAnimation(0, "short", false, c.delay);
        for (float dt : c.steps) m.update(dt);
        ASSERT_TRUE(m.getCurrent(0));
        EXPECT_EQ(m.getCurrent(0)->animation()->name, c.currentAfter);
        EXPECT_NEAR(m.getCurrent(0)->trackTime(), c.trackTimeAfter, 1e-4f);
    }
}

TEST_F(AnimationMixerTest, DelayedStartOnAnEmptyTrack) {
    // With nothing playing before it, the delay counts from this call. After 0.6 s the entry
    // starts with 0.1 s already on it, and the start is not reported until then.
    PlayEntry* entry = mixer->addAnimation(1, "short", false, 0.5f);
    ASSERT_TRUE(entry);
    mixer->update(0.3f);
    EXPECT_TRUE(log.empty());
    mixer->update(0.3f);
    EXPECT_EQ(log, (std::vector<std::string>{"start:short"}));
    EXPECT_NEAR(entry->trackTime(), 0.1f, 1e-4f);
    // The count is the highest track index plus one, so using track 1 alone gives 2.
    EXPECT_EQ(mixer->trackCount(), 2);
}

TEST_F(AnimationMixerTest, UnknownNamesAndTracksAreRefused) {
    EXPECT_EQ(mixer->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(mixer->addAnimation(0, "fly", true, 0), nullptr);
    EXPECT_EQ(mixer->setAnimation(-1, "walk", true), nullptr);
    EXPECT_EQ(mixer->getCurrent(7), nullptr);
    // The log must stay empty for the refused calls above as well.
    mixer->clearTrack(7);  // nothing there: no event, no crash
    EXPECT_TRUE(log.empty());
}

TEST_F(AnimationMixerTest, WhatOnlyTheOldAnimationKeyedGoesBack) {
    // "move" turns and shifts body (to 180 and x 20 after 1 s); "curvy" keys
    // only the arm; spinA / spinB hold body at 180 / 90.
    struct Case {
        const char* name;
        const char* base;  // on track 0 under the test track, or null
        int track;
        const char* first;
        float mix;
        float rotationAfterHalf, xAfterHalf;
        float rotationAfterWhole, xAfterWhole;
    };
    const Case cases[] = {
        {"cut on track 0: back to setup", nullptr, 0, "move", 0.0f, 90, 10, 90, 10},
        {"mix on track 0: eased back to setup", nullptr, 0, "move", 1.0f, 135, 15, 90, 10},
        {"cut on track 1: the track below shows", "spinA", 1, "spinB", 0.0f, 180, 10, 180, 10},
        {"mix on track 1: fades to the track below", "spinA", 1, "spinB", 1.0f, 135, 10, 180, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r(*data);
        AnimationMixer m(*data);
        // Rows with a base have a track below to fall back on; the others fall back to the setup
        // pose, where body is at 90 and x at 10.
        if (c.base) m.setAnimation(0, c.base, true);
        m.setAnimation(c.track, c.first, false);
        m.setMix(c.first, "curvy", c.mix);
        m.update(1.0f);
        // This leaves the old animation's values in the rig, and the rig is not reset afterwards,
        // so the mixer itself has to undo what curvy does not key.
        m.apply(r);
        m.setAnimation(c.track, "curvy", false);
        const RigBone& body = *r.findBone("body");
        // Halfway through a 1 s mix, move's values lie midway to setup: (180 + 90) / 2 = 135 and
        // (20 + 10) / 2 = 15. On track 1, spinB's 90 fades towards the 180 of spinA below, also
        // giving 135.
        m.update(0.5f);
        m.apply(r);
        EXPECT_NEAR(body.rotation, c.rotationAfterHalf, 1e-3f);
        EXPECT_NEAR(body.x, c.xAfterHalf, 1e-3f);
        m.update(0.5f);
        m.apply(r);
        m.update(0.1f);  // the finished mix is dropped now
        m.apply(r);
        EXPECT_NEAR(body.rotation, c.rotationAfterWhole, 1e-3f);
        EXPECT_NEAR(body.x, c.xAfterWhole, 1e-3f);
    }

    // A keyed attachment comes back too: "walk" hides the face at 0.5 s.
    rig->setSkin("red");
    const Attachment* face = rig->findSlot("headSlot")->attachment;
    ASSERT_TRUE(face);
    mixer->setAnimation(0, "walk", false);
    mixer->update(0.6f);
    mixer->apply(*rig);
    EXPECT_EQ(rig->findSlot("headSlot")->attachment, nullptr);
    EXPECT_EQ(rig->drawOrder()[2], rig->findSlot("bodySlot"));
    // No mix is set for this pair, so one short update is enough for attachment, draw order and
    // colour to be restored at once.
    mixer->setAnimation(0, "spinA", true);
    mixer->update(0.1f);
    mixer->apply(*rig);
    EXPECT_EQ(rig->findSlot("headSlot")->attachment, face);
    EXPECT_EQ(rig->drawOrder()[0], rig->findSlot("bodySlot"));
    EXPECT_NEAR(rig->findSlot("bodySlot")->color.r, 1.0f, 1e-5f);  // walk's colour keys undone
}
