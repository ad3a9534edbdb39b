/*
 * Tests the dialog in which a child picks the colour of the car, first on a plain layer and
 * finally on the real map. A pick is saved to GameManager at once, while the report to the owner
 * arrives later, after the dialog has begun to close. The tests therefore check saved state right
 * after a tap and reports after time has been advanced.
 */
#include <gtest/gtest.h>

#include "framework/animation/YRSkeletonAnimation.h"

#include "../support/PackSceneTest.h"
#include "Classes/game/P013_MainScene/CarDialog.h"
#include "Classes/game/P013_MainScene/P013_MainScene.h"
#include "engine/scene/View.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"

namespace {

// The length is compared first, because the unsigned subtraction would wrap around for a text
// shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The dialog on a stand-in for the map, which counts its "no" reports.
class CarColour : public PackSceneTest {
protected:
    // The colour must be saved before the dialog is created, since the dialog lights the saved
    // one. Each call makes a new map layer, and a null result means the layout could not be turned
    // into a dialog.
    CarDialog* open(const char* savedColour) {
        GameManager::getInstance()->setCarColor(savedColour);
        map = YRLayer::create();
        robot.scene()->addChild(map);
        CarDialog* dialog = CarDialog::create("game/json/car_dialog.json");
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->setOnNoButtonCallBack([this](TipDialog* reported) {
            // Counts reports and reads from the dialog handed over. A null dialog, or one without
            // a selected car, leaves the flag false.
            ++reports;
            // The dialog handed over must still be readable.
            reportedColour = reported ? dynamic_cast<CarDialog*>(reported)->getSelectedCar() != nullptr : false;
        });
        dialog->show(map, 999);
        robot.advance(0.6f);  // zoomed in
        return dialog;
    }
    eng::Vec2 centreOf(eng::Node* node) const {
        return node->convertToWorldSpace(eng::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    void pressBack() {
        // A full key stroke is a press followed by a release.
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
    }
    // The dialog is the one thing put on this layer, so an empty layer means it has gone, wrapper
    // included.
    bool dialogGone() const { return map->getChildrenCount() == 0; }

    YRLayer* map = nullptr;
    int reports = 0;
    bool reportedColour = false;
};

TEST_F(CarColour, LettersAndIndexesMatch) {
    struct Case { const char* letter; int index; };
    // The mapping runs both ways and starts at 1. That leaves index 0 for "no such colour", which
    // is what an unknown letter or null gives, and an index outside 1 to 5 gives an empty string.
    const Case cases[] = {{"V", 1}, {"G", 2}, {"S", 3}, {"R", 4}, {"B", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(CarDialog::colorToIndex(c.letter), c.index);
        EXPECT_EQ(CarDialog::indexToColor(c.index), c.letter);
    }
    EXPECT_EQ(CarDialog::colorToIndex("X"), 0);
    EXPECT_EQ(CarDialog::colorToIndex(nullptr), 0);
    EXPECT_EQ(CarDialog::indexToColor(6), "");
    EXPECT_EQ(CarDialog::indexToColor(0), "");
}

TEST_F(CarColour, TheSavedColourIsLitWhenTheDialogOpens) {
    CarDialog* dialog = open("R");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getSelectedCar(), dialog->getCar(4));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        // The suffix "_1.png" marks the lit image. All five cars are compared, so a second lit car
        // would fail as well.
        EXPECT_EQ(endsWith(dialog->getCar(i)->getSpriteFileName(), "_1.png"), i == 4);
    }
}

TEST_F(CarColour, ATapOnTheRimOfACarPicksNothing) {
    CarDialog* dialog = open("V");
    ASSERT_NE(dialog, nullptr);
    YRSprite* green = dialog->getCar(2);
    const eng::Size size = green->getContentSize();
    struct Case { const char* name; eng::Vec2 inCar; bool picks; };
    // The middle comes last on purpose: it is the one tap that picks, and after a pick the dialog
    // closes.
    const Case cases[] = {
        {"lower-left corner", {size.width * 0.1f, size.height * 0.1f}, false},
        {"upper edge", {size.width * 0.5f, size.height * 0.9f}, false},
        {"middle", {size.width * 0.5f, size.height * 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        robot.tap(green->convertToWorldSpace(c.inCar));
        // V was saved at the start, so G can just come from a hit on this car.
        EXPECT_EQ(GameManager::getInstance()->getCarColor() == "G", c.picks);
    }
}

// A pick locks the dialog: the no button, the back key and a tap outside must neither close it
// early nor cause a second report.
TEST_F(CarColour, AfterAPickNoAndBackAreDeadAndTheMapHearsOnce) {
    CarDialog* dialog = open("V");
    ASSERT_NE(dialog, nullptr);
    robot.tap(centreOf(dialog->getCar(5)));
    EXPECT_EQ(GameManager::getInstance()->getCarColor(), "B") << "saved at once";
    EXPECT_EQ(dialog->getSelectedCar(), dialog->getCar(5));
    robot.advance(0.1f);
    robot.tap(centreOf(dialog->getSubButton("no")));
    pressBack();
    robot.tap(eng::Vec2(20, 20));  // outside the dialog
    // Some 0.4 s after the pick the report is still to come, although three ways of closing were
    // tried.
    robot.advance(0.3f);
    EXPECT_EQ(reports, 0) << "no early report";
    robot.advance(3.0f);  // the wrapper has freed itself long before the report
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(reportedColour);
    EXPECT_TRUE(dialogGone());
    EXPECT_TRUE(GameManager::getInstance()->isCarColorChanged());
}

TEST_F(CarColour, TheChangedFlagIsSetOnEveryClose) {
    struct Case { const char* name; const char* saved; int pick; bool changed; };
    // A pick of 0 stands for the no button. Picking car 4 while R is saved changes nothing, since
    // R has index 4.
    const Case cases[] = {
        {"re-pick the current colour", "R", 4, false},
        {"pick another colour", "R", 2, true},
        {"close with no", "R", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports = 0;
        GameManager::getInstance()->setCarColorChanged(!c.changed);  // a stale value must not survive
        CarDialog* dialog = open(c.saved);
        ASSERT_NE(dialog, nullptr);
        // The cast gives both branches the common type eng::Node*, which the conditional operator
        // needs here.
        robot.tap(centreOf(c.pick ? static_cast<eng::Node*>(dialog->getCar(c.pick)) : dialog->getSubButton("no")));
        robot.advance(2.0f);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(GameManager::getInstance()->isCarColorChanged(), c.changed);
        EXPECT_TRUE(dialogGone());
        // The next round puts up its own layer, so this one is taken away first and cannot catch
        // its taps.
        map->removeFromParent();
    }
}

// Without a pick the back key still works. It reports once like the no button and leaves the saved
// colour alone.
TEST_F(CarColour, TheBackKeyClosesAnUntouchedDialogAsNo) {
    CarDialog* dialog = open("S");
    ASSERT_NE(dialog, nullptr);
    pressBack();
    robot.advance(1.0f);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(GameManager::getInstance()->getCarColor(), "S");
}

TEST_F(CarColour, TheMapRepaintsItsCarAfterAPick) {
    auto* mapScene = enter<P013_MainScene>(P013_MainScene::createScene(nullptr));
    ASSERT_NE(mapScene, nullptr);
    ASSERT_NE(mapScene->getCar(), nullptr);
    robot.advance(3.0f);  // the zoom from the home page, under its cover
    // Aims 20 units above the car's position to land on its body.
    robot.tap(mapScene->getCar()->getPositionWorld() + eng::Vec2(0, 20));
    auto* dialog = dynamic_cast<CarDialog*>(mapScene->getCarDialog());
    ASSERT_NE(dialog, nullptr);
    robot.advance(0.6f);
    robot.tap(centreOf(dialog->getCar(3)));
    robot.advance(2.0f);
    // The map must drop its pointer when the dialog ends, and then use the car file of the new
    // colour. Car 3 is S, hence "carS.json".
    EXPECT_EQ(mapScene->getCarDialog(), nullptr);
    EXPECT_TRUE(endsWith(mapScene->getCar()->getSkeletonDataFile(), "carS.json"));
    EXPECT_EQ(mapScene->getCarColor(), "S");
    EXPECT_TRUE(mapScene->getCar()->isEnabled());
}

}  // namespace
