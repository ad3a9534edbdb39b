/*
 * Plays the dog game through its real scene with simulated touches, from the net to the last
 * plaster. The fixture's helpers each carry out one task and check that it ended, and the tests
 * chain them; cutTheNet must come first, as it sits out the story and its cut decides the
 * fracture. Progress is read from the game object and from static counters, while positions are
 * read from the live nodes just before each touch. A fixed random seed makes each run repeatable.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../support/PackSceneTest.h"
#include "Classes/game/P005_Dog/P005_Dog.h"
#include "engine/scene/View.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/physics/HVJoyStick.h"
#include "framework/widgets/QVModalDialog.h"

namespace {

constexpr float kIntroSeconds = 8.0f;  // the story closes by itself

class DogCare : public PackSceneTest {
protected:
    // The seed is set before the scene is created, so draws made during creation repeat as well as
    // later ones.
    P005_Dog* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P005_Dog>(P005_Dog::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    YRSprite* sprite(const char* name) const { return layout()->getSubSprite(name); }
    // A node's position is given in its parent's space, so it is the parent that converts it to
    // the world point the robot touches.
    static eng::Vec2 at(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // The pause after the drag gives the scene time to react to the drop before the caller looks
    // at it.
    void dragTo(eng::Node* node, eng::Vec2 to, int steps = 12) {
        robot.drag(at(node), to, steps);
        robot.advance(0.4f);
    }
    // A dialog that does not exist counts as not shown, so callers may ask before it was ever
    // opened.
    bool dialogShown(dialogTypeP005 type) const {
        QVModalDialog* dialog = game->getDialog(type);
        return dialog && dialog->isVisible();
    }
    void backKey() {
        // This time is static and outlives a press and a scene; clearing it keeps one simulated
        // press from depending on an earlier one.
        QVToolbar::s_keyBackClickedTime = 0;
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
        robot.advance(1.0f);
    }

    // Waits for the story to close, drops the scissors on the dashed line, then drags the cutter
    // that appears 280 upwards. The final count of 1 confirms the cut before other tasks build on
    // it.
    void cutTheNet() {
        robot.advance(kIntroSeconds);
        dragTo(sprite("scissor"), at(sprite("dashed")));
        robot.advance(0.5f);
        YRSkeletonAnimation* cutter = layout()->getSubSkeleton("scissorAni");
        ASSERT_TRUE(cutter->isVisible());
        robot.drag(at(cutter), at(cutter) + eng::Vec2(0, 280), 20);
        robot.advance(2.5f);
        ASSERT_EQ(P005_Dog::finishedTaskCount(), 1);
    }
    void catchTheInsects() {
        // The lens is dragged only when its dialog is not open yet, so a test that has already
        // opened it can call this to finish the task.
        if (!dialogShown(kDialogLens)) {
            ASSERT_EQ(game->getLensSpots().size(), 1u);
            dragTo(sprite("lens"), at(game->getLensSpots().front()));
        }
        ASSERT_TRUE(dialogShown(kDialogLens));
        robot.advance(0.8f);
        // The list shrinks as insects are caught, so the front one is fetched again on each pass.
        // A hold of 0.1 s lies within the 50 to 300 ms that count as a catch, and the 0.8 s pause
        // lets the others settle before the next position is read.
        while (!game->getInsects().empty()) {
            YRSprite* insect = game->getInsects().front();
            robot.press(at(insect));
            robot.advance(0.1f);
            robot.release(at(insect));
            robot.advance(0.8f);
        }
        robot.advance(1.0f);
        ASSERT_FALSE(dialogShown(kDialogLens));
    }
    // Which of the two marks is in play depends on the fracture drawn for this game, so this is
    // valid only after the net is cut.
    YRSprite* mark() const { return sprite(game->isLegFracture() ? "legRed" : "trilRed"); }
    // Steers the X-ray window onto the fracture with the joystick and holds it there.
    void steerToTheFracture() {
        robot.tap(at(sprite("xray")));
        robot.advance(1.0f);
        HVJoyStick* stick = game->getJoyStick();
        const eng::Vec2 centre = stick->convertToWorldSpace(
            eng::Vec2(stick->getContentSize().width / 2, stick->getContentSize().height / 2));
        robot.press(centre);
        // The aim is worked out anew in each frame from where the window and the mark are now. The
        // frame limit ends the loop if the mark is never found; the caller then fails on
        // isMarkFound instead of hanging.
        for (int frame = 0; frame < 600 && !game->isMarkFound(); ++frame) {
            const eng::Vec2 window = at(sprite("xrayCover")) + eng::Vec2(0, 100);
            eng::Vec2 to = at(mark()) - window;
            // The length scales the offset to a push of 40 from the stick's centre: an offset of
            // (30, 40) has length 50 and gives (24, 32). The minimum of 1 avoids dividing by zero
            // when the window is exactly on the mark.
            const float length = std::max(1.0f, to.distance(eng::Vec2()));
            robot.move(centre + eng::Vec2(to.x / length * 40, to.y / length * 40));
            robot.frame();
        }
        robot.advance(0.5f);  // still held after the find
        robot.release(centre);
    }
    void bandage() {
        steerToTheFracture();
        ASSERT_TRUE(game->isMarkFound());
        // The find is followed by blinks and a zoom, and the roll can only be used once the zoom
        // is there.
        robot.advance(3.0f);
        ASSERT_TRUE(game->isZoomedIn());
        YRSprite* red = sprite(game->isLegFracture() ? "legRed_0" : "trilRed_0");
        dragTo(sprite("roll_2"), at(red));
        YRSprite* roller = sprite("bandageS");
        ASSERT_TRUE(roller->isVisible());
        const bool leg = game->isLegFracture();
        // 45 is beyond the 30 needed for a turn and within the 50 the roller may stray. The signs
        // alternate because each turn must pass the mark from the other side, taking the stage to
        // 1, 2 and 3. A leg is wound along x, a tail along y.
        for (float past : {45.0f, -45.0f, 45.0f}) {
            // The mark is read again for each pass, in the zoomed scene, so the target does not
            // rely on where it was before.
            const eng::Vec2 markAt = at(mark());
            const eng::Vec2 along = leg ? eng::Vec2(past * 2, 0) : eng::Vec2(0, past * 2);  // zoomed twice
            robot.drag(at(roller), markAt + along, 10);
            robot.advance(0.1f);
        }
        EXPECT_EQ(P005_Dog::bandageStage(), 3);
        robot.advance(1.0f);
        EXPECT_FALSE(game->isZoomedIn());
    }
    void mixAndFeed() {
        robot.tap(at(sprite("bottle")));
        robot.advance(1.0f);
        ASSERT_TRUE(dialogShown(kDialogMedicine));
        YRLayerJson1x* pop = game->getDialogLayout(kDialogMedicine);
        // The ingredients are taken from the game's own recipe, so the helper works for any seed.
        // The pause after each drop lets it go in before the next one is picked up.
        for (int number : game->getRecipe()) {
            YRSprite* ingredient = pop->getSubSprite("medi" + std::to_string(number));
            dragTo(ingredient, at(pop->getSubSprite("bottlespoon1")));
            robot.advance(1.5f);
        }
        // No touch closes this dialog: it has to go away by itself once the last ingredient is in,
        // and only then does the spoon appear.
        robot.advance(4.0f);
        ASSERT_FALSE(dialogShown(kDialogMedicine));
        YRSprite* spoon = sprite("spoon");
        ASSERT_TRUE(spoon->isVisible());
        dragTo(spoon, at(game->getMouthTarget()) + eng::Vec2(25, 50));
        robot.advance(2.0f);
    }
    void glueTheNecklet() {
        dragTo(sprite("glue"), game->getDog()->getSlotWorldPosition("necklet_bad"));
        robot.advance(1.0f);
        ASSERT_TRUE(dialogShown(kDialogNecklet));
        YRLayerJson1x* fix = game->getDialogLayout(kDialogNecklet);
        robot.advance(1.0f);  // the tool rises
        // Both halves have to be glued, since neither can make up for the other.
        for (const char* side : {"gluel", "gluer"}) {
            YRSprite* area = fix->getSubSprite(side);
            const eng::Vec2 middle = at(area);
            const eng::Size size = area->getContentSize();
            YRSprite* tool = fix->getSubSprite("tool");
            robot.press(at(tool));
            // A zigzag over the half: even k go to the left side, odd k to the right, at 0.45 of
            // the width from the middle, while y falls from +0.45 to -0.45 of the height. With k =
            // 6, y is level with the middle. The finger runs at an offset of (90, 110) from these
            // points.
            for (int k = 0; k <= 12; ++k) {
                const float x = middle.x + (k % 2 ? 0.45f : -0.45f) * size.width + 90;
                const float y = middle.y + (0.45f - 0.9f * k / 12) * size.height + 110;
                robot.move(eng::Vec2(x, y));
            }
            robot.release(at(tool));
            robot.advance(0.3f);
        }
        YRLayer* left = fix->getSubLayer("leftlayer");
        robot.advance(0.5f);
        const eng::Vec2 onPiece = at(fix->getSubSprite("left"));
        // With both halves glued, pushing the left piece 240 to the right joins them, and the
        // dialog then closes by itself.
        robot.drag(onPiece, onPiece + eng::Vec2(240, 0), 20);
        robot.advance(2.0f);
        ASSERT_FALSE(dialogShown(kDialogNecklet));
    }
    void plasterTheWounds() {
        // Each wound takes a different plaster, band_0 to band_2. The front wound is used each
        // time, which works because a treated wound leaves the list.
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            ASSERT_FALSE(game->getWounds().empty());
            dragTo(sprite("band"), at(game->getWounds().front()));
            robot.advance(1.0f);
            ASSERT_TRUE(dialogShown(kDialogPlaster));
            robot.tap(at(game->getDialogLayout(kDialogPlaster)->getSubSprite(("band_" + std::to_string(n)).c_str())));
            robot.advance(1.2f);
            ASSERT_FALSE(dialogShown(kDialogPlaster));
        }
    }

    void playThrough(bool leg);

    P005_Dog* game = nullptr;
};

// Plays the whole game by touch, the way a child does; the seed decides the fracture.
void DogCare::playThrough(bool leg) {
    // The fracture is drawn when the net is cut: try seeds until it is where wanted.
    for (long seed = 1; seed < 40; ++seed) {
        // The flag is static; clearing it before each game makes the last check below see only a
        // request made by this game.
        Loading::s_isLoading = false;
        ASSERT_NE(open(seed), nullptr);
        cutTheNet();
        if (game->isLegFracture() == leg) break;
    }
    // The loop can also run out of seeds, so the match is checked before going on.
    ASSERT_EQ(game->isLegFracture(), leg);
    catchTheInsects();
    EXPECT_EQ(P005_Dog::finishedTaskCount(), 2);
    bandage();
    EXPECT_EQ(P005_Dog::finishedTaskCount(), 3);
    mixAndFeed();
    EXPECT_EQ(P005_Dog::finishedTaskCount(), 4);
    glueTheNecklet();
    EXPECT_EQ(P005_Dog::finishedTaskCount(), 5);
    // Five finished tasks must not yet report the game as finished; only the plasters complete it.
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    plasterTheWounds();
    EXPECT_EQ(P005_Dog::finishedTaskCount(), 6);
    robot.advance(0.5f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 5);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
    // The request for the map comes some time after the finish, so the finish itself is checked
    // first and the request only after this wait.
    robot.advance(2.2f);
    EXPECT_TRUE(Loading::s_isLoading) << "the map is asked for after the finish";
}

TEST_F(DogCare, WithTheLegBrokenItIsPlayedByTouchToTheEndAndAsksForTheMap) { playThrough(true); }
TEST_F(DogCare, WithTheTailBrokenItIsPlayedByTouchToTheEndAndAsksForTheMap) { playThrough(false); }

TEST_F(DogCare, TheFractureIsFoundOnceAndNoTapCanStopTheBandageHalfway) {
    ASSERT_NE(open(3), nullptr);
    cutTheNet();
    catchTheInsects();
    YRButton* close = layout()->getSubButton("xray_close");
    steerToTheFracture();
    ASSERT_TRUE(game->isMarkFound());
    EXPECT_FALSE(close->isVisible()) << "the close button goes with the find";
    // The finger stays on the stick, pushing on, through the blinks and the zoom.
    HVJoyStick* stick = game->getJoyStick();
    const eng::Vec2 centre = stick->convertToWorldSpace(eng::Vec2(100, 100));
    robot.press(centre);
    // The stick is swung between left and right for 120 frames, so a find that could fire again
    // would get many chances to do so.
    for (int frame = 0; frame < 120; ++frame) {
        robot.move(centre + eng::Vec2(frame % 2 ? 30 : -30, 10));
        robot.frame();
    }
    robot.release(centre);
    EXPECT_EQ(game->markFoundCount(), 1) << "no second find, no second zoom";
    robot.advance(2.0f);
    ASSERT_TRUE(game->isZoomedIn());

    // The hidden button's place is kept now, so that it can be tapped later in the middle of the
    // winding.
    const eng::Vec2 whereCloseWas = at(close);
    YRSprite* red = sprite(game->isLegFracture() ? "legRed_0" : "trilRed_0");
    dragTo(sprite("roll_1"), at(red));
    YRSprite* roller = sprite("bandageS");
    // 90 world units are 45 in the picture at double zoom, enough for a turn.
    const eng::Vec2 along = game->isLegFracture() ? eng::Vec2(90, 0) : eng::Vec2(0, 90);
    robot.drag(at(roller), at(mark()) + along, 10);
    ASSERT_EQ(P005_Dog::bandageStage(), 1);
    robot.tap(whereCloseWas);
    robot.advance(1.0f);
    EXPECT_EQ(P005_Dog::bandageStage(), 1);
    EXPECT_TRUE(game->isZoomedIn());
    EXPECT_FALSE(sprite("xray")->isVisible()) << "the X-ray is still in use";
    // The two missing turns follow after the stray tap; reaching stage 3 shows that the tap did
    // not disturb the winding.
    robot.drag(at(roller), at(mark()) - along, 10);
    robot.drag(at(roller), at(mark()) + along, 10);
    robot.advance(1.0f);
    EXPECT_EQ(P005_Dog::bandageStage(), 3);
    EXPECT_EQ(P005_Dog::finishedTaskCount(), 3);
    EXPECT_FALSE(game->isZoomedIn());
}

TEST_F(DogCare, AnInsectIsCaughtOnlyByATapOfFiftyToThreeHundredMilliseconds) {
    ASSERT_NE(open(4), nullptr);
    cutTheNet();
    dragTo(sprite("lens"), at(game->getLensSpots().front()));
    robot.advance(0.8f);
    struct Tap {
        int64_t heldMs;
        bool caught;
    };
    // The two misses come first, so the expected number goes 3, 3, 2, 1. One insect has to stay,
    // because catching the last would close the dialog that is checked at the end.
    const Tap taps[] = {{49, false}, {301, false}, {50, true}, {300, true}};
    size_t left = game->getInsects().size();
    ASSERT_EQ(left, 3u);
    for (const Tap& tap : taps) {
        SCOPED_TRACE(tap.heldMs);
        YRSprite* insect = game->getInsects().front();
        robot.press(at(insect));
        // The hold is given in milliseconds rather than frames, as 49 and 50 must fall on
        // different sides of the limit.
        robot.waitMilliseconds(tap.heldMs);
        robot.release(at(insect));
        robot.advance(0.8f);
        if (tap.caught) --left;
        EXPECT_EQ(game->getInsects().size(), left);
    }
    EXPECT_TRUE(dialogShown(kDialogLens)) << "one insect is still hiding";
}

TEST_F(DogCare, TheBackKeyNeverLosesATask) {
    ASSERT_NE(open(5), nullptr);
    cutTheNet();

    // The lens dialog has no close button: the back key and a tap beside it do nothing.
    dragTo(sprite("lens"), at(game->getLensSpots().front()));
    ASSERT_TRUE(dialogShown(kDialogLens));
    backKey();
    robot.tap(eng::Vec2(40, 40));
    robot.advance(1.0f);
    EXPECT_TRUE(dialogShown(kDialogLens));
    catchTheInsects();
    EXPECT_EQ(P005_Dog::finishedTaskCount(), 2);
    EXPECT_TRUE(sprite("lens")->isVisible());

    // The glue and plaster dialogs: the back key presses their close, which gives the tool back.
    struct Case {
        const char* tool;
        dialogTypeP005 dialog;
    };
    for (const Case& c : {Case{"glue", kDialogNecklet}, Case{"band", kDialogPlaster}}) {
        SCOPED_TRACE(c.tool);
        // The second visit proves that the returned tool really works again, not merely that it is
        // visible.
        for (int visit = 0; visit < 2; ++visit) {
            const eng::Vec2 target = c.dialog == kDialogNecklet ? game->getDog()->getSlotWorldPosition("necklet_bad")
                                                                : at(game->getWounds().front());
            dragTo(sprite(c.tool), target);
            robot.advance(1.0f);
            ASSERT_TRUE(dialogShown(c.dialog)) << "visit " << visit;
            EXPECT_FALSE(sprite(c.tool)->isVisible());
            backKey();
            robot.advance(0.5f);
            EXPECT_FALSE(dialogShown(c.dialog));
            EXPECT_TRUE(sprite(c.tool)->isVisible()) << "the tool is back to try again";
        }
    }
    EXPECT_EQ(game->getWounds().size(), 3u);
    plasterTheWounds();
    // The third task here is the plasters, after the net and the insects: the tasks in between
    // were skipped, so the count does not depend on their order.
    EXPECT_EQ(P005_Dog::finishedTaskCount(), 3);
}

TEST_F(DogCare, TheRecipeIsThreeDifferentIngredientsShownOnTheCard) {
    std::set<std::vector<int>> recipes;
    for (long seed : {1L, 2L, 3L, 11L, 29L, 64L}) {
        SCOPED_TRACE(seed);
        ASSERT_NE(open(seed), nullptr);
        cutTheNet();
        robot.tap(at(sprite("bottle")));
        robot.advance(1.0f);
        ASSERT_TRUE(dialogShown(kDialogMedicine));
        const std::vector<int> recipe = game->getRecipe();
        ASSERT_EQ(recipe.size(), 3u);
        // Equal sizes of list and set mean that no ingredient appears twice.
        EXPECT_EQ(std::set<int>(recipe.begin(), recipe.end()).size(), 3u);
        YRLayerJson1x* pop = game->getDialogLayout(kDialogMedicine);
        for (size_t i = 0; i < recipe.size(); ++i) {
            EXPECT_GE(recipe[i], 1);
            EXPECT_LE(recipe[i], 6);
            EXPECT_EQ(pop->getSubSprite("peifang" + std::to_string(i + 1))->getSpriteFileName(),
                      "game/p005/medicine/medi" + std::to_string(recipe[i]) + ".png");
        }
        // A wrong ingredient is dragged on and goes home.
        int wrong = 1;
        while (std::find(recipe.begin(), recipe.end(), wrong) != recipe.end()) ++wrong;
        YRSprite* other = pop->getSubSprite("medi" + std::to_string(wrong));
        const eng::Vec2 home = at(other);
        dragTo(other, at(pop->getSubSprite("bottlespoon1")));
        // Coming home is checked to within 1 unit, which allows for rounding in the move back.
        EXPECT_LT(at(other).distance(home), 1.0f);
        EXPECT_NE(other->getTag(), 1);
        recipes.insert(recipe);
    }
    // The set compares whole lists, so the same three ingredients in another order count as
    // another recipe. At least three of the six seeds have to differ.
    EXPECT_GT(recipes.size(), 2u) << "the recipe changes from game to game";
}

TEST_F(DogCare, ABrokenSavedNeckletIsNotWornButTheFirstOne) {
    struct Case {
        const char* saved;
        const char* worn;
    };
    const Case cases[] = {{"", "game/p003/necklet/necklet01.png"},
                          {"game/p003/necklet/necklet03.png", "game/p003/necklet/necklet03.png"},
                          {"x", "game/p003/necklet/necklet01.png"},
                          {"game/p003/necklet/necklet09.png", "game/p003/necklet/necklet01.png"}};  // no such pictures
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // The setting is written before the game opens, since the dog is dressed from it when the
        // scene is built.
        eng::SettingsStore::getInstance()->setStringForKey("necklet", c.saved);
        ASSERT_NE(open(1), nullptr);
        EXPECT_EQ(game->getNeckletPicture(), c.worn);
    }
}

}  // namespace
