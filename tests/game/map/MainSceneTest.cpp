// The travel map on the real pack, played as a child plays it: stops by
// progress, drives into games, the return from a game, hints, the idle
// voice and the piece reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "../support/PackSceneTest.h"
#include "Classes/game/P013_MainScene/JigsawDialog.h"
#include "Classes/game/P013_MainScene/P013_MainScene.h"
#include "Classes/game/P012_Jigsaw/P012_Jigsaw.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"

namespace {

// The size check must come first: with a shorter text the unsigned difference would wrap to a huge
// offset.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Fixture for entering the map in a chosen state. The map decides by the records in GameManager
// what to colour, where to park and whether to reward, so the tests describe a return from a game
// and let the map react to it.
class MainScene : public PackSceneTest {
protected:
    // Where a returning car is put unless a test parks it: clear of every stop.
    static constexpr eng::Vec2 kCarAside{60, 30};

    // How the last game was left. The defaults describe a plain return from the jigsaw, which
    // moves no progress and brings no reward, so `{}` gives a quiet map.
    struct Return {
        int game = 12;  // 12: back from the jigsaw
        bool finished = false;
        bool forward = true;
        int heading = 0;
        int roadPoint = 0;
    };
    // The map as it is entered back from `back`, progress `progress`.
    P013_MainScene* enterFrom(const Return& back, int progress) {
        // All records must be written before the scene is created, because the map evaluates them
        // on entry.
        GameManager* manager = GameManager::getInstance();
        manager->setGameProgress(progress);
        manager->setGameBeginStatus(back.forward, back.heading, kCarAside, back.roadPoint);
        manager->setGameFinishStatus(static_cast<GameNumber>(back.game), back.finished);
        return enter<P013_MainScene>(P013_MainScene::createScene(nullptr));
    }
    // Looks at direct children of the map only. Null means that no reward is showing.
    static JigsawDialog* dialogOf(P013_MainScene* map) {
        for (eng::Node* child : map->getChildren())
            if (auto* dialog = dynamic_cast<JigsawDialog*>(child)) return dialog;
        return nullptr;
    }
    // The loading screen may hang on the scene itself or on one of its layers, so both levels are
    // searched, the scene's own children first. Null also covers the moment without a running
    // scene.
    static Loading* loadingOf() {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* loading = dynamic_cast<Loading*>(child)) return loading;
        for (eng::Node* layer : scene->getChildren())
            for (eng::Node* child : layer->getChildren())
                if (auto* loading = dynamic_cast<Loading*>(child)) return loading;
        return nullptr;
    }
    // Steps until the loading screen is asked for a scene; -1 when it never is.
    int sceneAskedFor(float maxSeconds) {
        // The value is picked up inside the wait, because the loading screen can disappear again
        // once the change is done. Scene numbers start at 0, so -1 is free to mean "not asked".
        int asked = -1;
        robot.waitUntil(
            [&] {
                if (Loading* loading = loadingOf()) asked = static_cast<int>(loading->getNextGameNumber());
                return asked >= 0;
            },
            maxSeconds);
        return asked;
    }
    // Plays of a sound file by its stem, any of its numbered variants included.
    int plays(const std::string& stem) const {
        auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::instance());
        if (!audio) return 0;
        const std::string head = "play sound/" + stem;
        return static_cast<int>(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& c) {
            // After the stem must come a dot, or an underscore and a digit. "voice_map_aside2"
            // thus matches "voice_map_aside2.mp3" and "voice_map_aside2_1.mp3" but not
            // "voice_map_aside20.mp3". The length test keeps both index reads below inside the
            // string.
            if (c.rfind(head, 0) != 0 || c.size() <= head.size() + 1) return false;
            const char next = c[head.size()];
            // The cast is needed because isdigit is undefined for negative char values.
            return next == '.' || (next == '_' && std::isdigit(static_cast<unsigned char>(c[head.size() + 1])));
        }));
    }
    static eng::Vec2 centreOf(eng::Node* node) {
        return node->convertToWorldSpace(eng::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    // The destination has no grey copy to look at. It is tinted instead, and full white stands for
    // open.
    static eng::Color3B destinationColour(P013_MainScene* map) {
        return map->getLayout()->getSubNode("game011")->getColor();
    }
};

TEST_F(MainScene, StopsAreInColourUpToTheNextOpenOne) {
    for (int progress : {0, 5, 10}) {
        SCOPED_TRACE(progress);
        P013_MainScene* map = enterFrom({}, progress);
        ASSERT_NE(map, nullptr);
        for (int j = 1; j <= 10; ++j) {
            YRSprite* grey = map->getGreyCopy(j);
            // With progress 5, stops 1 to 6 are in colour and 7 to 10 are grey. Stop 1 is open
            // from the start, so a missing grey copy is accepted there.
            const bool locked = j >= 2 && j > progress + 1;
            EXPECT_EQ(grey != nullptr && grey->isVisible(), locked) << "stop " << j;
        }
        // The destination opens after the tenth stop, so progress 5 still leaves it tinted.
        const bool destinationOpen = progress >= 10;
        EXPECT_EQ(destinationColour(map).r == 255, destinationOpen);
    }
}

TEST_F(MainScene, ReturningFromAGameRecordsProgressParksAndRewards) {
    // One row per way of coming back. The first half is what the map is told, the second half what
    // it must have made of it.
    struct Case {
        const char* name;
        Return back;
        int progress;
        int progressAfter;
        int colouredStop;  // 0 none, 11 the destination
        bool reward;
        int roadPointAfter;
    };
    // Progress moves just when the finished game is the next one: game 3 at progress 2 gives 3 and
    // colours stop 4, while game 1 at progress 3 changes nothing. A game left unfinished puts the
    // car one road point short of its stop, so from point 10 it goes to 9 forwards and to 11
    // backwards.
    const Case cases[] = {
        {"next game finished", {3, true, true, 1, 6}, 2, 3, 4, true, 6},
        {"replay finished", {1, true, true, 0, 1}, 3, 3, 0, true, 1},
        {"left unfinished", {5, false, true, 0, 10}, 5, 5, 0, false, 9},
        {"left unfinished backwards", {5, false, false, 2, 10}, 5, 5, 0, false, 11},
        {"back from the jigsaw", {12, false, true, 0, 8}, 4, 4, 0, false, 8},
        {"jigsaw counts as no game", {12, true, true, 0, 8}, 4, 4, 0, false, 8},
        {"last stop before the destination", {10, true, true, 0, 20}, 9, 10, 11, true, 20},
        {"destination never passes 11", {11, true, true, 0, 21}, 11, 11, 0, true, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P013_MainScene* map = enterFrom(c.back, c.progress);
        ASSERT_NE(map, nullptr);
        robot.advance(1.5f);  // the car fades in
        EXPECT_EQ(GameManager::getInstance()->getGameProgress(), c.progressAfter);
        EXPECT_EQ(map->getRoadPoint(), c.roadPointAfter);
        EXPECT_EQ(dialogOf(map) != nullptr, c.reward);
        if (c.colouredStop >= 1 && c.colouredStop <= 10) {
            // A hidden grey copy is what makes the stop appear in colour.
            EXPECT_FALSE(map->getGreyCopy(c.colouredStop)->isVisible());
        }
        if (c.colouredStop == 11) {
            EXPECT_EQ(destinationColour(map), eng::Color3B(255, 255, 255));
        }
        EXPECT_EQ(map->isCoverLayerOn(), c.reward);  // the reward keeps the map covered, nothing else does
        // The cases run in one test, so the scene is dropped and then the records with it.
        // Otherwise progress and won pieces would carry over to the next case.
        eng::Director::getInstance()->reset();
        GameManager::destoryInstance();
    }
}

// After the trip a child may play any game again: once a game has handed out
// all its pieces, coming back from it wins nothing, and the map must not stay
// covered waiting for a reward that never comes.
TEST_F(MainScene, AGameThatGaveAllItsPiecesRewardsNothingAndLeavesTheMapPlayable) {
    GameManager* manager = GameManager::getInstance();
    // The number of pieces is asked for and not written down here, so the test holds whatever
    // share this game has been given.
    const int most = manager->getMaxJigsawCountOnMiniGame(GameNumber::Sandcastle);
    ASSERT_GT(most, 0);
    for (int n = 0; n < most; ++n) manager->addJigsawCountOnMiniGame(GameNumber::Sandcastle);
    // Game 6 is the one whose pieces were just used up. Progress 11 is the end of the trip, so
    // this is a replay.
    P013_MainScene* map = enterFrom({6, true, true, 0, 12}, 11);
    ASSERT_NE(map, nullptr);
    robot.advance(3.0f);  // the car fades in; a reward would be showing by now
    EXPECT_EQ(dialogOf(map), nullptr);
    EXPECT_FALSE(map->isCoverLayerOn());
    // The count must stay at its maximum. A further piece would exceed the game's share.
    EXPECT_EQ(manager->getJigsawCountOnMiniGame(GameNumber::Sandcastle), most);
    EXPECT_EQ(manager->getGameProgress(), 11);
}

TEST_F(MainScene, ParkingLeavesTheCarBeforeOrPastItsStop) {
    P013_MainScene* map = enterFrom({12, false, true, 0, 6}, 4);
    ASSERT_NE(map, nullptr);
    // The offsets are measured from the stop's own car position, so the expected numbers do not
    // depend on where the stop is drawn.
    const eng::Vec2 stop = map->getStopCarPosition(3);
    struct Case {
        bool forward;
        int heading;
        bool finished;
        eng::Vec2 offset;
        int roadPoint;
    } cases[] = {
        {true, 0, true, {63.441f, 29.582f}, 6},
        {true, 1, false, {58.8f, -37.982f}, 5},
        {false, 3, false, {-58.8f, 37.982f}, 7},
    };
    for (const Case& c : cases) {
        // Each call sets the position outright and does not add to the last one, so one map serves
        // all the cases.
        map->setCarPosBackFromMiniGame(3, c.forward, c.heading, c.finished);
        EXPECT_NEAR(map->getCar()->getPositionX(), stop.x + c.offset.x, 0.01f);
        EXPECT_NEAR(map->getCar()->getPositionY(), stop.y + c.offset.y, 0.01f);
        EXPECT_EQ(map->getRoadPoint(), c.roadPoint);
    }
    map->setCarPosBackFromMiniGame(11, true, 2, true);  // the destination: no offset
    EXPECT_NEAR(map->getCar()->getPositionX(), map->getStopCarPosition(11).x, 0.01f);
}

TEST_F(MainScene, TheCarDrivesToTheTappedStopAndAsksForItsGame) {
    struct Case {
        const char* name;
        Return from;  // where the car stands (a return from the jigsaw)
        int progress;
        int tapped;
        float seconds;
    };
    // Covers driving back along the road, tapping the stop where the car already stands, at the
    // end and in the middle, and reaching the first stop backwards. The short time limits belong
    // to the cases with no road to cover.
    const Case cases[] = {
        {"point 12 back to game 3", {12, false, true, 2, 12}, 6, 3, 6.0f},
        {"the destination again, at the road's end", {12, false, true, 0, 21}, 11, 11, 3.0f},
        {"game 1 again, reached backwards", {12, false, false, 2, 1}, 3, 1, 3.0f},
        {"the same stop mid-road, parked past it", {12, false, true, 0, 10}, 6, 5, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager::getInstance();
        P013_MainScene* map = enterFrom(c.from, c.progress);
        ASSERT_NE(map, nullptr);
        // Stand the car where that road point is.
        const int game = MapRoad::roadPointToGame(c.from.roadPoint);
        // enterFrom put the car aside, so it is moved to the stop of that road point here. Passing
        // true for finished keeps the road point itself unshifted.
        map->setCarPosBackFromMiniGame(game, c.from.forward, c.from.heading, true);
        robot.advance(2.5f);
        // The destination is a plain layout node and is not among the numbered stops.
        eng::Node* stop = c.tapped == 11 ? map->getLayout()->getSubNode("game011") : map->getStop(c.tapped);
        robot.tap(YRBase::convertToYRBase(stop)->getPositionWorld() + eng::Vec2(0, 10));
        EXPECT_EQ(sceneAskedFor(c.seconds), c.tapped);
        // The road point is stored at departure for the place the car is heading to, so the next
        // entry to the map can start from there.
        EXPECT_EQ(GameManager::getInstance()->getRoadPoint(), MapRoad::gameToRoadPoint(c.tapped));
        // Road points run from 1 to 21, and the end-of-road cases must not step outside.
        EXPECT_GE(map->getRoadPoint(), 1);
        EXPECT_LE(map->getRoadPoint(), 21);
        eng::Director::getInstance()->reset();
        // The drive ended in a scene change, which leaves this flag set. While it is set a further
        // change is refused, so the next case would never leave the map.
        Loading::s_isLoading = false;
        GameManager::destoryInstance();
        // The click limit outlives the scene too and could swallow the first tap of the next case.
        YRUtils::resetClickThrottle();
    }
}

// No return is recorded here, so the map treats the visit as coming from the home page: it starts
// zoomed in, and the first drive leads to stop 1.
TEST_F(MainScene, FromTheHomePageTheCarLeavesHomeForGameOne) {
    P013_MainScene* map = enter<P013_MainScene>(P013_MainScene::createScene(nullptr));
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->getLayout()->getScale(), 1.8f);  // zoomed in on the car
    robot.advance(3.0f);
    // The zoom is over and the cover is gone. Before that, taps on the map would be blocked.
    EXPECT_FLOAT_EQ(map->getLayout()->getScale(), 1.0f);
    EXPECT_FALSE(map->isCoverLayerOn());
    robot.tap(centreOf(map->getStop(1)));
    EXPECT_EQ(sceneAskedFor(2.0f), 1);
    // The idle voice must not speak while the car is leaving.
    EXPECT_FALSE(map->isTipTimingOn());
    EXPECT_EQ(GameManager::getInstance()->getRoadPoint(), 1);
}

TEST_F(MainScene, ALockedStopShowsItsHintThenSwapsAndHides) {
    P013_MainScene* map = enterFrom({}, 0);
    ASSERT_NE(map, nullptr);
    robot.advance(1.5f);
    // With progress 0 only stop 1 is open, so stops 3, 5 and 7 are all locked and answer with a
    // hint.
    robot.tap(centreOf(map->getStop(3)));
    robot.advance(0.5f);
    ASSERT_NE(map->getGameTip(), nullptr);
    EXPECT_TRUE(map->getGameTip()->isVisible());
    EXPECT_EQ(map->getTipGameIndex(), 3);
    EXPECT_TRUE(endsWith(map->getGameTip()->getSpriteFileName(), "tip03_1.png"));
    // Another locked stop swaps the bubble once the old one has shrunk.
    robot.tap(centreOf(map->getStop(5)));
    // Has to cover both halves of the swap, the old bubble shrinking and the new one growing.
    robot.advance(0.8f);
    EXPECT_EQ(map->getTipGameIndex(), 5);
    EXPECT_TRUE(map->getGameTip()->isVisible());
    EXPECT_TRUE(endsWith(map->getGameTip()->getSpriteFileName(), "tip05_1.png"));
    // The same stop again hides it at once.
    robot.tap(centreOf(map->getStop(5)));
    robot.advance(0.6f);
    EXPECT_FALSE(map->getGameTip()->isVisible());
    // Index 0 means that no hint is up. It lets the next tap start a new bubble instead of being
    // taken for a repeat.
    EXPECT_EQ(map->getTipGameIndex(), 0);
    // Left alone, a bubble lives 5 s.
    robot.tap(centreOf(map->getStop(7)));
    // At 4.5 s the bubble must still stand. The next step reaches 6 s, past its life of 5 s.
    robot.advance(4.5f);
    EXPECT_TRUE(map->getGameTip()->isVisible());
    robot.advance(1.5f);
    EXPECT_FALSE(map->getGameTip()->isVisible());
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 12);  // no game was entered
}

TEST_F(MainScene, TheIdleVoiceComesAfterFiveSecondsThenEveryFifteen) {
    P013_MainScene* map = enterFrom({12, false, true, 0, 1}, 0);
    ASSERT_NE(map, nullptr);
    // The voice is due at 5, 20 and 35 s. The pairs 4.8 with 5.3 and 19.8 with 20.4 enclose the
    // first two.
    const struct {
        float at;
        int voices;
    } timeline[] = {{4.8f, 0}, {5.3f, 1}, {19.8f, 1}, {20.4f, 2}, {35.5f, 3}};
    float now = 0;
    for (const auto& t : timeline) {
        robot.advance(t.at - now);
        now = t.at;
        EXPECT_EQ(plays("voice_map_aside2"), t.voices) << "at " << t.at;
    }
    // A tap on a building stops it until the building's jump ends.
    robot.tap(YRBase::convertToYRBase(map->getLayout()->getSubNode("build001"))->getPositionWorld() + eng::Vec2(0, 30));
    // The timer pauses while the building jumps, so the voice does not talk over the child's play.
    EXPECT_FALSE(map->isTipTimingOn());
    robot.advance(1.0f);
    EXPECT_TRUE(map->isTipTimingOn());
}

TEST_F(MainScene, TheMiniMapRedrawsAtMostTwentyTimesASecond) {
    P013_MainScene* map = enterFrom({12, false, true, 0, 1}, 0);
    ASSERT_NE(map, nullptr);
    robot.advance(1.0f);
    // Redraws during the car's fade-in are left out by counting from here.
    const int before = map->getMiniMapRenders();
    robot.advance(2.0f);
    const int redraws = map->getMiniMapRenders() - before;
    // Twenty a second for two seconds makes 40, and one more may fall on the edge of the interval.
    // The lower bound of 30 shows that the map does keep redrawing.
    EXPECT_LE(redraws, 41);
    EXPECT_GE(redraws, 30);
}

TEST_F(MainScene, ABoardLeavesForTheJigsawWithItsPicture) {
    GameManager::getInstance()->setJigsawStatus(2, 5);  // board 2 shows once it has a piece
    P013_MainScene* map = enterFrom({}, 0);
    ASSERT_NE(map, nullptr);
    robot.advance(1.5f);
    eng::Node* board = map->getLayout()->getSubNode("board002");
    ASSERT_TRUE(board->isVisible());
    EXPECT_FALSE(map->getLayout()->getSubNode("board001")->isVisible());
    robot.tap(YRBase::convertToYRBase(board)->getPositionWorld() + eng::Vec2(0, 40));
    // The change is first asked for under number 12, then the loading screen needs time to bring
    // the jigsaw up.
    EXPECT_EQ(sceneAskedFor(1.0f), 12);
    ASSERT_TRUE(robot.waitUntil(
        [] {
            // There may be no running scene during the change, so the pointer is tested before its
            // children are searched.
            eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
            return scene && dynamic_cast<P012_Jigsaw*>(scene->getChildByTag(PBase::kTagMainLayer));
        },
        6.0f));
    auto* jigsaw = dynamic_cast<P012_Jigsaw*>(
        eng::Director::getInstance()->getRunningScene()->getChildByTag(PBase::kTagMainLayer));
    // The number in the board's name has to arrive unchanged in the jigsaw scene.
    EXPECT_EQ(jigsaw->getPicture(), 2);
}

TEST_F(MainScene, ABoardTapThatTheLoadingScreenRefusesLeavesTheMapPlayable) {
    GameManager::getInstance()->setJigsawStatus(1, 0);
    P013_MainScene* map = enterFrom({}, 0);
    ASSERT_NE(map, nullptr);
    robot.advance(1.5f);
    Loading::s_isLoading = true;  // a change already under way
    robot.tap(YRBase::convertToYRBase(map->getLayout()->getSubNode("board001"))->getPositionWorld() + eng::Vec2(0, 40));
    // A board tap that leads nowhere must not leave the map disabled, because no new scene will
    // come to replace it.
    EXPECT_TRUE(map->isEnabled());
    Loading::s_isLoading = false;
    robot.advance(1.1f);  // past the board's click guard
    // Being enabled is not enough as proof, so a real drive to stop 1 has to work afterwards.
    robot.tap(centreOf(map->getStop(1)));
    EXPECT_EQ(sceneAskedFor(2.0f), 1);
}

TEST_F(MainScene, TheMiniMapOpensTheCarDialogLikeTheCar) {
    P013_MainScene* map = enterFrom({}, 0);
    ASSERT_NE(map, nullptr);
    robot.advance(1.5f);
    robot.tap(centreOf(map->getMiniMap()));
    ASSERT_NE(map->getCarDialog(), nullptr);
    // The idle voice rests while the dialog is open.
    EXPECT_FALSE(map->isTipTimingOn());
    robot.advance(0.7f);
    EXPECT_FALSE(map->getMiniMap()->isEnabled());  // slid up out of the way
}

// ---- the piece reward ----

TEST(JigsawDialogList, GiftBoxDesignsAreDistinctAndAtMostSix) {
    const struct {
        int piecesLeft;
        // The number of boxes follows the pieces left but is held between 0 and 6, so -1 gives
        // none and 9 gives 6.
        size_t boxes;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {6, 6}, {9, 6}};
    for (const auto& c : cases) {
        // The designs are drawn at random, so a single draw could miss a duplicate by luck.
        for (int run = 0; run < 20; ++run) {
            const std::vector<int> designs = JigsawDialog::randomGiftBoxList(c.piecesLeft);
            ASSERT_EQ(designs.size(), c.boxes) << c.piecesLeft;
            const std::set<int> distinct(designs.begin(), designs.end());
            EXPECT_EQ(distinct.size(), designs.size());
            for (int d : designs) EXPECT_TRUE(d >= 1 && d <= 6);
        }
    }
    // Piece indexes start at 0 and file numbers at 1, so piece 16 is stored as number 17.
    EXPECT_EQ(JigsawDialog::getPieceFileName(2, 16), "game/puzzle/jigsaw/jigsaw2/jigsaw17.png");
}

// Adds the reward dialog to the map fixture. The map is kept in a member because the dialog's
// effects, such as the board and the cover, are seen there after the dialog has gone.
class PieceReward : public MainScene {
protected:
    // Back from game 1 finished on a first start: the boxes are up.
    JigsawDialog* openReward() {
        map = enterFrom({1, true, true, 0, 1}, 0);
        if (!map) return nullptr;
        robot.advance(1.2f);
        return dialogOf(map);
    }
    P013_MainScene* map = nullptr;
};

TEST_F(PieceReward, BoxesSitSymmetricAboutTheMiddleAndNeverWiggleTwiceRunning) {
    JigsawDialog* dialog = openReward();
    ASSERT_NE(dialog, nullptr);
    YRLayer* boxes = dialog->getGiftBoxLayer();
    const int n = static_cast<int>(boxes->getChildrenCount());
    // One box per piece the game can still give, but at most six. No piece of this game has been
    // won yet, so its maximum is what is left.
    ASSERT_EQ(n, std::min(6, GameManager::getInstance()->getMaxJigsawCountOnMiniGame(GameNumber::Baggage)));
    // Boxes i and n - 1 - i mirror each other about x = 681, so their positions add up to 1362.
    // With an odd number the middle box is paired with itself and must sit at 681.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(boxes->getChildByTag(i)->getPositionX() + boxes->getChildByTag(n - 1 - i)->getPositionX(), 2 * 681.0f,
                    0.01f);
    int last = dialog->getLastHintedBox(), hints = dialog->getHintCount(), checked = 0;
    // Watches in steps of 0.05 s for at most 15 s, short enough to see each hint by itself. The
    // loop ends early once eight hints have been checked.
    for (int step = 0; step < 300 && checked < 8; ++step) {
        robot.advance(0.05f);
        if (dialog->getHintCount() == hints) continue;
        hints = dialog->getHintCount();
        // A single box has no other to alternate with, so it may repeat.
        if (n > 1) {
            EXPECT_NE(dialog->getLastHintedBox(), last);
        }
        last = dialog->getLastHintedBox();
        ++checked;
    }
    EXPECT_EQ(checked, 8);  // about one a second
}

