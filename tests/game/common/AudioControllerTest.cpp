/*
 * Checks which files a sound controller asks for, when, and how often, by reading back the text
 * lines a recording audio engine keeps for its calls. A test plays or stops keys, steps frames on
 * the manual clock, and compares the lines added since the last clear. The controller under test
 * is new for each test, but the catalogue, YRUtils and Common::sound are shared by the whole
 * process, so tests that change them have to put them back. Timing checks allow for the controller
 * acting on its own tick and not at the exact millisecond.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/common/Common.h"
#include "Classes/common/QVAudioControllerT.h"
#include "Classes/common/SoundTemplate.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "framework/platform/YRUtils.h"
#include "support/LogCapture.h"
#include "support/Robot.h"
#include "support/SoundPack.h"

namespace {

using Controller = QVAudioControllerT<SoundTemplate>;

// A temporary pack holding every file the catalogue names, a temporary
// settings store, the recording audio engine and a manual clock.
class AudioController : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pack_.ok());
        SoundCatalogue::size();  // builds the catalogue
        for (const auto& entry : SoundCatalogue::mapdata) {
            std::vector<std::string> files;
            // A row names its files in one string with colons between them, so "a.mp3:b.mp3" adds
            // two files to the pack.
            Controller::split(entry.second->files, ":", files);
            for (const std::string& file : files) pack_.addFile(file);
        }
        // Installed only once all files are in, and the engine pointer is fetched after that.
        pack_.install();
        audio = pack_.audio();
    }
    void TearDown() override {
        // This controller is global and outlives the fixture, so its sounds are released while the
        // pack's engine is still installed.
        Common::sound.releaseAllSound();
        pack_.uninstall();
    }

    // The files the engine was asked to play, in order, since the last clear.
    std::vector<std::string> played(const char* verb = "play ") const {
        std::vector<std::string> files;
        for (const std::string& line : audio->calls())
            if (line.rfind(verb, 0) == 0) {
                // Takes the word after the verb: "play sound/a.mp3 loop=1" gives "sound/a.mp3".
                // The space that ends the default verb keeps "playMusic" lines out. A line with no
                // further space is taken to its end, since substr cuts an overlong length.
                const size_t begin = std::string(verb).size();
                files.push_back(line.substr(begin, line.find(' ', begin) - begin));
            }
        return files;
    }
    size_t count(const std::string& prefix) const {
        return std::count_if(audio->calls().begin(), audio->calls().end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    int64_t now() { return robot.clock().milliseconds(); }
    // Steps frames until the condition holds; the milliseconds it took.
    int64_t millisecondsUntil(const std::function<bool()>& condition, float maxSeconds) {
        // A timeout is recorded as a failure but does not end the test here: the fatal ASSERT
        // forms cannot be used in a function that returns a value. Callers then still get the time
        // that passed.
        const int64_t start = now();
        EXPECT_TRUE(robot.waitUntil(condition, maxSeconds));
        return now() - start;
    }
    void removeFromPack(const std::string& file) { pack_.removeFile(file); }

    testing_support::Robot robot;
    eng::RecordingAudioEngine* audio = nullptr;
    Controller sound;

private:
    SoundPack pack_;
};

// How late a timed action may be: it waits for the next 100 ms tick, and the test notices it only
// at the end of a frame, 16.7 ms rounded up.
constexpr int64_t kTickMs = 100;
constexpr int64_t kFrameMs = 17;

TEST_F(AudioController, PreloadRegistersEachFileOnce) {
    sound.preload("Common");
    EXPECT_EQ(count("preload "), 5u);
    EXPECT_EQ(YRUtils::getEffectFileNameByKey("camera"), "sound/camera.wav");
    audio->clearCalls();
    sound.preload("Common");
    EXPECT_EQ(count("preload "), 0u) << "a second preload registers nothing new";

    // Two keys share the dog's barks: registered once, counted twice.
    sound.preload("General");
    sound.preload("P003");
    // The count follows the groups that name a file, not the calls to the engine. Both groups name
    // this bark, so it stands at 2 with one preload line, while the button stays at 1 although
    // "Common" was preloaded twice.
    EXPECT_EQ(sound.getFileCounts().at("sound/General_dog01.mp3"), 2);
    EXPECT_EQ(count("preload sound/General_dog01.mp3"), 1u);
    EXPECT_EQ(sound.getFileCounts().at("sound/button.mp3"), 1);
}

TEST_F(AudioController, LoadCommonEffectPreloadsTheSharedGroups) {
    // Starts from an empty registration list, as the comparison below is for exact equality. This
    // test works on the shared controller because loadCommonEffect fills that one.
    Common::sound.releaseAllSound();
    Common::loadCommonEffect();
    std::set<std::string> expected;
    for (const char* group : {"Common", "General", "Game"})
        for (SoundTemplate* row : SoundCatalogue::Lis(group)) {
            std::vector<std::string> files;
            Controller::split(row->files, ":", files);
            expected.insert(files.begin(), files.end());
        }
    const std::set<std::string> registered(YRUtils::s_effectVector.begin(),
                                           YRUtils::s_effectVector.end());
    // Comparing sets hides duplicates, which is why the length of the vector is checked as well.
    EXPECT_EQ(registered, expected);
    EXPECT_EQ(YRUtils::s_effectVector.size(), expected.size()) << "no file twice";
    // Preloading alone creates the record of a key, without a play. A key from a group outside the
    // three has none.
    EXPECT_NE(Common::sound.findConParam("General:finish02"), nullptr);
    EXPECT_EQ(Common::sound.findConParam("P001:walk"), nullptr);
}

TEST_F(AudioController, SeveralFilesNeverRepeatInARow) {
    struct Case {
        const char* key;
        size_t files;
    };
    const Case cases[] = {
        {"MainScene:seagull", 3}, {"Game:gamewin_aside", 3},
        {"P004:father_cry", 2},   {"P010:sweep", 2},  // exclusive of itself: stopped between plays
        {"General:change", 1},
    };
    sound.play("Common:button");  // the first play seeds from the clock: reseed after it
    for (const Case& c : cases) {
        for (long seed : {1L, 2L, 99L}) {
            SCOPED_TRACE(std::string(c.key) + " seed " + std::to_string(seed));
            // Fixed seeds make a failure repeatable. The three of them start the random choice
            // from different places.
            srand48(seed);
            audio->clearCalls();
            for (int i = 0; i < 60; ++i) {
                ASSERT_GE(sound.play(c.key), 0);
                // Needed for the key that excludes itself: without the stop its second play would
                // be refused with -1 and the assertion above would end the test.
                sound.stop(c.key);
            }
            const std::vector<std::string> files = played();
            ASSERT_EQ(files.size(), 60u);
            // Neighbours are compared only where there is a choice. With one file each play is
            // bound to repeat, so that row checks only that the file is played all 60 times.
            for (size_t i = 1; i < files.size(); ++i)
                if (c.files > 1) {
                    EXPECT_NE(files[i], files[i - 1]) << "play " << i;
                }
            // Avoiding repeats could also be met by swapping between two files, so each file of
            // the row must turn up at least once in the 60 plays.
            EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), c.files);
        }
    }
}

// A wiping sound asked for on every move starts once, is cut off at the first
// tick after its limit, and may start again after that, whatever the phase of
// the tick when it started.
TEST_F(AudioController, ExclusiveKeysRunUntilTheirLimit) {
    struct Case {
        const char* key;
        int64_t limitMs;
    };
    const Case cases[] = {{"P003:wipe", 700}, {"General:finish01", 1000}, {"P004:clean", 500}};
    for (const Case& c : cases) {
        // Six frames of about 17 ms span one 100 ms tick, so phases 0 to 5 start the sound at
        // points spread over the whole tick.
        for (int phase = 0; phase < 6; ++phase) {
            SCOPED_TRACE(std::string(c.key) + " phase " + std::to_string(phase));
            sound.play("Common:button");  // the tick runs from here
            for (int i = 0; i < phase; ++i) robot.frame();
            audio->clearCalls();
            const int64_t start = now();
            const int id = sound.play(c.key);
            ASSERT_GE(id, 0);
            // Ten more requests while it runs start nothing.
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(sound.play(c.key), -1);
                // Spreads the ten requests over the limit less 150 ms. For 700 ms that is ten
                // steps of 55 ms, 550 ms in all, so the last request still comes well before the
                // cut.
                robot.advance(static_cast<float>(c.limitMs - 150) / 10000.0f);
            }
            EXPECT_EQ(played().size(), 1u);
            const int64_t cut = millisecondsUntil(
                [&] { return audio->getState(id) == eng::AudioState::Invalid; }, 2.0f);
            // Measured from the start of the sound. The value of the wait above covers only the
            // part after the ten requests, so it serves as a hint in the message and not as the
            // result.
            const int64_t ranFor = now() - start;
            // One millisecond is given away for rounding of frame times. With a limit of 700 the
            // sound must run for 699 to 817 ms.
            EXPECT_GE(ranFor, c.limitMs - 1) << "cut after " << cut;
            EXPECT_LE(ranFor, c.limitMs + kTickMs + kFrameMs);
            EXPECT_FALSE(sound.isActive(c.key));
            const int next = sound.play(c.key);
            EXPECT_GE(next, 0);
            // The new play gets an id of its own, so a holder of the old id cannot reach the new
            // sound.
            EXPECT_NE(next, id);
            sound.stop(c.key);
        }
    }
}

TEST_F(AudioController, KeysWithoutExclusionPlayEveryRequest) {
    // No stop in between: the three sounds overlap, and each request still reaches the engine.
    for (int i = 0; i < 3; ++i) EXPECT_GE(sound.play("General:correct"), 0);
    EXPECT_EQ(played(), std::vector<std::string>(3, "sound/General_correct.mp3"));
}

TEST_F(AudioController, DelayedKeysStartLate) {
    struct Case {
        const char* key;
        const char* file;
        int64_t delayMs;
    };
    const Case cases[] = {
        {"Start:start_aside", "sound/voice_start_aside.mp3", 3500},
        {"Start:LOGO", "sound/Start_LOGO.mp3", 1200},
        {"General:choosecar", "sound/General_choosecar.mp3", 200},
        {"P009:juice", "sound/P009_juice.mp3", 1000},
    };
    int phase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        sound.play("Common:button");
        for (int i = 0; i < phase; ++i) robot.frame();
        // Moves the start within the tick from case to case: 0, 2, 4 and again 0 frames after the
        // button.
        phase = (phase + 2) % 6;
        audio->clearCalls();
        const int64_t start = now();
        // The same -1 is returned for a refused play, so the value alone does not tell a caller
        // that a sound is on its way.
        EXPECT_EQ(sound.play(c.key), -1) << "returns at once, before anything plays";
        EXPECT_TRUE(played().empty());
        millisecondsUntil([&] { return !played().empty(); }, 5.0f);
        const int64_t waited = now() - start;
        EXPECT_GE(waited, c.delayMs - 1);
        // For the 1200 ms key the play must come between 1199 and 1317 ms after the request.
        EXPECT_LE(waited, c.delayMs + kTickMs + kFrameMs);
        EXPECT_EQ(played(), std::vector<std::string>{c.file});
        const Controller::ConParam* record = sound.findConParam(c.key);
        ASSERT_NE(record, nullptr);
        // Once the delayed play has happened the record is free again, and it holds the engine's
        // id, which the caller could not get from play.
        EXPECT_EQ(record->state, Controller::Free);
        EXPECT_GE(record->soundId, 0);
    }
}

TEST_F(AudioController, StopEndsTimedAndDelayedKeys) {
    const int id = sound.play("P003:wipe");
    sound.stop("P003:wipe");
    EXPECT_EQ(audio->getState(id), eng::AudioState::Invalid);
    EXPECT_GE(sound.play("P003:wipe"), 0) << "a stopped key may start again";

    audio->clearCalls();
    sound.play("Start:start_aside");
    sound.stop("Start:start_aside");
    // Longer than the 3.5 s delay of the key, so a timer left running would have fired by now.
    robot.advance(4.0f);
    EXPECT_TRUE(played().empty()) << "a stopped delay never plays";

    sound.stop("General:not_a_key");  // nothing to stop, nothing breaks
    // One sound that loops and one that is still waiting, so stopAll has to deal with both kinds.
    sound.play("P004:cleaner");
    sound.play("General:dog_nromal");
    sound.stopAll();
    robot.advance(1.0f);
    EXPECT_TRUE(audio->liveIds().empty());
    // The one line is the looping cleaner. The list was cleared before the delayed aside, which
    // added nothing.
    EXPECT_EQ(played().size(), 1u) << "the delayed bark was stopped too";
}

TEST_F(AudioController, ExclusiveKeysOfAnotherRowRefuse) {
    auto quiet = std::make_unique<SoundTemplate>();
    quiet->key = "Test:quiet";
    quiet->files = "sound/General_step.mp3";
    // Here the separator is a comma, unlike the colon between files. The row does not list itself,
    // so only the two named keys can hold it back.
    quiet->exclusiveKeys = "General:correct,P004:cleaner";
    ASSERT_TRUE(SoundCatalogue::insert(std::move(quiet)));

    EXPECT_GE(sound.play("Test:quiet"), 0) << "exclusive keys never played do not block";
    sound.play("P004:cleaner");  // loops until stopped
    // One busy key of the list is enough for a refusal, even though the other has never been
    // played.
    EXPECT_EQ(sound.play("Test:quiet"), -1);
    EXPECT_EQ(sound.findConParam("Test:quiet")->state, Controller::Free) << "record unchanged";
    sound.stop("P004:cleaner");
    EXPECT_GE(sound.play("Test:quiet"), 0);

    // The added row would otherwise stay in the shared catalogue for the tests that follow. The
    // next SetUp builds the table again.
    SoundCatalogue::clear();  // back to the built-in table
}

TEST_F(AudioController, OrderModeCyclesThroughTheFiles) {
    auto ordered = std::make_unique<SoundTemplate>();
    ordered->key = "Test:ordered";
    ordered->mode = "Order";
    ordered->files = "sound/BGM_1.mp3:sound/BGM_2.mp3:sound/BGM_3.mp3";
    ASSERT_TRUE(SoundCatalogue::insert(std::move(ordered)));
    // Five plays over three files, with no stop between them: the position moves on with each
    // request and wraps to the first file at the fourth.
    for (int i = 0; i < 5; ++i) sound.play("Test:ordered");
    EXPECT_EQ(played(),
              (std::vector<std::string>{"sound/BGM_1.mp3", "sound/BGM_2.mp3", "sound/BGM_3.mp3",
                                        "sound/BGM_1.mp3", "sound/BGM_2.mp3"}));
    SoundCatalogue::clear();
}

TEST_F(AudioController, UnknownKeysDoNothing) {
    // Music has to be running first, or the check that an unknown key leaves it alone would prove
    // nothing.
    sound.playBackgroundMusic("BGM:BGM_2");
    audio->clearCalls();
    EXPECT_EQ(sound.play("General:not_a_key"), -1);
    sound.playBackgroundMusic("BGM:not_a_key");
    EXPECT_TRUE(audio->calls().empty()) << "the current music keeps playing";
    EXPECT_EQ(YRUtils::s_currentBGMusic, "sound/BGM_2.mp3");
    EXPECT_FALSE(SoundCatalogue::exists("General:not_a_key"));
}

TEST_F(AudioController, MusicPlaysByKeyWithoutPreloading) {
    struct Case {
        const char* key;
        float volume;
        const char* line;
    };
    // A negative volume means none was chosen and comes out as 1.00, while 0.5 is passed on as
    // given.
    const Case cases[] = {
        {"BGM:BGM_1", -1.0f, "playMusic sound/BGM_1.mp3 loop=1 volume=1.00"},
        {"BGM:BGM_4", 0.5f, "playMusic sound/BGM_4.mp3 loop=1 volume=0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        audio->clearCalls();
        sound.playBackgroundMusic(c.key, c.volume);
        // Guards the back() below, which must not be called on an empty list.
        ASSERT_FALSE(audio->calls().empty());
        // Only the start of the line is compared, so further fields at its end do not matter.
        EXPECT_EQ(audio->calls().back().rfind(c.line, 0), 0u) << audio->calls().back();
        EXPECT_EQ(count("preload "), 0u);
    }
    // The care game's tunes are looping effects instead.
    audio->clearCalls();
    sound.play("BGM:music3");
    EXPECT_EQ(count("play sound/music3.mp3 loop=1"), 1u);
}

TEST_F(AudioController, MuteSwitchesSilenceWithoutLosingIds) {
    struct Case {
        const char* name;
        bool effectMute, musicMute;
    };
    const Case cases[] = {
        {"nothing muted", false, false},
        {"effects muted", true, false},
        {"music muted", false, true},
        {"both muted", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Music from the case before would still be playing, so it is stopped to make each case
        // start its own under the new switches.
        YRUtils::stopBackgroundMusic();
        YRUtils::setIsEffectMute(c.effectMute);
        YRUtils::setIsBGMusicMute(c.musicMute);
        const int effect = sound.play("General:correct");
        // Muting does not refuse a play: the caller gets a valid id, and only the volume that is
        // heard drops to 0.
        ASSERT_GE(effect, 0);
        sound.playBackgroundMusic("BGM:BGM_3");
        const int music = YRUtils::getBackgroundMusicId();
        ASSERT_GE(music, 0);
        EXPECT_FLOAT_EQ(audio->heardVolume(effect), c.effectMute ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(audio->heardVolume(music), c.musicMute ? 0.0f : 1.0f);
        // The fallback of -1 tells a switch saved as 0 from one that was never saved.
        EXPECT_EQ(eng::SettingsStore::getInstance()->getIntegerForKey("isEffectMute", -1),
                  c.effectMute ? 1 : 0);
    }
    // The switches are static and would silence later tests.
    YRUtils::setIsEffectMute(false);
    YRUtils::setIsBGMusicMute(false);
}

TEST_F(AudioController, ReleaseForgetsEveryRecordAndFile) {
    sound.preload("General");
    sound.play("MainScene:seagull");
    // Leaves a delay pending, so the release has a timer to cancel besides records and files.
    sound.play("Start:start_aside");
    sound.releaseAllSound();
    EXPECT_EQ(sound.findConParam("MainScene:seagull"), nullptr);
    EXPECT_TRUE(sound.getFileCounts().empty());
    EXPECT_TRUE(YRUtils::s_effectVector.empty());
    audio->clearCalls();
    robot.advance(4.0f);
    EXPECT_TRUE(played().empty()) << "a released delay never plays";
    sound.preload("General");
    // All 22 files of the group are announced again. A file count that survived the release would
    // have held some of them back.
    EXPECT_EQ(count("preload "), 22u) << "registered again after a release";
}

TEST_F(AudioController, MissingFileIsLoggedAndSilent) {
    // Removed after the pack was installed, so the catalogue still names the file and the failure
    // shows up only at the play.
    removeFromPack("sound/P005_bug.mp3");
    testing_support::LogCapture log;
    EXPECT_EQ(sound.play("P005:bug"), -1);
    EXPECT_TRUE(log.contains("sound/P005_bug.mp3"));
    EXPECT_GE(sound.play("P005:glue"), 0) << "the rest of the group still plays";
}

}  // namespace
