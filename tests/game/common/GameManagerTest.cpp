/*
 * Checks the saved game state through two layers: the singletons the game asks, and the integers
 * and strings they keep in the settings store. Each test opens the store in a new folder and drops
 * the singletons, which are then made again from that store on their next use. The same two steps
 * in the middle of a test show what really reached the file and was not just held in memory.
 * Puzzle pieces are checked both through the lists and as single bits under their store keys.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/common/ConfigLanguageSetting.h"
#include "Classes/common/GameManager.h"
#include "engine/platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

// Every test gets an empty settings store in its own folder, and a manager
// and language setting made fresh from it.
class SavedProgress : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.empty());
        // The store is switched before the singletons are dropped, so whatever is made next reads
        // from the new folder and not from that of the test before.
        store()->openAt(folder_);
        GameManager::destoryInstance();
        ConfigLanguageSetting::release();
    }
    void TearDown() override {
        GameManager::destoryInstance();
        ConfigLanguageSetting::release();
    }

    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
    static GameManager* manager() { return GameManager::getInstance(); }
    // Drops what is in memory and reads back only what reached the file.
    void reopen() {
        // Opening the store again discards values that were set but not flushed. Dropping the
        // singletons after it removes their own copies, so pointers from manager() taken earlier
        // must not be used past this call.
        store()->openAt(folder_);
        GameManager::destoryInstance();
        ConfigLanguageSetting::release();
    }
    // Marks the pieces as won but not placed, and leaves the mini-game counts alone. That gap is
    // what the random draw tests build on.
    void winAll(int picture) {
        for (int piece = 0; piece < GameManager::kPiecesPerPicture; ++piece)
            manager()->setJigsawStatus(picture, piece);
    }

private:
    // Must stay above the path below: members are set up in the order they are declared, and the
    // path is asked of this object.
    ScratchFolder scratch_;
    const std::string folder_ = scratch_.folder();
};

// The pieces of one picture, in rising order, without the given ones. An empty argument gives all
// 42, and numbers outside the picture have no effect.
std::vector<int> allPiecesExcept(const std::vector<int>& left) {
    std::vector<int> pieces;
    for (int piece = 0; piece < GameManager::kPiecesPerPicture; ++piece) {
        bool skip = false;
        for (int l : left) skip = skip || l == piece;
        if (!skip) pieces.push_back(piece);
    }
    return pieces;
}

TEST_F(SavedProgress, FreshInstallStartsAtTheBeginning) {
    EXPECT_EQ(manager()->getGameProgress(), 0);
    EXPECT_EQ(manager()->getCarColor(), "V");
    EXPECT_EQ(manager()->getGirlHairpin(), 1);
    // A fresh manager reports 14 and not 0, so callers can treat the first start like a return
    // from another page.
    EXPECT_EQ(manager()->getLastGameIndex(), 14) << "a fresh start comes from the home page";
    EXPECT_FALSE(manager()->isLastGameFinished());
    for (int picture = 1; picture <= GameManager::kPictures; ++picture) {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(manager()->getJigsawList(picture).empty());
        EXPECT_TRUE(manager()->getPlacedJigsawList(picture).empty());
        EXPECT_EQ(manager()->getUnfetchedJigsawList(picture).size(), 42u);
    }
}

TEST_F(SavedProgress, EachPieceLivesInItsOwnBit) {
    struct Case {
        int picture, piece;
        const char* wonKey;
        const char* placedKey;
        int bit;
    };
    // A picture has more pieces than one integer has usable bits, so they are split over two keys:
    // 0 to 30 in the first, from 31 on in the second with counting restarted. Piece 35 is bit 35 -
    // 31 = 4 and piece 41 is bit 10. Stopping at bit 30 keeps the sign bit of a 32-bit integer
    // free, so the stored values stay positive.
    const Case cases[] = {
        {1, 0, "Jigsaw_First_01", "Jigsaw_Placed_First_01", 1},
        {1, 30, "Jigsaw_First_01", "Jigsaw_Placed_First_01", 1 << 30},
        {2, 31, "Jigsaw_Second_02", "Jigsaw_Placed_Second_02", 1},
        {2, 35, "Jigsaw_Second_02", "Jigsaw_Placed_Second_02", 1 << 4},
        {3, 41, "Jigsaw_Second_03", "Jigsaw_Placed_Second_03", 1 << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture) + "/" + std::to_string(c.piece));
        // Removes the bit of the case before, as the stored integers are compared whole.
        manager()->clearGameData();
        manager()->setJigsawStatus(c.picture, c.piece);
        EXPECT_EQ(store()->getIntegerForKey(c.wonKey, -1), c.bit);
        // With -1 as the fallback, a 0 shows that the key exists and holds no piece.
        EXPECT_EQ(store()->getIntegerForKey(c.placedKey, -1), 0) << "won is not placed";
        manager()->setJigsawPlacedStatus(c.picture, c.piece);
        EXPECT_EQ(store()->getIntegerForKey(c.placedKey, -1), c.bit);
        EXPECT_TRUE(manager()->getJigsawStatus(c.picture, c.piece));
        EXPECT_TRUE(manager()->getJigsawPlacedStatus(c.picture, c.piece));
        // No other picture and no neighbouring piece is touched.
        for (int other = 1; other <= GameManager::kPictures; ++other) {
            if (other == c.picture) continue;
            EXPECT_FALSE(manager()->getJigsawStatus(other, c.piece));
        }
        // The waiting list is made of pieces won and not placed. Together with the exact placed
        // list below, this would also show a neighbouring bit set by mistake.
        EXPECT_EQ(manager()->getJigsawList(c.picture), std::vector<int>{})
            << "a placed piece is no longer waiting";
        EXPECT_EQ(manager()->getPlacedJigsawList(c.picture), std::vector<int>{c.piece});
    }
}

TEST_F(SavedProgress, ListsSortWonPlacedAndUnfetchedPieces) {
    // Given out of order, and with 30 and 31 on either side of the split between the two keys. The
    // lists must still come back sorted and without a gap there.
    for (int piece : {41, 0, 31, 30, 5, 35}) manager()->setJigsawStatus(2, piece);
    manager()->setJigsawPlacedStatus(2, 5);
    manager()->setJigsawPlacedStatus(2, 31);

    struct Case {
        const char* name;
        std::vector<int> got, expected;
    };
    // The lists are fetched while this array is built, so the clearing further down does not
    // change them. Six pieces are won and two of them placed, which leaves four waiting and 42 - 6
    // = 36 unfetched.
    const Case cases[] = {
        {"waiting", manager()->getJigsawList(2), {0, 30, 35, 41}},
        {"placed", manager()->getPlacedJigsawList(2), {5, 31}},
        {"unfetched", manager()->getUnfetchedJigsawList(2),
         allPiecesExcept({0, 5, 30, 31, 35, 41})},
        {"other picture", manager()->getJigsawList(1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }

    // Clears only the placed bits of the picture. Pieces 5 and 31 move back among the waiting ones
    // because their won bits were never touched.
    manager()->clearJigsawPlacedStatus(2);
    EXPECT_EQ(manager()->getJigsawList(2), (std::vector<int>{0, 5, 30, 31, 35, 41}))
        << "cleared pieces stay won and wait again";
    EXPECT_TRUE(manager()->getPlacedJigsawList(2).empty());
}

TEST_F(SavedProgress, PiecesOutsideThePictureAreRefused) {
    struct Case {
        int picture, piece;
    };
    // Three pieces just or far outside 0 to 41, and two pictures on either side of 1 to 3 with a
    // piece that would be valid.
    const Case cases[] = {{1, 42}, {1, -1}, {1, 64}, {0, 3}, {4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture) + "/" + std::to_string(c.piece));
        // Made anew for each case, so a message from an earlier one cannot satisfy the check. The
        // assertion only logs, and the calls return, which is why the test can go on to read the
        // state.
        testing_support::LogCapture log;
        manager()->setJigsawStatus(c.picture, c.piece);
        manager()->setJigsawPlacedStatus(c.picture, c.piece);
        EXPECT_FALSE(manager()->getJigsawStatus(c.picture, c.piece));
        EXPECT_TRUE(log.contains("Assert failed"));
    }
    for (int picture = 1; picture <= GameManager::kPictures; ++picture)
        EXPECT_TRUE(manager()->getJigsawList(picture).empty()) << "no bit of a real piece was set";
}

// Every write is flushed: what was set survives a store read back from disk.
TEST_F(SavedProgress, WritesSurviveAReopenedStore) {
    // Plain function pointers that are given the manager as an argument. Between write and check
    // the instance is destroyed, so a lambda must not keep a pointer of its own.
    struct Case {
        const char* name;
        void (*write)(GameManager*);
        bool (*check)(GameManager*);
    };
    const Case cases[] = {
        {"progress", [](GameManager* m) { m->setGameProgress(5); },
         [](GameManager* m) { return m->getGameProgress() == 5; }},
        {"car colour", [](GameManager* m) { m->setCarColor("R"); },
         [](GameManager* m) { return m->getCarColor() == "R"; }},
        {"hairpin", [](GameManager* m) { m->setGirlHairpin(3); },
         [](GameManager* m) { return m->getGirlHairpin() == 3; }},
        {"won piece", [](GameManager* m) { m->setJigsawStatus(3, 33); },
         [](GameManager* m) { return m->getJigsawStatus(3, 33); }},
        {"placed piece", [](GameManager* m) { m->setJigsawPlacedStatus(1, 7); },
         [](GameManager* m) { return m->getJigsawPlacedStatus(1, 7); }},
        {"placed cleared",
         [](GameManager* m) {
             // Set first, so that the check can fail: on a piece never placed it would pass even
             // if clearing did nothing.
             m->setJigsawPlacedStatus(1, 8);
             m->clearJigsawPlacedStatus(1);
         },
         [](GameManager* m) { return !m->getJigsawPlacedStatus(1, 8); }},
        {"count",
         [](GameManager* m) {
             // Twice, so the saved value has to be a running count and not just a mark.
             m->addJigsawCountOnMiniGame(GameNumber::DogHurt);
             m->addJigsawCountOnMiniGame(GameNumber::DogHurt);
         },
         [](GameManager* m) { return m->getJigsawCountOnMiniGame(GameNumber::DogHurt) == 2; }},
        {"language", [](GameManager*) { ConfigLanguageSetting::instance()->setCurLanguage(9); },
         [](GameManager*) { return ConfigLanguageSetting::instance()->getCurLanguage() == 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write(manager());
        reopen();
        // Asks for the manager again, which makes a new one from the reopened store.
        EXPECT_TRUE(c.check(manager()));
    }
    // Reset is flushed too.
    manager()->clearGameData();
    // The cases above share one store and are not undone, so progress, colour and piece 33 were
    // still saved until the reset. Reading them after a reopen shows that the cleared values
    // reached the file as well.
    reopen();
    EXPECT_EQ(manager()->getGameProgress(), 0);
    EXPECT_EQ(manager()->getCarColor(), "V");
    EXPECT_FALSE(manager()->getJigsawStatus(3, 33));
}

TEST_F(SavedProgress, ClearGameDataKeepsLanguageSwitchesAndNecklet) {
    ConfigLanguageSetting::instance()->setCurLanguage(2);
    // Written straight to the store, since these keys are not the manager's own. The reset must
    // therefore leave alone keys it does not know, and not wipe the whole store.
    store()->setIntegerForKey("isBGMusicMute", 1);
    store()->setIntegerForKey("isEffectMute", 1);
    store()->setStringForKey("necklet", "game/p003/necklet2.png");
    manager()->setGameProgress(7);
    manager()->setCarColor("B");
    manager()->setGirlHairpin(4);
    winAll(1);
    manager()->setJigsawPlacedStatus(1, 40);
    // One count for each of the mini-games 1 to 11, so a game left out of the reset would show a 1
    // below.
    for (int game = 1; game <= 11; ++game)
        manager()->addJigsawCountOnMiniGame(static_cast<GameNumber>(game));

    manager()->clearGameData();
    reopen();

    struct Kept {
        const char* key;
        int value;
    };
    const Kept kept[] = {{"LanguageType", 2}, {"isBGMusicMute", 1}, {"isEffectMute", 1}};
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.key);
        // The fallback is a value no key holds here, so a deleted key cannot pass for a kept one.
        EXPECT_EQ(store()->getIntegerForKey(k.key, -99), k.value);
    }
    EXPECT_EQ(store()->getStringForKey("necklet"), "game/p003/necklet2.png");
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "French");

    EXPECT_EQ(manager()->getGameProgress(), 0);
    EXPECT_EQ(manager()->getCarColor(), "V");
    EXPECT_EQ(manager()->getGirlHairpin(), 1);
    // All 42 are unfetched again, so the won bits under both keys were cleared and not only the
    // placed ones.
    EXPECT_EQ(manager()->getUnfetchedJigsawList(1).size(), 42u);
    EXPECT_TRUE(manager()->getPlacedJigsawList(1).empty());
    for (int game = 1; game <= 11; ++game)
        EXPECT_EQ(manager()->getJigsawCountOnMiniGame(static_cast<GameNumber>(game)), 0) << game;
}

TEST_F(SavedProgress, MaximaAddUpToEveryPiece) {
    int sum = 0;
    for (int game = 1; game <= 11; ++game)
        sum += manager()->getMaxJigsawCountOnMiniGame(static_cast<GameNumber>(game));
    // The limits of the eleven games must add up to 3 * 42 = 126. With less, some pieces could not
    // be won, and with more, a game would still owe a piece when none is left.
    EXPECT_EQ(sum, GameManager::kPictures * GameManager::kPiecesPerPicture);
    EXPECT_EQ(manager()->getMaxJigsawCountOnMiniGame(GameNumber::Jigsaw), 0);
}

TEST_F(SavedProgress, RandomPieceComesFromAPictureWithPiecesLeft) {
    struct Case {
        const char* name;
        std::vector<int> fullPictures;  // every piece won
        int count;                      // pieces the game has handed out
        int expectedPicture;            // 0: any picture that has pieces, -1: nothing
    };
    // This game may hand out 6 pieces: with 5 given a draw still succeeds, with 6 it returns
    // nothing although pieces are left.
    const Case cases[] = {
        {"fresh game", {}, 0, 0},
        {"one short of its maximum", {}, 5, 0},
        {"at its maximum", {}, 6, -1},
        {"only picture 3 left", {1, 2}, 0, 3},
        {"only picture 1 left", {2, 3}, 0, 1},
        // The counts say a piece is due, the won bits say none is left: the
        // search goes round once and gives up instead of looping for ever.
        {"inconsistent data", {1, 2, 3}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager()->clearGameData();
        // Winning pieces this way does not raise the count of a game, so bits and counts can be
        // set apart from each other.
        for (int picture : c.fullPictures) winAll(picture);
        for (int i = 0; i < c.count; ++i) manager()->addJigsawCountOnMiniGame(GameNumber::Baggage);
        for (long seed = 1; seed <= 12; ++seed) {
            // Twelve seeds vary the picture and the piece, so a rule that holds only for some
            // draws is likely to be caught.
            srand48(seed);
            const auto [picture, piece] = manager()->randomJigsawForMiniGame(GameNumber::Baggage);
            if (c.expectedPicture == -1) {
                // Nothing to give is reported as picture 0 and piece -1, neither of which is a
                // valid number. Piece 0 is a real piece, so callers must not test the piece for
                // zero.
                EXPECT_EQ(picture, 0);
                EXPECT_EQ(piece, -1);
                continue;
            }
            // Ends the test before a picture outside 1 to 3 is handed to the lookup below.
            ASSERT_GE(picture, 1);
            ASSERT_LE(picture, 3);
            if (c.expectedPicture > 0) {
                EXPECT_EQ(picture, c.expectedPicture);
            }
            EXPECT_FALSE(manager()->getJigsawStatus(picture, piece)) << "an unfetched piece";
            EXPECT_GE(piece, 0);
            EXPECT_LT(piece, 42);
        }
        // A draw only proposes a piece. Until the caller marks it as won and adds to the count,
        // the same piece can be drawn again.
        EXPECT_EQ(manager()->getJigsawCountOnMiniGame(GameNumber::Baggage), c.count)
            << "drawing writes nothing";
    }
    EXPECT_EQ(manager()->randomJigsawForMiniGame(GameNumber::Jigsaw), std::make_pair(0, -1))
        << "only mini-games hand out pieces";
}

TEST_F(SavedProgress, LastUnfetchedPieceIsTheOneDrawn) {
    winAll(1);
    winAll(2);
    // With two pictures complete and 41 pieces of the third won, one piece is left in the game.
    // The result is then the same for any seed, and 37 lies under the second key, so the search
    // has to look there too.
    for (int piece = 0; piece < 42; ++piece)
        if (piece != 37) manager()->setJigsawStatus(3, piece);
    srand48(7);
    EXPECT_EQ(manager()->randomJigsawForMiniGame(GameNumber::DinnerPreparation),
              std::make_pair(3, 37));
}

TEST_F(SavedProgress, MapStateAndNames) {
    manager()->setGameBeginStatus(false, 3, eng::Vec2(120.0f, 40.0f), 9);
    manager()->setGameFinishStatus(GameNumber::BeachClean, true);
    EXPECT_FALSE(manager()->isCarMovingForward());
    EXPECT_EQ(manager()->getCarHeading(), 3);
    EXPECT_FLOAT_EQ(manager()->getCarPosition().x, 120.0f);
    EXPECT_EQ(manager()->getRoadPoint(), 9);
    // The index is the number of the game that was finished, here 10 for the beach.
    EXPECT_EQ(manager()->getLastGameIndex(), 10);
    EXPECT_TRUE(manager()->isLastGameFinished());

    struct Case {
        int hairpin;
        const char* file;
    };
    // The number goes into the name as it is, without padding, so both one and two digits are
    // tried.
    const Case cases[] = {{3, "game/p007/hairpin3_2.png"}, {12, "game/p007/hairpin12_2.png"}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::getHairpinFileName(c.hairpin), c.file);

    testing_support::LogCapture log;
    manager()->setGameProgress(12);
    EXPECT_TRUE(log.contains("setGameProgress"));
    // The message does not stop the write and the value is not clamped, so readers of the progress
    // can meet numbers beyond the expected range.
    EXPECT_EQ(manager()->getGameProgress(), 12) << "logged, stored anyway";
}

TEST_F(SavedProgress, LanguageNamesAndTheDeviceLanguage) {
    struct Case {
        int code;
        const char* name;
    };
    // Code 6 is itself named "Default", and codes outside the table, above or below, get the same
    // name.
    const Case cases[] = {{0, "English"}, {1, "Chinese"},  {2, "French"},     {3, "Italian"},
                          {4, "German"},  {5, "Spanish"},  {6, "Default"},    {7, "Russian"},
                          {8, "Korean"},  {9, "Japanese"}, {10, "Hungarian"}, {11, "Portuguese"},
                          {12, "Arabic"}, {13, "Default"}, {-7, "Default"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ConfigLanguageSetting::instance()->setCurLanguage(c.code);
        EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), c.name);
        // Dropping the instance makes the next call read the code from the store, so the name must
        // come out the same from memory and from the file.
        ConfigLanguageSetting::release();
        EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), c.name) << "read back";
    }

    // No choice saved: the device's language.
    store()->deleteValueForKey("LanguageType");
    ConfigLanguageSetting::release();
    const char* saved = std::getenv("LC_ALL");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "de_AT.UTF-8", 1);
    // The country does not matter: "de_AT" gives 4, German, by its language part.
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 4);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "German");
    // Tells a variable that was unset from one that was set but empty, so later tests find the
    // environment as it was.
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
