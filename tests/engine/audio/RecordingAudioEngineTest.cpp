/*
 * Checks an engine whose sounds end by hand: finish() ends one, and its callback waits for the
 * next update(). The test then compares ids, volumes and the recorded calls with what the mixer
 * would do. A second test swaps the engine behind AudioEngine::instance() and sets null again at
 * its end, so that no engine is left for later tests.
 */
#include <gtest/gtest.h>

#include "engine/audio/RecordingAudioEngine.h"

namespace {

using eng::AudioEngine;
using eng::AudioState;
using eng::RecordingAudioEngine;

// The recording engine stands in for the mixer in callers' tests, so it must
// keep the same id rules.
TEST(RecordingAudioEngineTest, KeepsTheMixerRules) {
    RecordingAudioEngine audio;
    audio.markMissing("sound/gone.mp3");
    EXPECT_EQ(audio.play("sound/gone.mp3"), AudioEngine::kInvalidId);

    const int effect = audio.play("sound/a.mp3", false, 0.5f);
    const int music = audio.playMusic("sound/bgm.mp3", true, 1.0f);
    int finished = 0;
    audio.setFinishCallback(effect, [&finished](int, const std::string&) { ++finished; });

    audio.setMasterEffectVolume(0.0f, true);
    EXPECT_FLOAT_EQ(audio.heardVolume(effect), 0.0f);
    EXPECT_FLOAT_EQ(audio.heardVolume(music), 1.0f) << "music is not scaled by the effect master";

    audio.finish(effect);
    EXPECT_EQ(audio.getState(effect), AudioState::Invalid);
    EXPECT_EQ(finished, 0) << "callbacks wait for update()";
    audio.update();
    EXPECT_EQ(finished, 1);

    const int next = audio.playMusic("sound/bgm2.mp3", true, 1.0f);
    EXPECT_EQ(audio.getState(music), AudioState::Invalid);
    EXPECT_EQ(audio.getMusicId(), next);
    // The refused call is recorded too, with its id of -1, and shows the defaults play() fills in.
    EXPECT_EQ(audio.calls().front(), "play sound/gone.mp3 loop=0 volume=1.00 -> -1");
}

TEST(AudioEngineTest, SilentUntilAnEngineIsSet) {
    AudioEngine::setInstance(nullptr);
    // With no engine set, instance() still returns an object that can be called.
    EXPECT_EQ(AudioEngine::instance()->play("sound/a.mp3"), AudioEngine::kInvalidId);
    AudioEngine::setInstance(std::make_unique<RecordingAudioEngine>());
    EXPECT_GE(AudioEngine::instance()->play("sound/a.mp3"), 0);
    AudioEngine::setInstance(nullptr);
}

}  // namespace
