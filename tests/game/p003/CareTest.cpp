/*
 * Plays the care scene through a simulated finger and checks what the player would see, along with
 * a few static rules of P003_Care called directly on small tables. A played test opens the scene
 * with a fixed random seed, lets the intro run out, and buckles three belts so that the menu
 * rises. The menu buttons then lead to the dog's necklets, the sister's music player and the
 * brother's food. The fixture keeps the current scene in one pointer that its helpers read, so a
 * scene must be open before they are used. Waiting is done by advancing the robot's clock between
 * touches.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../support/PackSceneTest.h"
#include "Classes/game/P003_Care/P003_Care.h"
#include "engine/scene/View.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"

namespace {

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself

class Care : public PackSceneTest {
protected:
    // The base set-up comes first. The necklet choice is then dropped because tests running in one
    // process would otherwise share it, and a result could depend on which test ran before.
    void SetUp() override {
        PackSceneTest::SetUp();
        P003_Care::resetLastNecklet();  // a fresh process
    }
    // The seed is set before the scene is created, so random choices made during creation repeat
    // from run to run. Calling this again within a test points the helpers at the new scene, and
    // node pointers taken from the earlier one should no longer be used.
    P003_Care* open(long seed = 3) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P003_Care>(P003_Care::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    YRSprite* sprite(const std::string& name) const { return layout()->getSubSprite(name); }
    // A node's position is relative to its parent, while the robot touches in world coordinates.
    // Converting through the parent keeps touches on target when a layer has moved or is zoomed.
    // The result is a snapshot, so take it again after anything moves.
    eng::Vec2 at(eng::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // A missing node counts as hidden. Only the node's own flag is read, so a visible node inside
    // a hidden parent still counts as shown.
    bool shown(const std::string& name) const {
        eng::Node* node = layout()->getSubNode(name);
        return node && node->isVisible();
    }
    // Drags each buckle to its own port and takes the user string "ok" as proof that it locked.
    // The menu rises only after this, so tests call it before tapping a menu button. A failed
    // ASSERT leaves this helper but not the test that called it.
    void buckleAll() {
        for (auto pair : {std::pair<const char*, const char*>{"bucklel", "portl"}, {"buckler", "portr"}, {"bucklez", "portz"}}) {
            robot.drag(at(sprite(pair.first)), at(sprite(pair.second)), 10);
            robot.advance(0.1f);
            ASSERT_EQ(sprite(pair.first)->getUserString(), "ok") << pair.first;
        }
        robot.advance(0.5f);  // the menu rises
    }
    // The panel grows by scaling, so a scale above 0.99 after 0.6 seconds shows that it is fully
    // open. Dragging something out of it earlier would aim at places that are still moving.
    void openPanel(const char* button, const char* panel) {
        robot.tap(at(sprite(button)));
        robot.advance(0.6f);
        ASSERT_GT(layout()->getSubLayer(panel)->getScaleX(), 0.99f) << panel;
    }
    // Feeds the brother a food and bites it away from the middle out; the bites it took.
    int feedAndEat(const char* food = "food1") {
        // Fatal gtest assertions need a function returning void, so the work is done in
        // feedAndEatInto, which reports through a pointer. If it stops early, the bites counted so
        // far are still returned.
        int bites = 0;
        feedAndEatInto(food, &bites);
        return bites;
    }
    void feedAndEatInto(const char* food, int* bites) {
        openPanel("button_boy", "picnic_layer");
        robot.drag(at(sprite(food)), at(sprite("boy_mid")), 12);
        robot.advance(1.2f);  // the zoom
        ASSERT_TRUE(game->isBitingEnabled());
        // Each drag starts at the mouth and turns about 137.5 degrees from the last, while its
        // reach cycles through 30, 60 and 90 units. Bite 0 goes 30 to the right, bite 1 goes 60 at
        // 137.5 degrees, and bite 3 is back to 30. This spreads the bites over the food. The limit
        // of 40 ends the loop if the food is not finished.
        for (int bite = 0; bite < 40 && shown("boy_up"); ++bite) {
            const float angle = bite * 2.39996f, reach = 30.0f + 30.0f * (bite % 3);
            const eng::Vec2 from = at(sprite("boy_mid"));
            robot.drag(from, from + eng::Vec2(reach * std::cos(angle), reach * std::sin(angle)), 4);
            robot.frame();
            ++*bites;
        }
        // The loop also ends at its limit of 40 bites, so this tells a finished food from one that
        // was given up on.
        ASSERT_FALSE(shown("boy_up")) << "the food is eaten";
        robot.advance(0.7f);  // the hanky comes to the mouth
    }
    void pressBack() {
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
    }
    // An empty string means that no necklet has been stored.
    std::string savedNecklet() const { return eng::SettingsStore::getInstance()->getStringForKey("necklet", ""); }

    // Set by open() and null until then; layout() and the helpers built on it go through this
    // pointer.
    P003_Care* game = nullptr;
};

TEST_F(Care, ABuckleDraggedBeyondItsLimitsStaysOnTheLimitAndGlidesBackWhenLetGo) {
    ASSERT_NE(open(), nullptr);
    robot.advance(kIntroSeconds);
    struct Case {
        const char* buckle;
        const char* port;
        eng::Vec2 towards;  // from the buckle's place
        eng::Vec2 held;     // where it stays, from its place; x = 9999: on its port's x
    };
    const Case cases[] = {
        {"bucklel", "portl", {60, 400}, {60, 200}},      // not above 200 over its place
        {"bucklel", "portl", {-100, 80}, {0, 80}},       // never left of its place
        {"bucklel", "portl", {600, 190}, {9999, 190}},   // nor past its port
        {"buckler", "portr", {100, 80}, {0, 80}},        // the right one moves left only
        {"buckler", "portr", {-600, 190}, {9999, 190}},
        {"bucklez", "portz", {600, 320}, {10009, 200}},  // the middle one 10 past its port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.buckle) + " towards " + std::to_string(c.towards.x) + "," + std::to_string(c.towards.y));
        YRSprite* buckle = sprite(c.buckle);
        // The saved position is the buckle's resting place. Several rows use the same buckle, so
        // each row relies on the one before having let it glide all the way home.
        const eng::Vec2 home = buckle->getSavedPosition();
        eng::Vec2 expected = home + c.held;
        // Values from 9999 up are measured from the port instead of from home: 9999 gives the
        // port's x, and 10009 gives the port's x plus 10.
        if (c.held.x >= 9999) expected.x = sprite(c.port)->getPositionX() + (c.held.x - 9999);
        const eng::Vec2 from = at(buckle);
        robot.press(from);
        robot.frame();
        // Up or down first, then across: the way to a limit passes no port.
        for (int step = 1; step <= 10; ++step) {
            robot.move(from + eng::Vec2(0, c.towards.y * (step / 10.0f)));
            robot.frame();
        }
        for (int step = 1; step <= 10; ++step) {
            robot.move(from + eng::Vec2(c.towards.x * (step / 10.0f), c.towards.y));
            robot.frame();
        }
        // Checked while the finger is still down, because letting go starts the glide home.
        EXPECT_LT(buckle->getPosition().distance(expected), 1.0f)
            << buckle->getPositionX() << "," << buckle->getPositionY();
        // Being stopped at the port's x is not enough to lock: at 190 above its place the buckle
        // is still loose.
        EXPECT_NE(buckle->getUserString(), "ok");
        // Released where the finger last was, which can be far from the held buckle, so the
        // release adds no movement of its own.
        robot.release(from + c.towards);
        robot.frame();
        robot.advance(0.25f);
        EXPECT_LT(buckle->getPosition().distance(home), 0.5f) << "glided back";
        robot.advance(0.25f);  // and takes touches again
    }
}

TEST_F(Care, PlayedByTouchToTheEndTheThreeTicksDriveTheCarOn) {
    ASSERT_NE(open(5), nullptr);
    robot.advance(kIntroSeconds);
    // The menu must start away from 0, or the check after buckling would pass without anything
    // having risen.
    EXPECT_NE(layout()->getSubLayer("downMenu")->getPositionY(), 0.0f);
    buckleAll();
    EXPECT_FLOAT_EQ(layout()->getSubLayer("downMenu")->getPositionY(), 0.0f) << "the menu rose";

    openPanel("button_dog", "necklet_layer");
    robot.drag(at(sprite("necklet3")), at(layout()->getSubNode("dogNeck")), 12);
    robot.advance(0.3f);
    EXPECT_TRUE(shown("dogRight"));

    robot.tap(at(sprite("button_girl")));
    robot.advance(0.8f);
    ASSERT_NE(game->getMusicDialog(), nullptr);
    EXPECT_FALSE(shown("button_girl"));
    robot.tap(eng::Vec2(30, 400));  // outside the player: like its close button
    robot.advance(0.8f);
    EXPECT_TRUE(shown("girlRight"));
    EXPECT_TRUE(shown("button_girl"));

    feedAndEat();
    eng::Node* crumbs = sprite("residue");
    ASSERT_TRUE(crumbs->isVisible());
    const eng::Vec2 middle = at(crumbs);
    robot.press(at(sprite("hanky")));
    robot.frame();
    // The finger swaps between 6 units right and 6 units left of the middle, so every frame brings
    // a real movement. The limit of 300 keeps the test from hanging if the crumbs stay.
    for (int i = 0; i < 300 && crumbs->isVisible(); ++i) {
        robot.move(middle + eng::Vec2(i % 2 ? -6.0f : 6.0f, 0));
        robot.frame();
    }
    robot.release(middle);
    EXPECT_FALSE(crumbs->isVisible());
    // Clean crumbs alone do not finish the game. The manager must still say no here, before the
    // zoom out and the brother's tick.
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(1.1f);  // the zoom out
    EXPECT_TRUE(shown("boyRight"));
    EXPECT_TRUE(game->isGameFinish());
    robot.advance(3.0f);  // the car shakes, the road shows
    EXPECT_TRUE(shown("bgAni"));
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 3);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
}

TEST_F(Care, TheZoomBringsTheMouthToTheMiddleAndBackWhereverTheBoySits) {
    struct Offset {
        eng::Vec2 offset, move;
    };
    // The expected move is the offset times the scale with its sign turned: (120, -30) at scale 4
    // gives (-480, 120). The rows cover offsets on both sides of the middle, horizontally and
    // vertically.
    const Offset table[] = {
        {{-100, -50}, {400, 200}}, {{100, 50}, {-400, -200}}, {{-100, 50}, {400, -200}}, {{120, -30}, {-480, 120}},
    };
    for (const Offset& o : table) {
        const eng::Vec2 move = P003_Care::zoomMove(o.offset, 4.0f);
        EXPECT_FLOAT_EQ(move.x, o.move.x);
        EXPECT_FLOAT_EQ(move.y, o.move.y);
    }
    // The brother sits right of the middle: the zoom must go left.
    ASSERT_NE(open(), nullptr);
    robot.advance(kIntroSeconds);
    buckleAll();
    openPanel("button_boy", "picnic_layer");
    // Guards the premise: were the mouth already in the middle, the checks after the zoom would
    // say nothing about its direction.
    ASSERT_GT(at(sprite("boy_mid")).x, 681.5f);
    robot.drag(at(sprite("food1")), at(sprite("boy_mid")), 12);
    robot.advance(1.2f);
    const eng::Vec2 mouth = at(sprite("boy_mid"));
    EXPECT_NEAR(mouth.x, 681.5f, 2.0f);
    // The mouth comes to rest 80 above the height of 384, at 464, and not on the middle line
    // itself.
    EXPECT_NEAR(mouth.y, 384.0f + 80.0f, 2.0f);
}

// Each wipe takes one step of opacity: 255 less 204 wipes leaves the 51 checked below. The next
// wipe hides the crumbs at once instead of fading them further.
TEST_F(Care, TheCrumbsNeed205WipesOverThem) {
    ASSERT_NE(open(), nullptr);
    robot.advance(kIntroSeconds);
    buckleAll();
    feedAndEat();
    YRSprite* crumbs = sprite("residue");
    ASSERT_TRUE(crumbs->isVisible());
    ASSERT_EQ(crumbs->getOpacity(), 255);
    const eng::Vec2 middle = at(crumbs);
    robot.press(at(sprite("hanky")));
    robot.frame();
    robot.move(middle);  // onto the crumbs: the first wipe
    robot.frame();
    // The move onto the crumbs already counted as one, so the loop adds 203 more to reach 204.
    int wipes = 1;
    while (wipes < 204) {
        robot.move(middle + eng::Vec2(wipes % 2 ? -5.0f : 5.0f, 0));
        robot.frame();
        ++wipes;
    }
    EXPECT_TRUE(crumbs->isVisible()) << "204 wipes leave some crumbs";
    EXPECT_EQ(crumbs->getOpacity(), 51);
    robot.move(middle + eng::Vec2(3, 0));
    robot.frame();
    EXPECT_FALSE(crumbs->isVisible()) << "the 205th takes the last";
    robot.release(middle);
}

TEST_F(Care, TheSistersSongsWrapBothWaysAndTheBackKeyClosesThePlayerAsCared) {
    ASSERT_NE(open(), nullptr);
    robot.advance(kIntroSeconds);
    buckleAll();
    robot.tap(at(sprite("button_girl")));
    robot.advance(0.8f);
    QVModalDialog* dialog = game->getMusicDialog();
    ASSERT_NE(dialog, nullptr);
    YRLayerJson1x* music = nullptr;
    // Picks the layout out of the dialog's children by type; if there were several, the last would
    // be used.
    for (eng::Node* child : dialog->getChildren())
        if (auto* json = dynamic_cast<YRLayerJson1x*>(child)) music = json;
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(game->getCurrentSong(), 1);
    struct Tap {
        const char* button;
        int song;
    };
    // The rows run in order on one player, each starting from the song the last one left. From
    // song 1, left wraps to 5 and then goes to 4; right goes to 5, wraps to 1 and reaches 2; menu4
    // jumps straight to 4.
    const Tap taps[] = {{"left", 5}, {"left", 4}, {"right", 5}, {"right", 1}, {"right", 2}, {"menu4", 4}};
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.button);
        eng::Node* button = music->getSubNode(t.button);
        robot.tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        robot.advance(0.4f);
        EXPECT_EQ(game->getCurrentSong(), t.song);
        EXPECT_EQ(music->getSubSprite("musicbg")->getSpriteFileName(),
                  "game/p003/ipod/disc" + std::to_string(t.song) + "_2.png");
        EXPECT_EQ(music->getSubSprite("music")->getSpriteFileName(),
                  "game/p003/ipod/disc" + std::to_string(t.song) + "_1.png");
        EXPECT_EQ(music->getSubSprite("menu" + std::to_string(t.song))->getSpriteFileName(),
                  "game/p003/ipod/song" + std::to_string(t.song) + "_1.png");
    }
    pressBack();
    robot.advance(0.8f);
    EXPECT_EQ(game->getMusicDialog(), nullptr);
    EXPECT_TRUE(shown("girlRight")) << "the back key reaches the close handler";
    EXPECT_TRUE(shown("button_girl"));
    EXPECT_TRUE(sprite("button_boy")->isEnabled());

    struct Prefix {
        const char* file;
        const char* prefix;
    };
    // The prefix is the name without its last seven characters, as in "1_2.png". A name that is no
    // longer than that gives an empty prefix.
    const Prefix names[] = {{"game/p003/ipod/disc1_2.png", "game/p003/ipod/disc"}, {"1_2.png", ""}, {"a.png", ""}, {"", ""}};
    for (const Prefix& n : names) EXPECT_EQ(P003_Care::songPicturePrefix(n.file), n.prefix) << n.file;
}

TEST_F(Care, TheNeckletIsSavedWhenPutOnAndAVisitWithoutOneKeepsIt) {
    ASSERT_NE(open(), nullptr);
    robot.advance(kIntroSeconds);
    buckleAll();
    openPanel("button_dog", "necklet_layer");
    // The file name is read before the drag, as the saved setting is compared with the picture the
    // necklet had in the panel.
    const std::string second = sprite("necklet2")->getSpriteFileName();
    robot.drag(at(sprite("necklet2")), at(layout()->getSubNode("dogNeck")), 12);
    robot.advance(0.3f);
    EXPECT_EQ(savedNecklet(), second) << "saved as soon as it is on";
    EXPECT_FALSE(sprite("necklet2")->isVisible());

    const std::string fourth = sprite("necklet4")->getSpriteFileName();
    robot.drag(at(sprite("necklet4")), at(layout()->getSubNode("dogNeck")), 12);
    robot.advance(0.3f);
    EXPECT_EQ(savedNecklet(), fourth) << "the last one put on";
    EXPECT_TRUE(sprite("necklet2")->isVisible()) << "the earlier one is back in the panel";

    // A later run of the game: a visit that puts nothing on leaves the choice alone.
    P003_Care::resetLastNecklet();
    ASSERT_NE(open(), nullptr);
    robot.advance(kIntroSeconds);
    // The director is reset before the setting is read, so the check also covers anything the
    // scene might save while it is being closed.
    eng::Director::getInstance()->reset();
    robot.frame();
    EXPECT_EQ(savedNecklet(), fourth);
}

TEST_F(Care, AfterHisTickTheBrotherCanBeFedAgainAndTheNewFoodIsWhole) {
    ASSERT_NE(open(), nullptr);
    robot.advance(kIntroSeconds);
    buckleAll();
    const int first = feedAndEat("food1");
    EXPECT_GT(first, 1) << "a food takes more than one bite";
    const eng::Vec2 middle = at(sprite("residue"));
    robot.press(at(sprite("hanky")));
    robot.frame();
    // 210 moves are a few more than the 205 wipes the crumbs need.
    for (int i = 0; i < 210; ++i) {
        robot.move(middle + eng::Vec2(i % 2 ? -5.0f : 5.0f, 0));
        robot.frame();
    }
    robot.release(middle);
    robot.advance(1.2f);
    ASSERT_TRUE(shown("boyRight"));
    ASSERT_FALSE(game->isBitingEnabled());
    // If the bitten state of the first food carried over, the second would be gone after a bite or
    // so; needing more than one shows that it was renewed.
    const int second = feedAndEat("food2");
    EXPECT_GT(second, 1) << "the second food starts whole, not already eaten";
    EXPECT_TRUE(shown("residue"));
}

TEST_F(Care, TheFoodIsEatenAtEightyFivePercentOfItsPixels) {
    struct Count {
        int cleared, total;
        bool eaten;
    };
    // The limit itself counts as eaten: 85 percent of 2880 is exactly 2448, so 2447 is one pixel
    // short. A total of 0 must give false, so that a food without pixels is not taken as finished.
    const Count table[] = {{85, 100, true}, {84, 100, false}, {100, 100, true}, {0, 0, false}, {2448, 2880, true}, {2447, 2880, false}};
    for (const Count& c : table) EXPECT_EQ(P003_Care::isFoodEaten(c.cleared, c.total), c.eaten) << c.cleared << "/" << c.total;
}

}  // namespace
