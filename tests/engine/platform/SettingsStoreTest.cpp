/*
 * Checks what SettingsStore keeps on disk, mostly by writing through one store and reading back
 * through a second one opened on the same folder. Tests work in a ScratchFolder, where they either
 * plant settings.json by hand or let flush create it, then look at the getters, the folder's
 * entries and the captured log. A value is on disk only after flush; openAt loads the file, moves
 * an unreadable one to settings.json.corrupt and clears a leftover settings.json.tmp. One test
 * uses the shared FileUtils and SettingsStore singletons, so it has to put both back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "support/LogCapture.h"
#include "engine/platform/FileUtils.h"
#include "support/ScratchFolder.h"
#include "engine/platform/SettingsStore.h"

using eng::SettingsStore;

namespace {

// A store reopened from disk: what the next start of the game would see.
struct Reopened {
    // Opening in the constructor allows one-expression checks such as Reopened(folder).store. The
    // store is a separate object from the one that wrote, so its answers come from the file and
    // not from the writer's memory.
    explicit Reopened(const ScratchFolder& folder) { store.openAt(folder.path()); }
    SettingsStore store;
};

}  // namespace

TEST(SettingsStore, EveryTypeSurvivesFlushAndReopen) {
    ScratchFolder folder;
    {
        SettingsStore store;
        store.openAt(folder.path());
        store.setIntegerForKey("GamePrg", 7);
        store.setIntegerForKey("min", INT_MIN);
        store.setIntegerForKey("max", INT_MAX);
        // 0.1f is not the double 0.1 (it widens to about 0.100000001490116), so the saved text
        // needs enough digits to narrow back to the same float.
        store.setFloatForKey("volume", 0.1f);
        // JSON has no literal for infinity, so this value survives only if the store has a
        // spelling of its own that it can also read.
        store.setFloatForKey("inf", std::numeric_limits<float>::infinity());
        // 5e-324 is the smallest positive double; a reader or writer that flushes tiny values to
        // zero would lose it.
        store.setDoubleForKey("tiny", 5e-324);
        store.setDoubleForKey("third", 1.0 / 3.0);
        store.setBoolForKey("isEffectMute", true);
        store.setBoolForKey("isBGMusicMute", false);
        store.setStringForKey("CarColor", "G");
        // The quote and the newline must be escaped in JSON, and the last two bytes are one UTF-8
        // character that must come back unchanged.
        store.setStringForKey("necklet", "game/p011/necklet \"3\"\n\xc3\xa9");
        store.setStringForKey("empty", "");
        store.setStringForKey("key with spaces/and:colons", "x");
        ASSERT_TRUE(store.flush());
    }
    Reopened r(folder);
    SettingsStore& s = r.store;
    // Each default passed from here on differs from the stored value, so a key that was lost
    // cannot pass by accident.
    EXPECT_EQ(s.getIntegerForKey("GamePrg", -1), 7);
    EXPECT_EQ(s.getIntegerForKey("min", 0), INT_MIN);
    EXPECT_EQ(s.getIntegerForKey("max", 0), INT_MAX);
    EXPECT_EQ(s.getFloatForKey("volume", 0), 0.1f);  // exactly, not 0.1 give or take
    EXPECT_EQ(s.getFloatForKey("inf", 0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.getDoubleForKey("tiny", 0), 5e-324);
    EXPECT_EQ(s.getDoubleForKey("third", 0), 1.0 / 3.0);
    EXPECT_TRUE(s.getBoolForKey("isEffectMute", false));
    EXPECT_FALSE(s.getBoolForKey("isBGMusicMute", true));
    EXPECT_EQ(s.getStringForKey("CarColor", "V"), "G");
    EXPECT_EQ(s.getStringForKey("necklet", ""), "game/p011/necklet \"3\"\n\xc3\xa9");
    // An empty string is a stored value, not a missing one, so the default must not replace it.
    EXPECT_EQ(s.getStringForKey("empty", "default"), "");
    EXPECT_EQ(s.getStringForKey("key with spaces/and:colons", ""), "x");
}

TEST(SettingsStore, MissingKeysAndOtherKindsGiveTheDefault) {
    ScratchFolder folder;
    SettingsStore s;
    s.openAt(folder.path());
    // Nothing is flushed in this test: the conversions are checked on values the same store holds
    // in memory.
    s.setStringForKey("text", "12");
    s.setIntegerForKey("number", 3);
    s.setDoubleForKey("real", 2.75);
    s.setDoubleForKey("huge", 1e20);
    s.setBoolForKey("flag", true);
    // Numbers convert between kinds, strings do not. 2.75 read as int gives 2, so the fraction is
    // cut and not rounded to 3. 1e20 does not fit an int, and the answer is the default -1 instead
    // of a clamped INT_MAX. Nonzero numbers read as true, and true reads as 1.
    const struct {
        const char* key;
        int asInt;           // default -1
        double asDouble;     // default -1
        bool asBool;         // default false
        std::string asText;  // default "none"
    } kCases[] = {
        {"absent", -1, -1, false, "none"},
        {"text", -1, -1, false, "12"},   // strings are not numbers
        {"number", 3, 3, true, "none"},  // nor numbers strings
        {"real", 2, 2.75, true, "none"},
        {"huge", -1, 1e20, true, "none"},  // beyond int
        {"flag", 1, 1, true, "none"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.getIntegerForKey(c.key, -1), c.asInt);
        EXPECT_EQ(s.getDoubleForKey(c.key, -1), c.asDouble);
        EXPECT_EQ(s.getBoolForKey(c.key, false), c.asBool);
        EXPECT_EQ(s.getStringForKey(c.key, "none"), c.asText);
    }
}

TEST(SettingsStore, EachFlushedWriteSurvivesAndUnflushedOnesDoNot) {
    ScratchFolder folder;
    SettingsStore s;
    s.openAt(folder.path());
    s.setIntegerForKey("Jigsaw_First_01", 1);
    ASSERT_TRUE(s.flush());
    s.setIntegerForKey("Jigsaw_First_01", 3);
    s.setStringForKey("CarColor", "R");
    ASSERT_TRUE(s.flush());
    s.setIntegerForKey("Hairpin", 4);
    // A deletion has to reach the file like any other change: CarColor was saved as "R" by the
    // flush before, and the next one must remove it.
    s.deleteValueForKey("CarColor");
    ASSERT_TRUE(s.flush());
    s.setIntegerForKey("GamePrg", 9);  // never flushed

    Reopened r(folder);
    EXPECT_EQ(r.store.getIntegerForKey("Jigsaw_First_01", 0), 3);
    EXPECT_EQ(r.store.getIntegerForKey("Hairpin", 1), 4);
    EXPECT_FALSE(r.store.hasKey("CarColor"));
    EXPECT_EQ(r.store.getIntegerForKey("GamePrg", 0), 0);

    // openAt drops what was not flushed in the store that reopens, too.
    s.openAt(folder.path());
    // This store still held 9 in memory, so getting the default 0 shows that openAt replaces the
    // old values instead of merging the file into them.
    EXPECT_EQ(s.getIntegerForKey("GamePrg", 0), 0);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"settings.json"}));  // no temporary left
}

TEST(SettingsStore, UnreadableFileGivesDefaultsAndIsKeptAside) {
    // The garbage case passes its length, 10, because the plain constructor would stop at the
    // first NUL and leave 8 bytes. Two of the cases contain a readable "GamePrg": 5, yet 0 is
    // expected for them too: a file that fails to parse gives up no values at all.
    const struct {
        const char* name;
        std::string contents;
    } kCases[] = {
        {"truncated", "{\"GamePrg\": 5, \"CarColor\": \"G"},
        {"empty file", ""},
        {"not an object", "[1, 2, 3]"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"trailing junk", "{\"GamePrg\": 5} x"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        folder.write("settings.json", c.contents);
        // Capturing starts before openAt, so the single expected line is the report about the
        // broken file.
        testing_support::LogCapture log;
        SettingsStore s;
        s.openAt(folder.path());
        EXPECT_EQ(s.getIntegerForKey("GamePrg", 0), 0);
        EXPECT_EQ(s.getStringForKey("CarColor", "V"), "V");
        EXPECT_EQ(log.count("settings.json"), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(folder.read("settings.json.corrupt"), c.contents);
        // The broken file is moved, not copied, which leaves its old name free for the next flush.
        EXPECT_FALSE(folder.exists("settings.json"));

        // Saving again starts a new file and leaves the broken one alone.
        s.setIntegerForKey("GamePrg", 2);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(folder.read("settings.json.corrupt"), c.contents);
        EXPECT_EQ(Reopened(folder).store.getIntegerForKey("GamePrg", 0), 2);
        // Still one line: neither the new save nor the reopening had anything to complain about.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(SettingsStore, HalfWrittenTemporaryFromACrashIsIgnored) {
    ScratchFolder folder;
    folder.write("settings.json", "{\"GamePrg\": 4}");
    // The temporary holds a newer value, 5, but is cut off. The answer must be 4, from the last
    // completed file, and opening also removes the temporary.
    folder.write("settings.json.tmp", "{\"GamePrg\": 5, \"Car");
    testing_support::LogCapture log;
    SettingsStore s;
    s.openAt(folder.path());
    EXPECT_EQ(s.getIntegerForKey("GamePrg", 0), 4);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"settings.json"}));
}

TEST(SettingsStore, FailedFlushIsReportedAndKeepsTheValues) {
    ScratchFolder folder;
    // A regular file sits where a parent folder is needed, so blocker/store cannot be created.
    // Unlike removed permissions, this also stops a test run as root.
    folder.write("blocker", "a file where the folder should be");
    SettingsStore s;
    s.openAt(folder / "blocker/store");
    s.setIntegerForKey("GamePrg", 3);
    // Created after openAt, so the one line counted below comes from the failed flush alone.
    testing_support::LogCapture log;
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(s.getIntegerForKey("GamePrg", 0), 3);
}

TEST(SettingsStore, OpensInTheWritableFolderByDefault) {
    ScratchFolder folder;
    // Through the singleton, as the game uses it; put back afterwards.
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setWritablePath(folder / "data");
    SettingsStore* s = SettingsStore::getInstance();
    // The singleton may already be open elsewhere from earlier use in this process; reload makes
    // it follow the writable path just set.
    s->reload();
    EXPECT_EQ(s->getFilePath(), folder / "data/settings.json");
    s->setStringForKey("LanguageType", "x");
    ASSERT_TRUE(s->flush());
    EXPECT_TRUE(folder.exists("data/settings.json"));
    // The path is reset before the folder goes away, so later users of FileUtils do not inherit a
    // deleted location.
    files->resetToDefaults();
    s->openAt(folder.path());  // away from the user's real folder
}

TEST(SettingsStore, NumbersAtTheEdgeOfADoubleNeverCostTheOtherKeys) {
    // With 400 zeros, "1" + kZeros is 10^400, past the double limit of about 1.8e308, so infinity
    // is expected. "0." + kZeros + "1e400" is 10^-401 times 10^400, or 0.1: digits and exponent
    // must be combined before deciding that a number is out of range.
    const std::string kZeros(400, '0');
    const struct {
        const char* name;
        std::string spelled;
        double value;  // what getDoubleForKey answers
    } kCases[] = {
        {"zero with a huge exponent", "0e400", 0.0},
        {"negative zero, huge exponent", "-0.0E+400", 0.0},
        {"beyond a double", "1e400", HUGE_VAL},
        {"beyond a double, negative", "-2.5e99999", -HUGE_VAL},
        {"below the smallest double", "1e-400", 0.0},
        {"an exponent past int", "1e-99999999999999999999", 0.0},
        {"a 401-digit integer", "1" + kZeros, HUGE_VAL},
        {"many digits below one", "0." + kZeros + "1e400", 0.1},
        {"long fraction", "0.1000000000000000055511151231257827021181583404541015625", 0.1},
        {"integer beyond 64 bits", "123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        // The odd number sits between two ordinary keys, so a parser that gives up on it would
        // lose CarColor at least.
        folder.write("settings.json", "{\"GamePrg\": 5, \"odd\": " + c.spelled + ", \"CarColor\": \"G\"}");
        testing_support::LogCapture log;
        Reopened r(folder);
        EXPECT_EQ(r.store.getIntegerForKey("GamePrg", 0), 5);
        EXPECT_EQ(r.store.getStringForKey("CarColor", "V"), "G");
        // The comparison is exact, but -0.0 equals 0.0, so the sign of zero is not checked.
        EXPECT_EQ(r.store.getDoubleForKey("odd", -1), c.value);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(folder.exists("settings.json.corrupt"));
    }
}

TEST(SettingsStore, DeeplyNestedFileIsKeptAsideNotACrash) {
    ScratchFolder folder;
    // The brackets balance, so only the depth of 200000 levels is wrong. A parser that recursed
    // once per level without a limit could run out of stack here.
    folder.write("settings.json", "{\"GamePrg\": " + std::string(200000, '[') + std::string(200000, ']') + "}");
    testing_support::LogCapture log;
    Reopened r(folder);
    EXPECT_EQ(r.store.getIntegerForKey("GamePrg", 0), 0);
    EXPECT_EQ(log.count("nested deeper"), 1u);
    EXPECT_TRUE(folder.exists("settings.json.corrupt"));
}
