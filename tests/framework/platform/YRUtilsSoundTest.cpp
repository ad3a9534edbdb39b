/*
 * Checks effects and background music in YRUtils: registering and playing by key, muting, fading
 * and stopping. The tests call YRUtils and then ask the recording engine about the same sound id,
 * comparing its state, its set volume or the volume heard. Mute switches and volumes are static in
 * YRUtils, and muting must silence a sound without losing the volume it was given. Fades advance
 * through robot.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "framework/platform/YRUtils.h"
#include "support/LogCapture.h"
#include "support/Robot.h"
#include "support/SoundPack.h"

namespace {

// Sound tests play through the recording engine, with two real (empty) sound
// files in a temporary pack and a temporary settings store.
class YRUtilsSound : public ::testing::Test {
protected:
    // The files are added before the pack is installed, and the engine is fetched after that.
    // GoogleTest runs TearDown even when the assertion here fails.
    void SetUp() override {
        ASSERT_TRUE(pack_.ok());
        for (const char* file : {"sound/click.mp3", "sound/bgm.mp3", "sound/bgm2.mp3"}) pack_.addFile(file);
        pack_.install();
        audio = pack_.audio();
    }
    void TearDown() override { pack_.uninstall(); }

    // Declared before pack_, so it is built first and destroyed last.
    testing_support::Robot robot;
    // Borrowed from pack_; the fixture does not delete it.
    eng::RecordingAudioEngine* audio = nullptr;

private:
    SoundPack pack_;
};

TEST_F(YRUtilsSound, EffectsPlayByTheirKey) {
    YRUtils::addEffect("sound/click.mp3");
    YRUtils::addEffect("sound/missing.mp3");  // logged, not registered
    // The key is the file name without folder and extension, which is why "click.mp3" is refused
    // below.
    EXPECT_EQ(YRUtils::getEffectFileNameByKey("click"), "sound/click.mp3");
    EXPECT_GE(YRUtils::playEffect("click"), 0);
    EXPECT_EQ(YRUtils::playEffect("click.mp3"), -1);
    EXPECT_EQ(YRUtils::playEffect("missing"), -1);
    // The exceptions are given as full paths, not as keys.
    YRUtils::clearAllEffectExcept({"sound/click.mp3"});
    EXPECT_EQ(YRUtils::s_effectVector, std::vector<std::string>{"sound/click.mp3"});
}

TEST_F(YRUtilsSound, MutedEffectsStillGetIdsAndUnmutingRestoresThem) {
    YRUtils::addEffect("sound/click.mp3");
    YRUtils::setIsEffectMute(true);
    // Playing while muted starts the sound at volume 0 and keeps the requested 0.5 for later, so a
    // caller gets a usable id either way.
    const int id = YRUtils::playEffect("click", false, 0.5f);
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(audio->heardVolume(id), 0.0f);
    YRUtils::setIsEffectMute(false);
    EXPECT_FLOAT_EQ(audio->heardVolume(id), 0.5f);
    // The switch is saved at once.
    EXPECT_EQ(eng::SettingsStore::getInstance()->getIntegerForKey("isEffectMute", -1), 0);
}

TEST_F(YRUtilsSound, MusicKeepsPlayingTheSameFileAndReplacesAnother) {
    // Asking for the file that already plays returns its running id. Another file stops the first,
    // whose id then becomes Invalid.
    const int first = YRUtils::playBackgroundMusic("sound/bgm.mp3", 1.0f);
    EXPECT_EQ(YRUtils::playBackgroundMusic("sound/bgm.mp3", 1.0f), first);
    const int second = YRUtils::playBackgroundMusic("sound/bgm2.mp3", 1.0f);
    EXPECT_NE(second, first);
    EXPECT_EQ(audio->getState(first), eng::AudioState::Invalid);
}

TEST_F(YRUtilsSound, MutedMusicRemembersItsVolume) {
    const int id = YRUtils::playBackgroundMusic("sound/bgm.mp3", 1.0f);
    YRUtils::setIsBGMusicMute(true);
    // Setting a volume while muted stores it without making it heard; unmuting then applies 0.5
    // and not the original 1.0.
    YRUtils::setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->heardVolume(id), 0.0f);
    YRUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(audio->heardVolume(id), 0.5f);
}

TEST_F(YRUtilsSound, FadeOutStopsAndReportsDone) {
    YRUtils::addEffect("sound/click.mp3");
    // Looped, so it is the fade that ends the sound and not the end of the file.
    const int id = YRUtils::playEffect("click", true, 1.0f);
    bool done = false;
    // The callback writes to a local by reference, so the fade has to finish before this test
    // returns.
    const std::string key = YRUtils::stopEffectFadeOut(id, 1.0f, 0.0f, [&] { done = true; });
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(key.rfind("_effectTimer", 0), 0u);
    robot.advance(0.5f);
    // Halfway from 1 to 0 is about 0.5; the wide bounds allow for frame steps.
    EXPECT_GT(audio->getVolume(id), 0.3f);
    EXPECT_LT(audio->getVolume(id), 0.7f);
    robot.advance(0.6f);
    EXPECT_TRUE(done);
    EXPECT_EQ(audio->getState(id), eng::AudioState::Invalid);
}

TEST_F(YRUtilsSound, MusicFadesRespectTheMuteSwitch) {
    // FromStart mutes once the music plays but before the fade begins; HalfWay mutes 0.5 s into
    // the fade.
    enum class Mute { Never, FromStart, HalfWay };
    struct Case {
        const char* name;
        Mute mute;
        float from, to;
        // Heard volumes, not stored ones. For the audible case, halfway is 1.0 + (0.2 - 1.0) * 0.5
        // = 0.6.
        float heardHalfWay, heardAtEnd;
    };
    const Case cases[] = {
        {"audible fade down", Mute::Never, 1.0f, 0.2f, 0.6f, 0.2f},
        {"muted fade down stays silent", Mute::FromStart, 1.0f, 0.2f, 0.0f, 0.0f},
        {"muted fade up stays silent", Mute::FromStart, 0.2f, 1.0f, 0.0f, 0.0f},
        {"muted half way goes silent", Mute::HalfWay, 1.0f, 0.2f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Music left from the previous case would keep its id and its faded volume when the same
        // file is asked for again.
        YRUtils::resetSoundState();
        YRUtils::setIsBGMusicMute(false);
        const int id = YRUtils::playBackgroundMusic("sound/bgm.mp3", c.from);
        if (c.mute == Mute::FromStart) YRUtils::setIsBGMusicMute(true);
        // Given the music's id, this also updates the stored music volume, as the check of
        // getBackgroundMusicVolume shows.
        YRUtils::setEffectVolumeFadeTo(id, 1.0f, c.to, 0.0f, false, nullptr);
        robot.advance(0.5f);
        if (c.mute == Mute::HalfWay) YRUtils::setIsBGMusicMute(true);
        // Lets the fade go on after the mute, which would show a step that ignores the switch. At
        // 0.52 s the audible case is at 0.584, within 0.03 of 0.6.
        robot.advance(0.02f);
        EXPECT_NEAR(audio->heardVolume(id), c.heardHalfWay, 0.03f);
        robot.advance(0.6f);
        EXPECT_NEAR(audio->heardVolume(id), c.heardAtEnd, 0.001f);
        EXPECT_FLOAT_EQ(YRUtils::getBackgroundMusicVolume(), c.to) << "the faded volume is kept";
        YRUtils::setIsBGMusicMute(false);
        EXPECT_NEAR(audio->heardVolume(id), c.to, 0.001f) << "unmuting plays at the faded volume";
    }
}

TEST_F(YRUtilsSound, StopAllEffectsSparesTheMusic) {
    YRUtils::addEffect("sound/click.mp3");
    const int music = YRUtils::playBackgroundMusic("sound/bgm.mp3", 1.0f);
    const int kept = YRUtils::playEffect("click", true);
    // The same key played twice gives two independent ids, so one can be kept while the other
    // stops.
    const int stopped = YRUtils::playEffect("click", true);
    YRUtils::stopAllEffectExcept({kept});
    EXPECT_EQ(audio->getState(music), eng::AudioState::Playing);
    EXPECT_EQ(audio->getState(kept), eng::AudioState::Playing);
    EXPECT_EQ(audio->getState(stopped), eng::AudioState::Invalid);
    EXPECT_TRUE(YRUtils::isEffectPlaying(stopped)) << "an absent id counts as playing";
    // To learn whether a sound has ended, use this call: isEffectPlaying also returns true for an
    // id the engine no longer has.
    EXPECT_FALSE(YRUtils::isEffectPlayingOrPaused(stopped));
}

}  // namespace

TEST_F(YRUtilsSound, MissingEffectIsAWarningNamingTheFile) {
    // With this level set, a message below Warn would not be captured and the line count would be
    // 0.
    eng::setLogLevel(eng::LogLevel::Warn);  // what a release build keeps
    testing_support::LogCapture log;
    YRUtils::addEffect("sound/missing.mp3");
    // Set back before the ASSERT, which returns from the test on failure and would leave the
    // global level at Warn.
    eng::setLogLevel(eng::LogLevel::Debug);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count("sound/missing.mp3"), 1u);
}
