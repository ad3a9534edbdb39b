/*
 * Checks a popup menu whose buttons fold under a main button and unfold into a row and a column.
 * The tests build a menu on the running scene, drive it with robot taps, key events or direct open
 * and close calls, usually advance the clock so movement can finish, then compare positions,
 * visibility and recorded click tags. Slots lie kStep apart, counted from the main button. Where a
 * table of steps runs on one menu, a step relies on the state the one before it left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../fixtures/GLPackTest.h"
#include "engine/events/Event.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVPopupMenu.h"

namespace {

constexpr int kCamera = 11, kRate = 12, kHome = QVToolbar::kTagHome, kMusic = QVToolbar::kTagMusic;
constexpr float kStep = 60 + 10;  // button width + default space

// 60 x 60 button pictures; a menu whose clicks are recorded by tag.
class PopupMenuTest : public GLPackTest {
protected:
    // The base set-up can skip the test, and a skip there does not end this function, so the early
    // return keeps the rest from running.
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"button/menu.png", "button/menu_opened.png", "button/home.png", "button/camera.png",
                                 "button/rate.png", "button/music_def_on.png", "button/music_def_off.png"})
            writePicture(name, 60, 60, eng::Color4B(90, 160, 220, 255));
        // The key debounce is process-wide: forget the last test's presses.
        QVToolbar::s_keyBackClickedTime = QVToolbar::s_keyMenuClickedTime = 0;
    }

    // A menu with a row of camera and rate and a column of home, put on the scene.
    QVPopupMenu* makeMenu(eng::Vec2 mainAt) {
        // Camera is added before rate, so camera owns the first row slot and rate the second; the
        // position checks rely on that order. The callback reads the tag without a null check, so
        // it expects a button with every click.
        QVPopupMenu* menu = QVPopupMenu::create([this](eng::Node* button, YRTouchEvent*) {
            clicked.push_back(button->getTag());
        });
        menu->setMainButton("button/menu.png", mainAt.x, mainAt.y);
        menu->addHorizontalButton("button/camera.png", kCamera);
        menu->addHorizontalButton("button/rate.png", kRate);
        menu->addVerticalButton("button/home.png", kHome);
        robot.scene()->addChild(menu);
        return menu;
    }
    // The tag must belong to a button still in the menu: getButtonByTag gives null after
    // removeItem, and both helpers dereference the result.
    static eng::Vec2 at(QVPopupMenu* menu, int tag) { return menu->getButtonByTag(tag)->getPosition(); }
    static bool shows(QVPopupMenu* menu, int tag) { return menu->getButtonByTag(tag)->isVisible(); }

    std::vector<int> clicked;
};

TEST_F(PopupMenuTest, UnfoldsTowardsTheMiddleOfTheWindow) {
    struct Case { const char* name; eng::Vec2 main; float dx, dy; };
    // The signs of dx and dy carry the expected direction. With the main button at (1260, 700)
    // camera is due at (1190, 700), rate at (1120, 700) and home at (1260, 630).
    const Case cases[] = {
        {"bottom left: right and up", {100, 100}, kStep, kStep},
        {"bottom right: left and up", {1260, 100}, -kStep, kStep},
        {"top left: right and down", {100, 700}, kStep, -kStep},
        {"top right: left and down", {1260, 700}, -kStep, -kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVPopupMenu* menu = makeMenu(c.main);
        menu->openMenu(false);
        // Positions are read only after the clock has run, when the buttons should have reached
        // their slots.
        robot.advance(0.3f);
        EXPECT_TRUE(menu->isOpened());
        EXPECT_EQ(at(menu, kCamera), c.main + eng::Vec2(c.dx, 0));
        EXPECT_EQ(at(menu, kRate), c.main + eng::Vec2(2 * c.dx, 0));
        EXPECT_EQ(at(menu, kHome), c.main + eng::Vec2(0, c.dy));
        // Each case builds its own menu, so the old one leaves the scene first.
        menu->removeFromParent();
    }
}

TEST_F(PopupMenuTest, ListButtonsTakeTapsOnlyWhileUnfolded) {
    QVPopupMenu* menu = makeMenu({100, 100});
    YRButton* main = menu->getButtonByTag(QVToolbar::kTagMenu);
    const eng::Vec2 cameraSlot(100 + kStep, 100);
    struct Step { const char* name; eng::Vec2 tap; std::vector<int> clicks; bool opened; const char* mainImage; };
    // The steps share one menu, so their order matters: the same tap on (170, 100) gives no click
    // while folded, camera's tag once unfolded, and none again after folding.
    const Step steps[] = {
        {"folded: the camera slot is empty", cameraSlot, {}, false, "button/menu.png"},
        {"main button unfolds", {100, 100}, {QVToolbar::kTagMenu}, true, "button/menu_opened.png"},
        {"camera now answers", cameraSlot, {kCamera}, true, "button/menu_opened.png"},
        {"main button folds", {100, 100}, {QVToolbar::kTagMenu}, false, "button/menu.png"},
        {"folded again: empty", cameraSlot, {}, false, "button/menu.png"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        clicked.clear();
        robot.tap(s.tap);
        robot.advance(0.5f);
        EXPECT_EQ(clicked, s.clicks);
        EXPECT_EQ(menu->isOpened(), s.opened);
        // Camera's visibility follows the open state, so one expected flag serves both checks.
        EXPECT_EQ(shows(menu, kCamera), s.opened);
        EXPECT_EQ(main->getSpriteFileName(), s.mainImage);
    }
    EXPECT_EQ(at(menu, kCamera), eng::Vec2(100, 100)) << "folded buttons sit under the main button";
}

TEST_F(PopupMenuTest, FixedButtonsStayBesideTheFoldedMenu) {
    QVPopupMenu* menu = QVPopupMenu::create(nullptr);
    menu->setMainButton("button/menu.png", 100, 100);
    menu->addHorizontalButton("button/camera.png", kCamera);
    menu->addFixedHorizontalButton("button/music_def_on.png", kMusic);
    menu->addFixedVerticalButton("button/home.png", kHome);
    robot.scene()->addChild(menu);
    struct Case { const char* name; int tag; bool visible; eng::Vec2 folded, unfolded; };
    // Fixed buttons close up when the plain ones hide. Folded, camera sits at (100, 100) and music
    // takes the first slot at x 170; unfolded, camera needs that slot and music moves on to 240.
    // Home is alone in its column, so it stays at y 170 either way.
    const Case cases[] = {
        {"plain row button hides", kCamera, false, {100, 100}, {100 + kStep, 100}},
        {"first fixed of the row, second slot open", kMusic, true, {100 + kStep, 100}, {100 + 2 * kStep, 100}},
        {"first fixed of the column", kHome, true, {100, 100 + kStep}, {100, 100 + kStep}},
    };
    // The folded layout is checked before any time passes, so adding the buttons must already have
    // put them in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shows(menu, c.tag), c.visible);
        EXPECT_EQ(at(menu, c.tag), c.folded);
    }
    menu->openMenu(false);
    robot.advance(0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(shows(menu, c.tag));
        EXPECT_EQ(at(menu, c.tag), c.unfolded);
    }
    menu->closeMenu(false, false);
    robot.advance(0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shows(menu, c.tag), c.visible);
        EXPECT_EQ(at(menu, c.tag), c.folded);
    }
}

TEST_F(PopupMenuTest, AutoCloseFoldsOnAnyTouchAndLetsItThrough) {
    YRSprite* beneath = YRSprite::create("button/rate.png", true);
    beneath->setPosition(600, 400);
    // The sprite's callback refers to this local, so taps on the sprite have to end with the test
    // body.
    int beneathClicks = 0;
    beneath->setOnClick([&beneathClicks](eng::Node*, YRTouchEvent*) { ++beneathClicks; });
    robot.scene()->addChild(beneath);
    QVPopupMenu* menu = makeMenu({100, 100});

    struct Case { const char* name; bool autoClose; bool openedAfter; };
    const Case cases[] = {{"auto close on", true, false}, {"auto close off", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->setAutoCloseMenu(c.autoClose);
        menu->openMenu(false);
        robot.advance(0.3f);
        // Counting restarts once the menu is open, so a count of 1 stands for exactly the tap that
        // follows.
        beneathClicks = 0;
        robot.tap({600, 400});
        robot.advance(0.3f);
        EXPECT_EQ(menu->isOpened(), c.openedAfter);
        EXPECT_EQ(beneathClicks, 1) << "the menu never keeps the touch";
        // The second case ends with the menu open. Closing it here gives each round the same
        // folded start; where auto close has already folded it, there is nothing left to fold.
        menu->closeMenu(false, true);
    }
}

TEST_F(PopupMenuTest, RemovedItemLeavesItsListAndItsSlot) {
    struct Case { const char* name; bool openFirst; float goneAfter; };
    // A folded menu must drop the child without any time passing. An unfolded one may keep it
    // until the fold ends, so its child count is read 0.6 s later.
    const Case cases[] = {{"folded: removed at once", false, 0.0f}, {"unfolded: folds first", true, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVPopupMenu* menu = makeMenu({100, 100});
        if (c.openFirst) {
            menu->openMenu(false);
            robot.advance(0.3f);
        }
        const size_t childrenBefore = menu->getChildrenCount();
        menu->removeItem(kCamera);
        // These three checks hold before the clock moves: the button is out of the tag lookup and
        // the row count, and the menu reads as closed, even where the child itself is still
        // folding away.
        EXPECT_EQ(menu->getButtonByTag(kCamera), nullptr);
        EXPECT_EQ(menu->getHorizontalButtonCount(), 1);
        EXPECT_FALSE(menu->isOpened());
        robot.advance(c.goneAfter);
        EXPECT_EQ(menu->getChildrenCount(), childrenBefore - 1);
        menu->openMenu(false);
        robot.advance(0.3f);
        EXPECT_EQ(at(menu, kRate), eng::Vec2(100 + kStep, 100)) << "rate moves up into the freed slot";
        menu->removeItem(999);  // no such button: nothing happens
        menu->removeFromParent();
    }
}

TEST_F(PopupMenuTest, NotifyRunsTheClickHandlingForTheMainButton) {
    QVPopupMenu* menu = makeMenu({100, 100});
    struct Step { const char* name; std::function<void()> call; std::vector<int> clicks; bool opened; };
    // The first argument decides whether a change is reported as a click on the main button, but a
    // call that changes nothing reports nothing: the second step asks for notice on an open menu
    // and records no tag. The toggles start from the closed state the fourth step leaves.
    const Step steps[] = {
        {"open quietly", [menu] { menu->openMenu(false); }, {}, true},
        {"open again: nothing", [menu] { menu->openMenu(true); }, {}, true},
        {"close with notice", [menu] { menu->closeMenu(true, false); }, {QVToolbar::kTagMenu}, false},
        {"close again: nothing", [menu] { menu->closeMenu(true, false); }, {}, false},
        {"toggle with notice", [menu] { menu->toggleMenu(true); }, {QVToolbar::kTagMenu}, true},
        {"toggle quietly", [menu] { menu->toggleMenu(false); }, {}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        clicked.clear();
        s.call();
        robot.advance(0.3f);
        EXPECT_EQ(clicked, s.clicks);
        EXPECT_EQ(menu->isOpened(), s.opened);
    }
}

TEST_F(PopupMenuTest, BackKeyPressesAHiddenBackButton) {
    QVPopupMenu* menu = makeMenu({100, 100});
    EXPECT_TRUE(menu->isInvisibleBackKey());
    EXPECT_FALSE(shows(menu, kHome));
    robot.waitMilliseconds(1000);
    // Press and release together must count as one press, as a single tag is expected.
    eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
    eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
    EXPECT_EQ(clicked, std::vector<int>{kHome}) << "the folded home button still answers the back key";
}

TEST_F(PopupMenuTest, ReplacedTagListsDecideWhatUnfolds) {
    QVPopupMenu* menu = makeMenu({100, 100});
    menu->openMenu(false);
    robot.advance(0.3f);
    // Only the row list is replaced, while the menu is open. The clock does not advance before the
    // next two checks, so rate must jump back under the main button, not glide there.
    menu->setHorizontalButtonTags({kRate});
    EXPECT_EQ(at(menu, kRate), eng::Vec2(100, 100)) << "a replaced list folds at once";
    EXPECT_FALSE(shows(menu, kRate));
    // openMenu does nothing on a menu that is already open, so it is closed first to make the new
    // row unfold.
    menu->closeMenu(false, true);
    menu->openMenu(false);
    robot.advance(0.3f);
    struct Case { const char* name; int tag; bool visible; eng::Vec2 position; };
    // Camera and rate both end at (170, 100): camera is no longer in the row, so neither the close
    // nor the reopening moves or hides it.
    const Case cases[] = {
        {"rate takes the first slot", kRate, true, {100 + kStep, 100}},
        {"camera left the list and stays where it was", kCamera, true, {100 + kStep, 100}},
        {"the column is untouched", kHome, true, {100, 100 + kStep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shows(menu, c.tag), c.visible);
        EXPECT_EQ(at(menu, c.tag), c.position);
    }
    EXPECT_EQ(menu->getHorizontalButtonCount(), 1);
}

}  // namespace