TEST_F(PieceReward, ADoubleTapSavesOnePieceAndThePieceFliesToItsBoard) {
    JigsawDialog* dialog = openReward();
    ASSERT_NE(dialog, nullptr);
    GameManager* manager = GameManager::getInstance();
    // Holds the dialog alive after it leaves the map, so that its parent can still be asked for
    // further down.
    eng::RefPtr<JigsawDialog> held(dialog);
    eng::Node* box = dialog->getGiftBoxLayer()->getChildByTag(0);
    const eng::Vec2 at = centreOf(box);
    robot.tap(at);
    // Comes before any time passes, as from a child's double tap. It must not win a second piece.
    robot.tap(at);
    EXPECT_EQ(manager->getJigsawCountOnMiniGame(GameNumber::Baggage), 1);
    int won = 0, picture = 0;
    for (int p = 1; p <= 3; ++p) {
        // Pieces won are those no longer in the unfetched list. Which picture gets the piece is
        // random, so all three are searched and the one that gained is remembered.
        const int pieces = GameManager::kPiecesPerPicture - static_cast<int>(manager->getUnfetchedJigsawList(p).size());
        won += pieces;
        if (pieces) picture = p;
    }
    EXPECT_EQ(won, 1);  // saved at the tap
    // The picture number is appended with three digits, so picture 2 leads to "board002".
    eng::Node* board = map->getLayout()->getSubNode(YRUtils::stringAddInt("board", picture, 3));
    EXPECT_TRUE(board->isVisible());  // shown with its first piece
    robot.advance(2.2f);
    EXPECT_EQ(dialog->getParent(), nullptr);  // faded and gone
    EXPECT_EQ(plays("General_puzzle"), 1);    // on its way to the board
    // The flight ends in this half second. Only then does the map become playable again and the
    // idle timer restart.
    robot.advance(0.5f);
    EXPECT_FALSE(map->isCoverLayerOn());
    EXPECT_TRUE(map->isTipTimingOn());
    // This voice belongs to the first piece ever won, which the fresh records make this one.
    EXPECT_EQ(plays("voice_puzzle_first"), 1);
}

}  // namespace
