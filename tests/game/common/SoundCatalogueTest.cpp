/*
 * Holds the sound table to its expected rows, files and grouping, and checks that it is rebuilt
 * when the language changes. A key has the form group:name; Tem finds one row by its full key, Lis
 * returns the rows of one group, and insert refuses a key that is already there. The catalogue is
 * static and shared by the tests, so none may rely on being the first to build it. The language
 * test also changes saved settings, and therefore runs on a scratch store.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/common/ConfigLanguageSetting.h"
#include "Classes/common/QVAudioControllerT.h"
#include "Classes/common/SoundTemplate.h"
#include "engine/platform/SettingsStore.h"
#include "support/ScratchFolder.h"

namespace {

using Controller = QVAudioControllerT<SoundTemplate>;

// Goes through the controller's own split, so the test has no second idea of how a file list is
// cut.
std::vector<std::string> splitFiles(const std::string& files) {
    std::vector<std::string> out;
    Controller::split(files, ":", out);
    return out;
}

TEST(SoundCatalogue, HoldsEveryRowOnce) {
    // One number counts the table's rows and the other the keys that were stored. Since insert
    // keeps the first definition, a repeated key would make the second number smaller.
    EXPECT_EQ(SoundTemplate::tableRowCount(), 174);
    EXPECT_EQ(SoundCatalogue::size(), 174u) << "no key is defined twice";

    // Sets drop repeats, so the totals below count different files and groups. With 174 rows
    // naming at least one file each and 171 paths in all, some rows must share a file.
    std::set<std::string> paths, groups;
    for (const auto& [key, row] : SoundCatalogue::mapdata) {
        SCOPED_TRACE(key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key, key);
        const size_t colon = key.find(':');
        ASSERT_NE(colon, std::string::npos);
        // Both sides of the colon must hold text: in "BGM:music5" it stands at 3, with six
        // characters after it.
        EXPECT_GT(colon, 0u);
        EXPECT_LT(colon + 1, key.size());
        groups.insert(key.substr(0, colon));
        EXPECT_EQ(row->mode, "NoRepetitionRandom");
        EXPECT_FLOAT_EQ(row->volume, 1.0f);
        for (const std::string& path : splitFiles(row->files)) {
            EXPECT_EQ(path.rfind("sound/", 0), 0u) << path;
            paths.insert(path);
        }
        if (!row->exclusiveKeys.empty()) {
            EXPECT_EQ(row->exclusiveKeys, key) << "only own keys in this game";
        }
    }
    EXPECT_EQ(paths.size(), 171u);
    EXPECT_EQ(groups.size(), 19u);
}

// A few rows checked against the printed table, the odd ones in particular.
TEST(SoundCatalogue, RowsMatchTheTable) {
    struct Case {
        const char* key;
        const char* files;
        float duration, delay;
        bool loop;
        const char* exclusive;
    };
    // A row's files are one string with colons between the paths, so the dog row names two files.
    // Exclusive keys are either empty or the row's own key.
    const Case cases[] = {
        {"General:change", "sound/General_change.mp3", 0, 0, false, ""},
        {"General:light", "sound/General.mp3", 0, 0, false, ""},
        {"General:dog_nromal", "sound/General_dog01.mp3:sound/General_dog03.mp3", 0, 0.6f, false,
         ""},
        {"Common:camera", "sound/camera.wav", 0, 0, false, ""},
        {"Start:start_aside", "sound/voice_start_aside.mp3", 0, 3.5f, false, ""},
        {"P003:wipe", "sound/P003_wipe.mp3", 0.7f, 0, false, "P003:wipe"},
        {"P004:cleaner", "sound/P004_cleaner.mp3", 0, 0, true, ""},
        {"P006:topple", "sound/P006_spade.mp3", 0, 0, false, ""},
        {"P006:spade", "sound/P006_topple.mp3", 0.7f, 0, false, "P006:spade"},
        {"P010:sweep", "sound/P010_sweep1.mp3:sound/P010_sweep2.mp3", 0.7f, 0, false, "P010:sweep"},
        {"BGM:music5", "sound/music5.mp3", 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const SoundTemplate* row = SoundCatalogue::Tem(c.key);
        // Tem returns null for an unknown key, so this must stop the test before the fields are
        // read.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->files, c.files);
        EXPECT_FLOAT_EQ(row->duration, c.duration);
        EXPECT_FLOAT_EQ(row->delay, c.delay);
        EXPECT_EQ(row->loop, c.loop);
        EXPECT_EQ(row->exclusiveKeys, c.exclusive);
    }
}

TEST(SoundCatalogue, GroupsListTheirRowsInKeyOrder) {
    struct Case {
        const char* group;
        size_t rows;
    };
    // A group matches only as a whole, with or without its colon. "Gen" and "P00" find nothing
    // although keys begin with those letters, "General:sfx" is searched as "General:sfx:", and the
    // empty name becomes ":", which starts no key.
    const Case cases[] = {
        {"General", 21}, {"General:", 21}, {"Common", 5},  {"Game", 13},
        {"BGM", 10},     {"P009", 17},     {"Loading", 1}, {"Puzzle", 4},
        {"Gen", 0},      {"P00", 0},       {"", 0},        {"General:sfx", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const std::vector<SoundTemplate*> rows = SoundCatalogue::Lis(c.group);
        ASSERT_EQ(rows.size(), c.rows);
        std::string prefix = c.group;
        if (prefix.empty() || prefix.back() != ':') prefix += ':';
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->key.rfind(prefix, 0), 0u) << rows[i]->key;
            if (i > 0) {
                // Strictly less proves the order and also that no row is listed twice.
                EXPECT_LT(rows[i - 1]->key, rows[i]->key);
            }
        }
    }
}

// A lookup that created an entry for the missing key, as operator[] on a map does, would leave a
// null row in the group; the list would then hold 22 entries instead of 21.
TEST(SoundCatalogue, AskingForAMissingKeyLeavesNothingBehind) {
    EXPECT_EQ(SoundCatalogue::Tem("General:no_such_sound"), nullptr);
    EXPECT_FALSE(SoundCatalogue::exists("General:no_such_sound"));
    EXPECT_EQ(SoundCatalogue::Lis("General").size(), 21u);
    for (SoundTemplate* row : SoundCatalogue::Lis("General")) EXPECT_NE(row, nullptr);
}

TEST(SoundCatalogue, FirstDefinitionOfAKeyWins) {
    // The table must be filled before the insert below, or the new row could be the first
    // definition of its key and win.
    SoundCatalogue::size();  // built, as on any first use
    auto again = std::make_unique<SoundTemplate>();
    again->key = "General:change";
    again->files = "sound/other.mp3";
    EXPECT_FALSE(SoundCatalogue::insert(std::move(again)));
    EXPECT_EQ(SoundCatalogue::Tem("General:change")->files, "sound/General_change.mp3");
}

// Choosing a language saves it: this one works on a store of its own.
class SoundCatalogueLanguage : public ::testing::Test {
protected:
    // The store is switched before the language object is dropped, so the object made by the next
    // instance() call meets the scratch store. TearDown drops it again, so the language chosen
    // here does not stay for later tests.
    void SetUp() override {
        ASSERT_FALSE(folder_.empty());
        eng::SettingsStore::getInstance()->openAt(folder_);
        ConfigLanguageSetting::release();
    }
    void TearDown() override {
        ConfigLanguageSetting::release();
    }

private:
    // Must stay above folder_: members are initialised in the order they are declared, and folder_
    // is read from this one.
    ScratchFolder scratch_;
    const std::string folder_ = scratch_.folder();
};

TEST_F(SoundCatalogueLanguage, IsRebuiltWhenTheLanguageChanges) {
    SoundCatalogue::Tem("General:change");
    const std::string before = SoundCatalogue::lastLoadLanguage;
    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    // Picks a language that differs from the last one loaded, whatever earlier tests left behind:
    // 9 if that was Korean, otherwise 8.
    language->setCurLanguage(before == "Korean" ? 9 : 8);
    // This call makes the catalogue notice the new language, so it has to come before
    // lastLoadLanguage is read again.
    EXPECT_EQ(SoundCatalogue::size(), 174u);
    EXPECT_EQ(SoundCatalogue::lastLoadLanguage, language->getCurLanguageName());
    EXPECT_NE(SoundCatalogue::lastLoadLanguage, before);
    EXPECT_EQ(SoundCatalogue::Tem("General:change")->files, "sound/General_change.mp3")
        << "every language plays the same files";
}

TEST(SoundCatalogue, SplitKeepsEmptyPieces) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // There is one piece more than there are separators: "a::b" has two and gives three pieces,
    // and the empty text has none and gives one empty piece.
    const Case cases[] = {
        {"a", ":", {"a"}},
        {"a:b", ":", {"a", "b"}},
        {"a::b", ":", {"a", "", "b"}},
        {"", ":", {""}},
        {"P003:wipe,P004:wipe", ",", {"P003:wipe", "P004:wipe"}},
        {"a,", ",", {"a", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> out{"kept"};
        Controller::split(c.text, c.separator, out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << "appends to what is there";
    }
}

}  // namespace
