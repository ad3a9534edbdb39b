/*
 * Builds page-dot bars and paged card lists from solid pictures and checks what ends up on screen:
 * selected index, visibility, positions, file names and loaded state. The fixture writes the
 * pictures into a scratch folder and makes it the resource root, so every widget here finds its
 * files by short names. Some tests call the widgets directly; others put them in the robot's
 * scene, drag or tap, and then advance time so that page moves finish before anything is read.
 * Several tests run a table of cases, with the case named in the failure trace.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../engine/render/GLTestContext.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/YRHScrollLayer.h"
#include "framework/widgets/YRTrackBar.h"
#include "support/Robot.h"
#include "support/ScratchFolder.h"

using testing_support::Robot;

namespace {

// A GL context, a robot finger and a pack of solid pictures: 20 x 20 dots,
// 100 x 100 cards.
class PictureWidgets : public render_test::GLTest {
protected:
    void SetUp() override {
        render_test::GLTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be asked for
        // again here.
        if (IsSkipped()) return;
        ASSERT_FALSE(folder_.empty());
        // Set before the first picture is written, since writePicture puts root_ in front of each
        // name.
        root_ = folder_;
        ::mkdir((root_ + "/img").c_str(), 0755);
        ::mkdir((root_ + "/base").c_str(), 0755);
        writePicture("img/dot.png", 20, 20, eng::Color4B(200, 200, 200, 255));
        writePicture("img/dot_on.png", 20, 20, eng::Color4B(255, 0, 0, 255));
        writePicture("img/card.png", 100, 100, eng::Color4B(0, 0, 255, 255));
        writePicture("img/card_s.png", 100, 100, eng::Color4B(0, 255, 0, 255));
        writePicture("base/none.png", 2, 2, eng::Color4B(0, 0, 0, 0));
        eng::FileUtils::getInstance()->setResourceRoot(root_);
        // This id is shared by all widgets, so a touch left over from an earlier test must not
        // carry into this one.
        YRBase::globalMovingTouchId = YRBase::kNoTouch;
    }
    void TearDown() override {
        render_test::GLTest::TearDown();
        // The file helper is one instance for the whole run; without this the next test would
        // still look in this fixture's folder.
        eng::FileUtils::getInstance()->resetToDefaults();
    }

    void writePicture(const std::string& name, int w, int h, eng::Color4B color) {
        eng::AutoreleasePool::Scope pool;
        eng::Image* image = render_test::solidImage(w, h, color, false);
        // A failed ASSERT leaves only this helper. SetUp goes on with the next picture, but gtest
        // then does not run the test body.
        ASSERT_TRUE(image->saveToFile(root_ + "/" + name, true));
    }

    // The dots come out 30 apart: 20 of picture at scale 1 plus a gap of 10. The count is left to
    // the caller.
    static YRTrackBar* makeBar() {
        YRTrackBar* bar = YRTrackBar::create();
        bar->setSpriteFile("img/dot.png", "img/dot_on.png", 1.0f, 10.0f);
        return bar;
    }

    // A page list of `count` cards 100 wide in a 400 window at (100, 300).
    YRScrollLayer* makeCardList(int count, bool lazy) {
        std::vector<std::string> files(count, "img/card.png");
        YRScrollItem::List items;
        if (lazy) {
            for (int i = 0; i < count; ++i)
                items.emplace_back(YRScrollItem::create(YRSprite::spriteWithoutLoad("img/card.png"), 100, 100));
            // 350 is the middle of the window, which spans y 300 to 400. The other branch passes
            // the same height to create().
            for (auto& item : items) item->getNode()->setPositionY(350);
        } else {
            items = YRScrollItem::create(files, 0, 350, 1.0f);
        }
        YRScrollLayer* layer = YRHScrollLayer::create();
        layer->setPageMode(true);
        EXPECT_TRUE(layer->initWithItems(items, eng::Rect(100, 300, 400, 100), nullptr, lazy, 255,
                                         eng::Color3B::White, false, false, true, 0, 0));
        return layer;
    }

    Robot robot;

private:
    // Must stay declared above folder_, which is initialised from it; members are built in the
    // order of declaration.
    ScratchFolder scratch_;
    const std::string folder_ = scratch_.folder();
    std::string root_;
};

// The highlight takes the place of the selected dot, so that dot is hidden and the rest stay
// visible.
TEST_F(PictureWidgets, TrackBarHighlightsOneDot) {
    struct Op {
        char what;  // 'c' setCount, 's' setSelectIndex, 'f' the files again
        int value;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        int selected;
        int hiddenDot;  // -1: every dot shows
        bool highlightShown;
    };
    // The last two rows show the fallback when the count drops below the selection. Index 4 does
    // not exist among three dots, so the second dot, index 1, is taken; with one dot there is no
    // second, so the index becomes -1 and the highlight hides.
    const Case cases[] = {
        {"one page: nothing highlighted yet", {{'c', 1}}, -1, -1, false},
        {"one page, then its dot", {{'c', 1}, {'s', 0}}, 0, 0, true},
        {"three pages start on the second dot", {{'c', 3}}, 1, 1, true},
        {"index = count changes nothing", {{'c', 3}, {'s', 0}, {'s', 3}}, 0, 0, true},
        {"negative index changes nothing", {{'c', 3}, {'s', 2}, {'s', -1}}, 2, 2, true},
        {"moving on shows the old dot again", {{'c', 3}, {'s', 0}, {'s', 2}}, 2, 2, true},
        {"new files rebuild: index kept, every dot shown", {{'c', 3}, {'s', 2}, {'f', 0}}, 2, -1, false},
        {"zero count is ignored", {{'c', 3}, {'s', 2}, {'c', 0}}, 2, 2, true},
        {"shrunk to one page: nothing past the end", {{'c', 5}, {'s', 4}, {'c', 1}}, -1, -1, false},
        {"shrunk past the selection: the second dot", {{'c', 5}, {'s', 4}, {'c', 3}}, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRTrackBar* bar = makeBar();
        for (const Op& op : c.ops) {
            if (op.what == 'c') bar->setCount(op.value);
            if (op.what == 's') bar->setSelectIndex(op.value);
            if (op.what == 'f') bar->setSpriteFile("img/dot.png", "img/dot_on.png", 1.0f, 10.0f);
        }
        EXPECT_EQ(bar->getSelectedIndex(), c.selected);
        eng::Node* highlight = bar->getSelectedSprite();
        // The highlight sprite has to exist even in the cases where it is not shown.
        ASSERT_NE(highlight, nullptr);
        EXPECT_EQ(highlight->isVisible(), c.highlightShown);
        for (int i = 0; i < bar->getCount(); ++i) {
            eng::Node* dot = bar->getChildByTag(i);
            ASSERT_NE(dot, nullptr) << "dot " << i;
            // With hiddenDot at -1 no index matches, so every dot is expected to be visible.
            EXPECT_EQ(dot->isVisible(), i != c.hiddenDot) << "dot " << i;
            EXPECT_EQ(dot->getPosition(), eng::Vec2(30.0f * i, 0)) << "dot " << i;
            if (i == c.hiddenDot) {
                EXPECT_EQ(highlight->getPosition(), dot->getPosition());
            }
        }
    }
}

TEST_F(PictureWidgets, TrackBarSizesItselfAndKeepsItsOwnCopyOfTheNames) {
    YRTrackBar* bar = YRTrackBar::create();
    {
        std::string normal = "img/dot.png";
        std::string selected = "img/dot_on.png";
        bar->setSpriteFile(normal.c_str(), selected.c_str(), 2.0f, 10.0f);
        // A bar that had kept the caller's pointers would look for the missing picture when
        // setCount rebuilds it.
        normal.assign("img/gone.png");
        selected.assign("img/gone.png");
    }
    bar->setCount(4);  // rebuilt after the caller's texts changed
    // At scale 2 a dot is 40 wide while the gap stays 10, so four dots and three gaps make 190 by
    // 40.
    EXPECT_EQ(bar->getContentSize(), eng::Size(4 * 40 + 3 * 10, 40));
    auto* dot = dynamic_cast<YRSprite*>(bar->getChildByTag(3));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->getSpriteFileName(), "img/dot.png");
    YRSprite* highlight = bar->getSelectedSprite();
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->getTag(), YRTrackBar::kHighlightTag);
    EXPECT_EQ(highlight->getSpriteFileName(), "img/dot_on.png");
    EXPECT_EQ(bar->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(bar->isIgnoreAnchorPointForPosition());

    bar->setSelectIndex(3);
    auto* copy = dynamic_cast<YRTrackBar*>(bar->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCount(), 4);
    EXPECT_EQ(copy->getSelectedIndex(), 3);
    EXPECT_EQ(copy->getContentSize(), bar->getContentSize());
    // The copy must also have dot 3 hidden under its highlight, not just report the same index.
    EXPECT_FALSE(copy->getChildByTag(3)->isVisible());
}

TEST_F(PictureWidgets, TrackBarWithoutPicturesLogsAndStaysEmpty) {
    YRTrackBar* bar = YRTrackBar::create();
    bar->setSpriteFile("img/missing.png", "img/missing_on.png", 1.0f, 0.0f);
    bar->setCount(3);
    bar->setSelectIndex(2);
    // No dot and no highlight was made, yet the index is still accepted because 2 lies within the
    // count of 3.
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    EXPECT_EQ(bar->getSelectedIndex(), 2);
}

TEST_F(PictureWidgets, TrackBarFollowsThePagesOfItsList) {
    YRScrollLayer* list = makeCardList(8, false);  // two pages
    robot.scene()->addChild(list);
    YRTrackBar* bar = makeBar();
    robot.scene()->addChild(bar);
    list->setPageChangedTrackbar(bar);
    EXPECT_EQ(bar->getCount(), 2);
    // Attached to a list, the bar takes the list's page, not the second dot it would choose by
    // itself for two pages.
    EXPECT_EQ(bar->getSelectedIndex(), 0);
    EXPECT_TRUE(bar->isVisible());

    struct Step {
        const char* name;
        int swipe;   // finger travel along x; 0 none
        int add;     // cards added at the end
        int remove;  // cards removed from the front
        int count;
        int selected;
        bool shown;
    };
    // The steps share one list, so each row starts from what the row above left: 8 cards, then 9,
    // then 4 after five removals. At four cards to a page that gives 2, 3 and 1 pages.
    const Step steps[] = {
        {"swiped to the second page", -150, 0, 0, 2, 1, true},
        {"a ninth card makes a third page", 0, 1, 0, 3, 1, true},
        {"swiped to the third page", -150, 0, 0, 3, 2, true},
        {"back to four cards: one page, bar hidden", 0, 0, 5, 1, 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.swipe != 0) {
            robot.drag({300, 350}, {300.0f + step.swipe, 350});
            robot.advance(0.35f);
        }
        for (int i = 0; i < step.add; ++i) {
            // Holds the new item alive while its raw pointer is handed to the list.
            YRScrollItem::List more = YRScrollItem::create({"img/card.png"}, 0, 350, 1.0f);
            list->addItem(more.front().get(), 0.1f, nullptr, 0.0f);
        }
        // Index 0 each time, because the remaining cards move down after a removal.
        for (int i = 0; i < step.remove; ++i) list->removeItem(0, 0.1f, true, nullptr);
        // Longer than the 0.1 second given to adding and removing, so the pages are counted after
        // the list has settled.
        robot.advance(0.5f);
        EXPECT_EQ(bar->getCount(), step.count);
        EXPECT_EQ(bar->getSelectedIndex(), step.selected);
        EXPECT_EQ(bar->isVisible(), step.shown);
    }

    // The bar may go away before its list.
    bar->removeFromParent();
    robot.advance(0.1f);
    EXPECT_EQ(list->getPageChangedTrackbar(), nullptr);
    // The temporary item list lives until the end of this statement. The fifth card opens a second
    // page, which the drag below then reaches without a bar to tell.
    list->addItem(YRScrollItem::create({"img/card.png"}, 0, 350, 1.0f).front().get(), 0.0f, nullptr, 0.0f);
    robot.advance(0.1f);
    robot.drag({300, 350}, {150, 350});
    robot.advance(0.35f);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 1.0f);
}

TEST_F(PictureWidgets, SelectedCardsShowTheirSuffixPicture) {
    YRScrollLayer* list = YRHScrollLayer::create();
    {
        std::string suffix = "_s";
        // The suffix goes before the extension, so card.png turns into card_s.png. The text is
        // changed right after, to prove that the list keeps its own copy.
        list->setSpriteItemSelectedSuffix(suffix.c_str(), "");
        suffix.assign("_x");
    }
    list->setSelectOnClick(true);
    YRScrollItem::List items = YRScrollItem::create({"img/card.png", "img/card.png", "img/card.png"}, 0, 350, 1.0f);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2]->getNode()->getTag(), 2);
    EXPECT_FLOAT_EQ(items[2]->getWidth(), 100.0f);
    ASSERT_TRUE(list->initWithItems(items, eng::Rect(100, 300, 400, 100), nullptr, false, 255, eng::Color3B::White,
                                    false, false, true, 0, 0));
    robot.scene()->addChild(list);

    struct Tap {
        float x;
        std::vector<std::string> files;
    };
    // The cards cover x 100 to 200, 200 to 300 and 300 to 400, so these taps hit the second, third
    // and first. Each tap must also give the card selected before it its plain picture back.
    const Tap taps[] = {
        {250, {"img/card.png", "img/card_s.png", "img/card.png"}},
        {350, {"img/card.png", "img/card.png", "img/card_s.png"}},
        {150, {"img/card_s.png", "img/card.png", "img/card.png"}},
    };
    for (const Tap& tap : taps) {
        SCOPED_TRACE("tap at x " + std::to_string(tap.x));
        robot.tap({tap.x, 350});
        std::vector<std::string> files;
        for (const auto& item : list->getItems())
            files.push_back(static_cast<YRSprite*>(item->getNode())->getSpriteFileName());
        EXPECT_EQ(files, tap.files);
    }
}

TEST_F(PictureWidgets, LazyCardsLoadOnlyNearTheShownPage) {
    YRScrollLayer* list = makeCardList(12, true);  // three pages of four
    list->setFirstPageLoaded(true);  // load by hand, at once, below
    robot.scene()->addChild(list);
    list->showPage(0, false, false);
    struct Case {
        float page;
        std::vector<bool> loaded;  // stays loaded once loaded
    };
    std::vector<bool> firstTwo(12, false), all(12, true);
    for (int i = 0; i < 8; ++i) firstTwo[i] = true;
    // Page 0 loads itself and the next page, cards 0 to 7. Page 2 adds cards 8 to 11, and since
    // nothing is unloaded all twelve are then loaded.
    const Case cases[] = {{0, firstTwo}, {2, all}};
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        list->showPage(c.page, false, false);
        std::vector<bool> loaded;
        for (const auto& item : list->getItems())
            loaded.push_back(static_cast<YRSprite*>(item->getNode())->isSpriteLoaded());
        EXPECT_EQ(loaded, c.loaded);
    }
    EXPECT_FALSE(list->getItem(0)->getNode()->isVisible()) << "two pages away";
    // Card 4 is on page 1, next to the shown page 2, so it stays visible.
    EXPECT_TRUE(list->getItem(4)->getNode()->isVisible());
}

}  // namespace
