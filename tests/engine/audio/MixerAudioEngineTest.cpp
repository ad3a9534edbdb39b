/*
 * Plays small generated WAV files through the real mixer engine on SDL's dummy driver, so no sound
 * hardware is needed. The fixture writes the files into a scratch folder and creates a fresh
 * engine for each test. A test starts sounds, keeps the ids it gets back and judges the engine
 * through those ids: state, file, volume and finish callbacks. Tests that wait for a sound to end
 * must keep calling update(), which updateUntil() does for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/MixerAudioEngine.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

using eng::AudioEngine;
using eng::AudioState;
using eng::MixerAudioEngine;

// WAV fields are little-endian, so the low byte goes first whatever the host's own order: 0x5622
// is written as 22 56.
void put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v & 0xff));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first keeps all four bytes little-endian: 22050 is 0x00005622 and becomes 22 56 00 00.
void put32(std::vector<uint8_t>* out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// Copies exactly four characters and no terminator, so a tag must have at least four; "fmt " needs
// its trailing space for this.
void putTag(std::vector<uint8_t>* out, const char* tag) { out->insert(out->end(), tag, tag + 4); }

// A mono 16-bit PCM file of a quiet square wave.
void writeWav(const std::string& path, double seconds) {
    const uint32_t rate = 22050;
    // The fraction is dropped: 0.05 s at 22050 Hz is 1102.5, so 1102 samples are written.
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::vector<uint8_t> bytes;
    putTag(&bytes, "RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus two bytes a sample. 1102 samples give 2240.
    put32(&bytes, 36 + samples * 2);
    putTag(&bytes, "WAVE");
    putTag(&bytes, "fmt ");
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put32(&bytes, 16);
    put16(&bytes, 1);  // PCM
    put16(&bytes, 1);  // mono
    put32(&bytes, rate);
    // Bytes per second: one channel of two bytes a sample, so 44100.
    put32(&bytes, rate * 2);
    // Bytes per sample frame, then bits per sample; both must agree with the mono 16-bit data
    // below.
    put16(&bytes, 2);
    put16(&bytes, 16);
    putTag(&bytes, "data");
    put32(&bytes, samples * 2);
    // The sign flips every 50 samples, so a full wave takes 100 and the tone is about 220 Hz. As
    // signed 16-bit values the levels are +1024 and -1024, near 3% of full scale.
    for (uint32_t i = 0; i < samples; ++i) put16(&bytes, (i / 50) % 2 ? 0x0400 : 0xfc00);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the engine opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// GoogleTest builds a new fixture object for each test, so ids, volumes and loaded sounds do not
// carry over from one test to the next.
class MixerAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before create(), because SDL picks its driver when audio is opened. The last
        // argument replaces a value already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder_ = scratch_.folder();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with an
        // empty folder or a null engine.
        ASSERT_FALSE(folder_.empty());
        shortWav_ = folder_ + "/blip.wav";
        longWav_ = folder_ + "/hum.wav";
        otherWav_ = folder_ + "/tune.wav";
        brokenWav_ = folder_ + "/broken.wav";
        // The short file is for tests that wait for an end; the two-second ones are for sounds
        // that must still be playing when checked, and the tests loop them for that reason.
        writeWav(shortWav_, 0.05);
        writeWav(longWav_, 2.0);
        writeWav(otherWav_, 2.0);
        // The file exists but has no RIFF header, so it fails in decoding and not in opening.
        std::ofstream(brokenWav_) << "this is not a sound";
        engine_ = MixerAudioEngine::create();
        ASSERT_NE(engine_, nullptr) << "the dummy audio driver should always open";
    }

    void TearDown() override {
        // Also runs after a failed SetUp(), when the pointer may still be null; reset() accepts
        // that.
        engine_.reset();
    }

    // Steps update() until `done` holds or a few real seconds passed. The
    // cap only keeps a broken build from hanging; nothing is timed.
    template <class Done>
    bool updateUntil(Done done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            // done() is asked before the clock, so a condition met by the last update() counts
            // even if the deadline has passed by then.
            if (std::chrono::steady_clock::now() > giveUp) return false;
            engine_->update();
            // Playback needs real time to move on; without the pause this loop would only spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Declared before the engine and so destroyed after it, as members go in reverse order.
    ScratchFolder scratch_;
    std::string folder_, shortWav_, longWav_, otherWav_, brokenWav_;
    std::unique_ptr<MixerAudioEngine> engine_;
};

// One looped sound is walked through the table. Each row starts from the state the row above left,
// so the order of the rows matters.
TEST_F(MixerAudioEngineTest, IdLifeCycle) {
    const int id = engine_->play(longWav_, true, 1.0f);
    ASSERT_GE(id, 0);
    struct Step {
        const char* name;
        void (AudioEngine::*action)(int);
        AudioState expected;
    };
    const Step steps[] = {
        {"pause", &AudioEngine::pause, AudioState::Paused},
        {"pause twice", &AudioEngine::pause, AudioState::Paused},
        {"resume", &AudioEngine::resume, AudioState::Playing},
        {"stop", &AudioEngine::stop, AudioState::Invalid},
        {"resume after stop does not revive", &AudioEngine::resume, AudioState::Invalid},
    };
    EXPECT_EQ(engine_->getState(id), AudioState::Playing);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        (engine_.get()->*step.action)(id);
        // The state is read after an update so that a change made by the engine's regular step
        // would show too, such as a stopped id coming back.
        engine_->update();
        EXPECT_EQ(engine_->getState(id), step.expected);
    }
    // An id that is no longer valid has no file and answers an empty string.
    EXPECT_EQ(engine_->getFile(id), "");
}

TEST_F(MixerAudioEngineTest, SoundThatEndsCallsBackOnceThenIsInvalid) {
    const int id = engine_->play(shortWav_, false, 1.0f);
    ASSERT_GE(id, 0);
    std::vector<std::pair<int, std::string>> calls;
    // The lambda holds a reference to the vector, which therefore has to outlive the updates
    // below.
    engine_->setFinishCallback(id, [&calls](int who, const std::string& file) { calls.emplace_back(who, file); });
    ASSERT_TRUE(updateUntil([&] { return !calls.empty(); }));
    // More updates after the end would expose a callback that is sent again for the same sound.
    for (int i = 0; i < 3; ++i) engine_->update();
    // Fatal, because calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, id);
    EXPECT_EQ(calls[0].second, shortWav_);
    EXPECT_EQ(engine_->getState(id), AudioState::Invalid);
}

TEST_F(MixerAudioEngineTest, StoppedSoundGetsNoFinishCallback) {
    const int id = engine_->play(shortWav_, false, 1.0f);
    ASSERT_GE(id, 0);
    int calls = 0;
    engine_->setFinishCallback(id, [&calls](int, const std::string&) { ++calls; });
    // Stopping by hand is not finishing, so the callback registered above has to be dropped.
    engine_->stop(id);
    // A later sound that does end shows updates are running.
    bool laterEnded = false;
    const int later = engine_->play(shortWav_, false, 1.0f);
    engine_->setFinishCallback(later, [&laterEnded](int, const std::string&) { laterEnded = true; });
    ASSERT_TRUE(updateUntil([&] { return laterEnded; }));
    // The first sound has the same length and started earlier, so it would have ended by now too
    // had stop() not ended it.
    EXPECT_EQ(calls, 0);
}

// The callback calls play() while update() is still running, so the engine must accept a new sound
// in the middle of reporting a finished one.
TEST_F(MixerAudioEngineTest, CallbackMayStartTheNextSound) {
    // Doubles as the "not called yet" mark. If play() failed inside the callback it would stay
    // invalid and the wait would give up.
    int second = AudioEngine::kInvalidId;
    const int first = engine_->play(shortWav_, false, 1.0f);
    engine_->setFinishCallback(first, [&](int, const std::string&) { second = engine_->play(longWav_, true, 1.0f); });
    ASSERT_TRUE(updateUntil([&] { return second != AudioEngine::kInvalidId; }));
    EXPECT_NE(second, first);
    EXPECT_EQ(engine_->getState(second), AudioState::Playing);
}

// Two of the effects share a file, which shows that sounds are kept by id and not by file name.
TEST_F(MixerAudioEngineTest, StopAllExceptKeepsOnlyTheListedIds) {
    const int a = engine_->play(longWav_, true, 1.0f);
    const int b = engine_->play(longWav_, true, 1.0f);
    const int c = engine_->play(otherWav_, true, 1.0f);
    const int music = engine_->playMusic(otherWav_, true, 1.0f);
    // The smallest of the four being valid means that all are.
    ASSERT_GE(std::min({a, b, c, music}), 0);

    engine_->stopAllExcept({b, music});

    struct Expect {
        const char* name;
        int id;
        AudioState state;
    };
    const Expect expected[] = {
        {"a stopped", a, AudioState::Invalid},
        {"b kept", b, AudioState::Playing},
        {"c stopped", c, AudioState::Invalid},
        {"music kept", music, AudioState::Playing},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(engine_->getState(e.id), e.state);
    }
}

TEST_F(MixerAudioEngineTest, PauseAllExceptAndResumeAllReachMusicToo) {
    const int effect = engine_->play(longWav_, true, 1.0f);
    const int kept = engine_->play(longWav_, true, 1.0f);
    const int music = engine_->playMusic(otherWav_, true, 1.0f);
    // The list names one of two effects on the same file; the track is not listed, so it pauses as
    // well.
    engine_->pauseAllExcept({kept});
    EXPECT_EQ(engine_->getState(effect), AudioState::Paused);
    EXPECT_EQ(engine_->getState(kept), AudioState::Playing);
    EXPECT_EQ(engine_->getState(music), AudioState::Paused);
    // A paused track keeps its id but does not count as playing.
    EXPECT_FALSE(engine_->isMusicPlaying());
    engine_->resumeAll();
    EXPECT_EQ(engine_->getState(effect), AudioState::Playing);
    EXPECT_EQ(engine_->getState(music), AudioState::Playing);
    EXPECT_TRUE(engine_->isMusicPlaying());
}

// Only one track plays at a time: starting another ends the current one and makes its id invalid.
TEST_F(MixerAudioEngineTest, SecondTrackReplacesTheFirst) {
    const int first = engine_->playMusic(longWav_, true, 0.5f);
    ASSERT_GE(first, 0);
    int finished = 0;
    engine_->setFinishCallback(first, [&finished](int, const std::string&) { ++finished; });
    const int second = engine_->playMusic(otherWav_, true, 0.8f);
    ASSERT_GE(second, 0);
    engine_->update();

    EXPECT_NE(first, second);
    EXPECT_EQ(engine_->getState(first), AudioState::Invalid);
    EXPECT_EQ(engine_->getState(second), AudioState::Playing);
    EXPECT_EQ(engine_->getMusicId(), second);
    EXPECT_EQ(engine_->getFile(second), otherWav_);
    // The tracks ask for different volumes, so 0.8 shows that the music volume follows the newer
    // track.
    EXPECT_FLOAT_EQ(engine_->getMusicVolume(), 0.8f);
    EXPECT_EQ(finished, 0) << "a replaced track did not finish";

    engine_->stopMusic();
    EXPECT_EQ(engine_->getMusicId(), AudioEngine::kInvalidId);
    EXPECT_FALSE(engine_->isMusicPlaying());
}

TEST_F(MixerAudioEngineTest, TrackThatEndsCallsBack) {
    const int id = engine_->playMusic(shortWav_, false, 1.0f);
    ASSERT_GE(id, 0);
    int finished = 0;
    engine_->setFinishCallback(id, [&finished](int, const std::string&) { ++finished; });
    ASSERT_TRUE(updateUntil([&] { return finished > 0; }));
    // The wait ends on the first update that raises the count, so 1 means that this update
    // reported the end a single time.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(engine_->getMusicId(), AudioEngine::kInvalidId);
}

TEST_F(MixerAudioEngineTest, BadFilesGiveInvalidIdAndOneLogLine) {
    struct Case {
        const char* name;
        std::string file;
        bool music;
    };
    const Case cases[] = {
        {"missing effect", folder_ + "/nothing.wav", false},
        {"undecodable effect", brokenWav_, false},
        {"missing track", folder_ + "/nothing.mp3", true},
        {"undecodable track", brokenWav_, true},
    };
    // A good track runs throughout, so each failing case can also show that it leaves the music
    // alone.
    const int playing = engine_->playMusic(longWav_, true, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case makes the count below cover this one call.
        testing_support::LogCapture log;
        const int id = c.music ? engine_->playMusic(c.file, true, 1.0f) : engine_->play(c.file, false, 1.0f);
        EXPECT_EQ(id, AudioEngine::kInvalidId);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(c.file), 1u) << "the line names the file";
        EXPECT_EQ(engine_->getMusicId(), playing) << "a failed track leaves the current one playing";
    }
    testing_support::LogCapture log;
    // With no id to return, preload() reports the failure as false, but it logs one line just as
    // play() does.
    EXPECT_FALSE(engine_->preload(folder_ + "/nothing.wav"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MixerAudioEngineTest, UncacheWhilePlayingStopsItAndPlayLoadsAgain) {
    ASSERT_TRUE(engine_->preload(longWav_));
    const int kept = engine_->play(otherWav_, true, 1.0f);
    const int first = engine_->play(longWav_, true, 1.0f);
    // The loaded sound is dropped while a channel uses it, so sounds made from that file must end
    // with it.
    engine_->uncache(longWav_);
    engine_->update();
    EXPECT_EQ(engine_->getState(first), AudioState::Invalid);
    EXPECT_EQ(engine_->getState(kept), AudioState::Playing) << "other files play on";
    // No preload() this time: play() has to load the file again by itself.
    const int again = engine_->play(longWav_, true, 1.0f);
    EXPECT_GE(again, 0);
    EXPECT_EQ(engine_->getState(again), AudioState::Playing);
}

TEST_F(MixerAudioEngineTest, ChannelsGrowWhenAllAreBusy) {
    const int before = engine_->channelCount();
    std::vector<int> ids;
    // Ten more sounds than there are channels, all looped so that none frees its channel during
    // the loop. With 8 channels this starts 18.
    for (int i = 0; i < before + 10; ++i) ids.push_back(engine_->play(longWav_, true, 0.1f));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine_->getState(ids[i]), AudioState::Playing);
    }
    // A lower bound only, so the engine is free to grow in larger steps.
    EXPECT_GE(engine_->channelCount(), before + 10);
    // std::unique() finds only neighbouring duplicates, so the ids are sorted first. This reorders
    // them, which is why the states are checked before.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "ids are never shared";
}

TEST_F(MixerAudioEngineTest, VolumesAreClampedAndKeptPerId) {
    struct Case {
        const char* name;
        float asked;
        float kept;
    };
    const Case cases[] = {{"inside", 0.25f, 0.25f}, {"above one", 3.0f, 1.0f}, {"below zero", -1.0f, 0.0f}};
    const int id = engine_->play(longWav_, true, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_->setVolume(id, c.asked);
        EXPECT_FLOAT_EQ(engine_->getVolume(id), c.kept);
    }
    engine_->setMasterEffectVolume(0.0f, true);
    EXPECT_FLOAT_EQ(engine_->getVolume(id), 0.0f) << "own volume is still the last one asked";
    // An id that names no sound reads as volume 0.
    EXPECT_FLOAT_EQ(engine_->getVolume(AudioEngine::kInvalidId), 0.0f);
}

}  // namespace

TEST_F(MixerAudioEngineTest, CutOffFilePlaysWhatThereIsWithOneLine) {
    const std::string cutWav = folder_ + "/cut.wav";
    writeWav(cutWav, 1.0);
    // One second is 44100 data bytes after a 44-byte header. Cutting at 20000 leaves the header
    // whole and still promising 44100 bytes, while only 19956 are there, about 0.45 s.
    ASSERT_EQ(::truncate(cutWav.c_str(), 20000), 0);
    for (bool music : {false, true}) {
        SCOPED_TRACE(music ? "track" : "effect");
        testing_support::LogCapture log;
        const int id = music ? engine_->playMusic(cutWav, false, 1.0f) : engine_->play(cutWav, false, 1.0f);
        // Unlike an undecodable file, a shortened one still gets a usable id; the log line is the
        // only sign.
        EXPECT_NE(id, AudioEngine::kInvalidId);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(cutWav), 1u);
        EXPECT_EQ(log.count("cut short"), 1u);
    }
}
