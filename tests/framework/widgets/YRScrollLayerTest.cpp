/*
 * Drives the horizontal and vertical scroll lists with simulated touches on a simulated clock,
 * then checks where the layer rests, what its callbacks report and which items it holds. The
 * fixture builds a list, puts it in the robot's scene and counts scroll-stop reports in `stops`; a
 * gesture then changes the layer, the clock is advanced and the result is read back. Many tests
 * run one case table over both axes by writing distances in forward units and multiplying by
 * `forward()` to get real coordinates. Gestures do not wait for animations, so a test has to
 * advance the robot before it checks a resting place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../fixtures/TouchNode.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Scene.h"
#include "framework/widgets/YRHScrollLayer.h"
#include "framework/widgets/YRVScrollLayer.h"
#include "support/Robot.h"

using testing_support::Robot;

namespace {

// Horizontal lists show the window (100, 300, 400, 100): item i is centred
// at x = 150 + 100 i. Vertical lists show (300, 100, 100, 400): item i is
// centred at y = 450 - 100 i. "Forward" is the way that reveals later items:
// the layer's coordinate goes down (horizontal) or up (vertical).
struct Axis {
    const char* name;
    bool horizontal;
};
const Axis kAxes[] = {{"horizontal", true}, {"vertical", false}};

// The defaults give 1000 units of content in a window of 400, so the layer can travel 600 forward
// and the content is 2.5 windows long. Many expected values below come from these two numbers.
struct ListSpec {
    bool horizontal = true;
    int count = 10;
    float itemLength = 100.0f;
    // Length along the scroll axis only; across the axis the window is 100.
    float window = 400.0f;
    float spacing = 0.0f;
    bool clickAble = false;
    bool lazyLoad = false;
    bool pageMode = false;
    bool selectOnClick = false;
};

class ScrollLayers : public ::testing::Test {
protected:
    // The moving touch id is static, so it outlives a single test. Resetting it keeps a touch
    // recorded by one test from affecting the next.
    void SetUp() override { YRBase::globalMovingTouchId = YRBase::kNoTouch; }

    // The coordinate across the axis, 350, is the middle of a window that spans 300 to 400. The
    // one along the axis is a mere 0, because the list's layout puts the node in its slot.
    TouchNode* makeItemNode(bool horizontal, float length) {
        TouchNode* node = horizontal ? TouchNode::create(eng::Size(length, 100), eng::Vec2(0, 350))
                                     : TouchNode::create(eng::Size(100, length), eng::Vec2(350, 0));
        return node;
    }

    // Builds a list of equal items and returns it with `stops` at zero. Pass false for
    // `addToScene` only when the test needs no touches, frames or enter-scene behaviour.
    YRScrollLayer* makeList(const ListSpec& spec, bool addToScene = true) {
        YRScrollLayer* layer = spec.horizontal ? static_cast<YRScrollLayer*>(YRHScrollLayer::create())
                                               : static_cast<YRScrollLayer*>(YRVScrollLayer::create());
        YRScrollItem::List items;
        for (int i = 0; i < spec.count; ++i) {
            TouchNode* node = makeItemNode(spec.horizontal, spec.itemLength);
            items.emplace_back(spec.horizontal ? YRScrollItem::create(node, spec.itemLength, 100)
                                               : YRScrollItem::create(node, 100, spec.itemLength));
        }
        // The vertical window hangs from y = 500: a window of 200 spans 300 to 500 and one of 400
        // spans 100 to 500. The first item is therefore centred at y = 450 whatever the window
        // length.
        const eng::Rect window = spec.horizontal ? eng::Rect(100, 300, spec.window, 100)
                                                 : eng::Rect(300, 500 - spec.window, 100, spec.window);
        layer->setPageMode(spec.pageMode);
        layer->setSelectOnClick(spec.selectOnClick);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function returns a pointer. The `false` after `clickAble` leaves off the limit of
        // touches to an item's own slot, which one test below turns on.
        EXPECT_TRUE(layer->initWithItems(items, window, nullptr, spec.lazyLoad, 255, eng::Color3B::White,
                                         spec.clickAble, false, true, spec.spacing, 0.0f));
        layer->setOnScrollStoped([this](eng::Node*) { ++stops; });
        if (addToScene) robot.scene()->addChild(layer);
        // Cleared last, so that neither the previous case nor a report made while the list is set
        // up counts towards the gesture under test.
        stops = 0;
        return layer;
    }

    static float coordinate(const YRScrollLayer* layer) {
        return layer->isHScrollbox() ? layer->getPositionX() : layer->getPositionY();
    }
    // The factor is 1 or -1 and so is its own inverse: multiplying by it turns forward units into
    // coordinates and coordinates back into forward units.
    static float forward(bool horizontal) { return horizontal ? -1.0f : 1.0f; }
    static eng::Vec2 along(bool horizontal, float d) { return horizontal ? eng::Vec2(d, 0) : eng::Vec2(0, d); }
    // Both points also lie inside the shorter 200 windows of the lazy-list test, where x runs from
    // 100 to 300 and y from 300 to 500.
    static eng::Vec2 fingerStart(bool horizontal) { return horizontal ? eng::Vec2(220, 350) : eng::Vec2(350, 320); }
    static eng::Vec2 itemCentre(bool horizontal, int i) {
        return horizontal ? eng::Vec2(150 + 100.0f * i, 350) : eng::Vec2(350, 450 - 100.0f * i);
    }
    // One flag per item in list order, so that a whole list can be compared with `shownRange` in a
    // single check.
    static std::vector<bool> visibility(const YRScrollLayer* layer) {
        std::vector<bool> shown;
        for (const auto& item : layer->getItems()) shown.push_back(item->getNode()->isVisible());
        return shown;
    }
    // Both ends are inclusive: `first` 0 and `last` 3 give four shown items.
    static std::vector<bool> shownRange(int count, int first, int last) {
        std::vector<bool> shown;
        for (int i = 0; i < count; ++i) shown.push_back(i >= first && i <= last);
        return shown;
    }

    // Presses, moves in `steps` equal steps by `travel` along the axis, holds
    // `heldMs` of game clock, releases.
    void swipe(bool horizontal, float travel, int64_t heldMs = 0, int steps = 5) {
        const eng::Vec2 from = fingerStart(horizontal);
        robot.press(from);
        for (int i = 1; i <= steps; ++i) robot.move(from + along(horizontal, travel * i / steps));
        robot.waitMilliseconds(heldMs);
        // The same point as the last move, so the release itself adds no travel.
        robot.release(from + along(horizontal, travel));
    }

    Robot robot;
    // Scroll-stop reports since the last `makeList`, written by the callback installed there.
    int stops = 0;
};

TEST_F(ScrollLayers, DragStaysInsideTheLimitsAndBouncesBackFromTheEnds) {
    struct Case {
        const char* name;
        float travel;     // forward units of finger travel
        float resting;    // forward units where the layer comes to rest
    };
    const Case cases[] = {
        {"inside the limits it rests where released", 100, 100},
        {"past the start it comes back to the start", -100, 0},
        {"past the end it comes back to the end", 800, 600},  // 1000 of content, a 400 window
    };
    for (const Axis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + ": " + c.name);
            ListSpec spec;
            spec.horizontal = axis.horizontal;
            YRScrollLayer* layer = makeList(spec);
            swipe(axis.horizontal, forward(axis.horizontal) * c.travel);
            const float released = coordinate(layer) * forward(axis.horizontal);
            // Equal travel and resting values mark the case that stays inside the limits, where
            // the layer must follow the finger exactly.
            if (c.travel == c.resting) {
                EXPECT_FLOAT_EQ(released, c.resting);
                EXPECT_EQ(stops, 1);  // nothing to animate: stopped at once
            } else {
                // Past an end the layer lags the finger.
                EXPECT_GT(std::fabs(released - c.resting), 0.0f);
                // The layer must be out by less than the finger is. With 800 of travel and a limit
                // of 600 the finger is 200 past the end, so the layer has to be somewhere between
                // 600 and 800.
                EXPECT_LT(std::fabs(released - c.resting), std::fabs(c.travel - c.resting));
                EXPECT_EQ(stops, 0);
                // The return is checked in the middle and after its end: still moving 0.1 s after
                // the release, at rest with one stop report by 0.35 s.
                robot.advance(0.1f);
                EXPECT_NE(coordinate(layer) * forward(axis.horizontal), c.resting) << "still coming back";
            }
            robot.advance(0.25f);
            EXPECT_FLOAT_EQ(coordinate(layer) * forward(axis.horizontal), c.resting);
            EXPECT_EQ(stops, 1);
            // Takes this list out of the scene so that the next case's touches meet only its own
            // list.
            layer->removeFromParent();
        }
    }
}

TEST_F(ScrollLayers, PastAnEndAStepFollowsLessTheFurtherOutTheLayerIs) {
    for (const Axis& axis : kAxes) {
        SCOPED_TRACE(axis.name);
        ListSpec spec;
        spec.horizontal = axis.horizontal;
        YRScrollLayer* layer = makeList(spec);
        // Opposite to forward, so the drag pulls the first item away from the window's leading
        // edge and the layer leaves its range at once.
        const float outward = -forward(axis.horizontal);  // before the first item
        const eng::Vec2 from = fingerStart(axis.horizontal);
        robot.press(from);
        robot.move(from + along(axis.horizontal, outward * 50));  // starts inside: follows fully
        EXPECT_FLOAT_EQ(coordinate(layer), outward * 50);
        // The resistance depends on where the layer was before the step. The first step starts at
        // the limit and counts in full, giving 50; the second adds 100 x 0.5, giving 100, although
        // the finger has gone 150.
        robot.move(from + along(axis.horizontal, outward * 150));  // 100 more, 50 out: half of it
        EXPECT_FLOAT_EQ(coordinate(layer), outward * 100);
        robot.release(from + along(axis.horizontal, outward * 150));
        layer->removeFromParent();
    }
}

TEST_F(ScrollLayers, FlingCarriesOnByWholeDragLengthsAndComesToRest) {
    struct Case {
        const char* name;
        float travel;       // forward
        int64_t heldMs;
        float resting;      // forward
        float overshootTo;  // forward extreme reached on the way, or NAN
        int frames;         // frames of settling animation (0: at rest on release)
    };
    // The run-out is a whole number of drag lengths, fewer the longer the finger took. 60 in 150
    // ms adds one length and rests at 120; 100 in 50 ms adds four and rests at 500. A target
    // beyond an end runs 50 past it and then returns to the limit.
    const Case cases[] = {
        {"150 ms: one more drag length", 60, 150, 120, NAN, 18},
        {"250 ms: no further", 60, 250, 60, NAN, 18},
        {"a 30 unit drag never flings", 30, 20, 30, NAN, 0},
        {"50 ms: four more", 100, 50, 500, NAN, 18},
        {"past the end: 50 beyond, then back", 100, 20, 600, 650, 24},
        {"far past the end: still only 50 beyond", 300, 10, 600, 650, 24},
        {"past the start: 50 before, then back", -60, 20, 0, -50, 24},
        {"held still: no fling", 60, 0, 60, NAN, 0},
    };
    for (const Axis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + ": " + c.name);
            ListSpec spec;
            spec.horizontal = axis.horizontal;
            YRScrollLayer* layer = makeList(spec);
            const float f = forward(axis.horizontal);
            swipe(axis.horizontal, f * c.travel, c.heldMs);
            int frames = 0;
            // The extremes start at the release point, so a list that never moves again still has
            // valid ones.
            float highest = coordinate(layer) * f;
            float lowest = highest;
            // The stop callback ends the loop, and the cap of 120 frames turns a list that never
            // stops into a failed check instead of a hang. A list already at rest on release has
            // reported its stop, so the loop body does not run and `frames` stays 0.
            while (stops == 0 && frames < 120) {
                robot.frame();
                ++frames;
                highest = std::max(highest, coordinate(layer) * f);
                lowest = std::min(lowest, coordinate(layer) * f);
            }
            EXPECT_EQ(stops, 1);
            EXPECT_GE(frames, c.frames);
            // Two frames of slack for the start and end of the animation; less than the planned
            // count is not accepted.
            EXPECT_LE(frames, c.frames + 2);
            EXPECT_FLOAT_EQ(coordinate(layer) * f, c.resting);
            if (!std::isnan(c.overshootTo)) {
                // The side of the overshoot picks the extreme: 650 lies above the rest at 600, so
                // the highest point is compared; -50 lies below 0, so the lowest is.
                EXPECT_NEAR(c.overshootTo > c.resting ? highest : lowest, c.overshootTo, 0.01f);
            } else {
                EXPECT_LE(highest, std::max(c.resting, c.travel) + 0.01f) << "no run-out past the rest";
            }
            // Waits on after the stop to catch a late movement or a second stop report.
            robot.advance(0.5f);
            EXPECT_FLOAT_EQ(coordinate(layer) * f, c.resting) << "stays at rest";
            EXPECT_EQ(stops, 1);
            layer->removeFromParent();
        }
    }
}

TEST_F(ScrollLayers, PageModeSnapsToWholePages) {
    struct Case {
        const char* name;
        std::vector<float> swipes;  // forward finger travel of each swipe
        int page;
        std::vector<std::pair<int, int>> changes;  // (new, old) reports
    };
    // The turning point lies at about a quarter of the 400 window: 99 snaps back and 101 goes on.
    // A snap back to the same page, or a push past the first or last page, must report no change.
    const Case cases[] = {
        {"101 forward: next page", {101}, 1, {{1, 0}}},
        {"99 forward: back to the same page", {99}, 0, {}},
        {"backward at the first page stays", {-150}, 0, {}},
        {"twice forward", {150, 150}, 2, {{1, 0}, {2, 1}}},
        {"forward past the last page stays on it", {150, 150, 150}, 2, {{1, 0}, {2, 1}}},
        {"forward then back", {150, -150}, 0, {{1, 0}, {0, 1}}},
    };
    for (const Axis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + ": " + c.name);
            ListSpec spec;
            spec.horizontal = axis.horizontal;
            spec.pageMode = true;
            YRScrollLayer* layer = makeList(spec);
            ASSERT_FLOAT_EQ(layer->getPageCount(), 3.0f);  // 2.5 windows
            std::vector<std::pair<int, int>> changes;
            // The callback writes to a vector local to this pass, so the layer has to leave the
            // scene before the pass ends.
            layer->setOnPageChange([&](eng::Node*, int now, int old) { changes.emplace_back(now, old); });
            for (float travel : c.swipes) {
                swipe(axis.horizontal, forward(axis.horizontal) * travel);
                // Lets the snap finish before the next swipe, so each swipe starts from a resting
                // page.
                robot.advance(0.35f);
            }
            EXPECT_FLOAT_EQ(layer->getCurrentPage(), static_cast<float>(c.page));
            // Pages rest at full multiples of the window, even the last one. Page 2 stands at 800,
            // beyond the 600 at which a list without page mode stops, so half of its window is
            // empty.
            EXPECT_FLOAT_EQ(coordinate(layer), forward(axis.horizontal) * 400.0f * c.page);
            EXPECT_EQ(changes, c.changes);
            layer->removeFromParent();
        }
    }
}

TEST_F(ScrollLayers, PagesCountWholeWindowsAndAnyRemainderOverATwentieth) {
    struct Case {
        const char* name;
        int count;
        float itemLength;
        float pages;
    };
    // A remainder counts as a page once it is over 0.05 of a window: 204 / 100 leaves 0.04 and
    // stays at 2, while 206 / 100 leaves 0.06 and becomes 3. Content of 0.03 windows still gets
    // one page, since a list with items never has zero pages.
    const Case cases[] = {
        {"2.04 windows", 1, 204, 2},
        {"2.06 windows", 1, 206, 3},
        {"exactly two", 2, 100, 2},
        {"a sliver of a window still shows", 1, 3, 1},
        {"no items, no pages", 0, 100, 0},
    };
    for (const Axis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + ": " + c.name);
            ListSpec spec;
            spec.horizontal = axis.horizontal;
            spec.count = c.count;
            spec.itemLength = c.itemLength;
            spec.window = 100;
            // Page counts are ready after `initWithItems`, so the layer need not enter a scene
            // here.
            YRScrollLayer* layer = makeList(spec, false);
            EXPECT_FLOAT_EQ(layer->getPageCount(), c.pages);
        }
    }
}

TEST_F(ScrollLayers, InsertAndRemoveMakeRoomKeepTagsAndRecountPages) {
    struct Case {
        const char* name;
        float spacing;
        int insertAt;
        float newAt;    // axis position of the new item's slot start (its anchor sits there with spacing)
        float nextAt;   // where the item after it ends up
        float window;   // four items just fill it
        float firstAfterRemovals;  // the leading item once the first two are taken out
    };
    // Four items of 100 fill one window. Positions are of the slot's
    // left edge (horizontal) or top edge (vertical), from the window's leading edge.
    const Case cases[] = {
        // Inserting and removing move the others by the slot alone, so the
        // spacing gaps stay where they were.
        {"no spacing, in the middle", 0, 2, 200, 300, 400, 0},
        {"no spacing, at the front", 0, 0, 0, 100, 400, 0},
        {"spacing 20, in the middle", 20, 2, 200, 340, 480, 0},
        {"past the end is clamped to the end", 20, 99, 400, NAN, 480, 40},
    };
    for (const Axis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + ": " + c.name);
            const bool h = axis.horizontal;
            ListSpec spec;
            spec.horizontal = h;
            spec.count = 4;
            spec.spacing = c.spacing;
            spec.window = c.window;
            YRScrollLayer* layer = makeList(spec);
            ASSERT_FLOAT_EQ(layer->getPageCount(), 1.0f);
            // The new node is held by nothing but the layer while it waits.
            YRScrollItem* item = YRScrollItem::create(makeItemNode(h, 100), 100, 100);
            // A raw pointer read again after the wait, so the checks below depend on the layer
            // keeping the node alive until the insertion is done.
            eng::Node* node = item->getNode();
            int done = 0;
            // The two times add up to 0.3 s, so the callback must not have run after 0.1 s and
            // must have run once after 0.35 s.
            layer->insertItem(c.insertAt, item, 0.2f, [&](eng::Node*) { ++done; }, 0.1f);
            robot.advance(0.1f);
            EXPECT_EQ(done, 0);
            robot.advance(0.25f);
            EXPECT_EQ(done, 1);
            const int index = std::min(c.insertAt, 4);
            ASSERT_EQ(layer->getItemCount(), 5);
            EXPECT_EQ(layer->getItem(index)->getNode(), node);
            // A tag is the item's current index, so an insertion has to renumber the items behind
            // it. Click handlers in other tests identify items by this tag.
            for (int i = 0; i < 5; ++i) EXPECT_EQ(layer->getItem(i)->getNode()->getTag(), i) << "item " << i;
            // Leading edge of the slot, whatever the anchor rule made of it.
            auto leadingEdge = [h](eng::Node* n) {
                const eng::Rect box = n->getBoundingBox();
                // The bounding box is independent of the anchor. Subtracting from 500 makes
                // vertical distances grow downwards, so both axes share one set of expected
                // numbers.
                return h ? box.getMinX() - 100 : 500 - box.getMaxY();
            };
            EXPECT_NEAR(leadingEdge(node), c.newAt, 0.01f);
            if (!std::isnan(c.nextAt)) {
                EXPECT_NEAR(leadingEdge(layer->getItem(index + 1)->getNode()), c.nextAt, 0.01f);
            }
            EXPECT_EQ(node->getParent(), layer);
            EXPECT_FLOAT_EQ(layer->getPageCount(), 2.0f);  // five items: 1.25 windows

            // Taking two out brings it back to one page.
            layer->removeItem(0, 0.2f, true, nullptr);
            // No time passes between the two calls, so index 0 must already mean the following
            // item here. The pair takes out the first two items, not the same one twice.
            layer->removeItem(0, 0.2f, true, nullptr);
            robot.advance(0.3f);
            EXPECT_EQ(layer->getItemCount(), 3);
            EXPECT_FLOAT_EQ(layer->getPageCount(), 1.0f);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(layer->getItem(i)->getNode()->getTag(), i) << "item " << i;
            EXPECT_NEAR(leadingEdge(layer->getItem(0)->getNode()), c.firstAfterRemovals, 0.01f);
            layer->removeFromParent();
        }
    }
}

// Items of 60, 80 and 100 in the window's leading edge (x 100, or top y 500);
// the new slot is 50 long and holds a node 40 long.
TEST_F(ScrollLayers, InsertStandsInTheSlotAndRemoveClosesItsLength) {
    const float kLengths[] = {60, 80, 100};
    // Built by hand because `ListSpec` has a single length for all items. Unequal lengths show
    // whose length a shift is based on.
    auto makeLengthsList = [&](bool h, float spacing) {
        YRScrollLayer* layer = h ? static_cast<YRScrollLayer*>(YRHScrollLayer::create())
                                 : static_cast<YRScrollLayer*>(YRVScrollLayer::create());
        YRScrollItem::List items;
        for (float length : kLengths) {
            TouchNode* node = makeItemNode(h, length);
            items.emplace_back(h ? YRScrollItem::create(node, length, 100) : YRScrollItem::create(node, 100, length));
        }
        const eng::Rect window = h ? eng::Rect(100, 300, 400, 100) : eng::Rect(300, 100, 100, 400);
        EXPECT_TRUE(layer->initWithItems(items, window, nullptr, false, 255, eng::Color3B::White, false, false, true,
                                         spacing, 0.0f));
        robot.scene()->addChild(layer);
        return layer;
    };
    auto axisOf = [](bool h, eng::Node* n) { return h ? n->getPositionX() : n->getPositionY(); };
    // Vertical lists mirror the horizontal numbers about 300 (100 + 500 - y).
    auto mirrored = [](bool h, float x) { return h ? x : 600.0f - x; };

    struct InsertCase { const char* name; int index; float standsAtH; };
    // The three lengths add up to 240, so the cases stand at 120, 185 and 370. Spacing is absent
    // from the sums, and the same values must hold with spacing 0 and 20.
    const InsertCase inserts[] = {
        {"first: the origin plus half the node", 0, 100 + 20},
        {"middle: the middle of the slot", 1, 100 + 60 + 25},
        {"last: the slot's far end minus half the node", 3, 100 + 240 + 50 - 20},
    };
    struct RemoveCase { const char* name; int index; float removedLength; };
    const RemoveCase removals[] = {
        {"first", 0, 60}, {"middle", 1, 80}, {"last", 2, 100},
    };
    for (const Axis& axis : kAxes) {
        const bool h = axis.horizontal;
        for (float spacing : {0.0f, 20.0f}) {
            for (const InsertCase& c : inserts) {
                SCOPED_TRACE(std::string(axis.name) + ", spacing " + std::to_string(int(spacing)) + ", insert " +
                             c.name);
                YRScrollLayer* layer = makeLengthsList(h, spacing);
                std::vector<float> before;
                for (const auto& item : layer->getItems()) before.push_back(axisOf(h, item->getNode()));
                // The 7 along the axis is arbitrary and must be replaced by the list, while the
                // 350 across it must survive.
                TouchNode* node = h ? TouchNode::create(eng::Size(40, 100), eng::Vec2(7, 350))
                                    : TouchNode::create(eng::Size(100, 40), eng::Vec2(350, 7));
                YRScrollItem* item = h ? YRScrollItem::create(node, 50, 100) : YRScrollItem::create(node, 100, 50);
                // The returned point is the final position, known before the animation has run. It
                // is checked once here, before the clock moves, and again on the node after 0.3 s.
                const eng::Vec2 stands = layer->insertItem(c.index, item, 0.2f, nullptr, 0.0f);
                EXPECT_FLOAT_EQ(h ? stands.x : stands.y, mirrored(h, c.standsAtH));
                EXPECT_FLOAT_EQ(h ? stands.y : stands.x, 350.0f) << "across the axis the node's own coordinate";
                robot.advance(0.3f);
                EXPECT_FLOAT_EQ(axisOf(h, node), mirrored(h, c.standsAtH));
                for (int i = 0; i < 3; ++i) {
                    // Items from the insertion index on move by the slot's 50, not by the node's
                    // 40 and not by slot plus spacing. In a vertical list later items lie lower,
                    // hence the minus sign.
                    const float moved = i >= c.index ? (h ? 50.0f : -50.0f) : 0.0f;
                    const int now = i >= c.index ? i + 1 : i;
                    EXPECT_FLOAT_EQ(axisOf(h, layer->getItem(now)->getNode()), before[i] + moved) << "item " << i;
                }
                layer->removeFromParent();
            }
            for (const RemoveCase& c : removals) {
                SCOPED_TRACE(std::string(axis.name) + ", spacing " + std::to_string(int(spacing)) + ", remove " +
                             c.name);
                YRScrollLayer* layer = makeLengthsList(h, spacing);
                std::vector<float> before;
                for (const auto& item : layer->getItems()) before.push_back(axisOf(h, item->getNode()));
                layer->removeItem(c.index, 0.2f, true, nullptr);
                robot.advance(0.3f);
                // Fatal, because the loop below indexes the two items that remain.
                ASSERT_EQ(layer->getItemCount(), 2);
                // `i` runs over the old indices and `now` over the new ones; skipping the removed
                // item makes them differ by one from there on.
                for (int i = 0, now = 0; i < 3; ++i) {
                    if (i == c.index) continue;
                    // Later items close up by the removed slot's length alone. Without spacing,
                    // taking out the 80 long middle item moves the last one's centre from x = 290
                    // to 210.
                    const float moved = i > c.index ? (h ? -c.removedLength : c.removedLength) : 0.0f;
                    EXPECT_FLOAT_EQ(axisOf(h, layer->getItem(now)->getNode()), before[i] + moved) << "item " << i;
                    EXPECT_EQ(layer->getItem(now)->getNode()->getTag(), now);
                    ++now;
                }
                layer->removeFromParent();
            }
        }
    }
}

TEST_F(ScrollLayers, ATapOnAnItemClicksADragScrolls) {
    struct Case {
        const char* name;
        int item;
        float travel;  // forward
        std::vector<int> clicks;
        bool scrolled;
    };
    // A movement of 10 still clicks although the layer follows it, and one of 60 cancels the
    // click. Item 5 is centred at x = 650 or y = -50, outside the window, so a tap there must not
    // reach it.
    const Case cases[] = {
        {"tap", 2, 0, {2}, false},
        {"small wobble is still a tap (and scrolls the wobble)", 1, 10, {1}, true},
        {"drag", 2, 60, {}, true},
        {"tap on an item outside the window", 5, 0, {}, false},
    };
    for (const Axis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + ": " + c.name);
            const bool h = axis.horizontal;
            ListSpec spec;
            spec.horizontal = h;
            spec.clickAble = true;
            YRScrollLayer* layer = makeList(spec);
            std::vector<int> clicks;
            layer->setOnItemClick([&](eng::Node* item, YRTouchEvent*) { clicks.push_back(item->getTag()); });
            const eng::Vec2 at = itemCentre(h, c.item);
            robot.press(at);
            // A plain tap sends no move event at all, only a press and a release.
            if (c.travel != 0) robot.move(at + along(h, forward(h) * c.travel));
            robot.release(at + along(h, forward(h) * c.travel));
            EXPECT_EQ(clicks, c.clicks);
            // An exact comparison works because an untouched layer stays at precisely 0.
            EXPECT_EQ(coordinate(layer) != 0.0f, c.scrolled);
            layer->removeFromParent();
        }
    }
}

TEST_F(ScrollLayers, LayerItemsCanBeLimitedToTheirOwnSlot) {
    struct Case {
        const char* name;
        bool limit;
        size_t clicks;
    };
    // Layer items 250 wide in 100 wide slots overlap their neighbours.
    const Case cases[] = {{"limited: only the slot under the finger", true, 1}, {"unlimited: every overlap", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRScrollItem::List items;
        for (int i = 0; i < 4; ++i) {
            YRLayer* card = YRLayer::create();
            card->setContentSize(eng::Size(250, 100));
            card->setPosition(0, 300);
            items.emplace_back(YRScrollItem::create(card, 100, 100));
        }
        YRScrollLayer* layer = YRHScrollLayer::create();
        ASSERT_TRUE(layer->initWithItems(items, eng::Rect(100, 300, 400, 100), nullptr, false, 255,
                                         eng::Color3B::White, true, c.limit, true, 0, 0));
        robot.scene()->addChild(layer);
        std::vector<int> clicks;
        layer->setOnItemClick([&](eng::Node* item, YRTouchEvent*) { clicks.push_back(item->getTag()); });
        // Slot 2 covers x from 300 to 400. Three of the four wide cards lie under this point, so
        // three clicks are expected without the limit.
        robot.tap({330, 350});  // in slot 2
        EXPECT_EQ(clicks.size(), c.clicks);
        // Only the limited case fixes which item is clicked; the order of overlapping clicks is
        // left open.
        if (c.limit) {
            EXPECT_EQ(clicks, std::vector<int>{2});
        }
        layer->removeFromParent();
    }
}

TEST_F(ScrollLayers, SelectingAnItemShowsItsSuffixAndClearsTheOldOne) {
    ListSpec spec;
    spec.count = 4;
    spec.selectOnClick = true;
    YRScrollLayer* layer = YRHScrollLayer::create();
    {
        // The suffix text the caller passes is gone before any item is selected.
        std::string suffix = "_on";
        layer->setSpriteItemSelectedSuffix(suffix.c_str(), "");
        // The text has the same length, so it overwrites the old characters in place. A layer that
        // kept the pointer instead of a copy would no longer find "_on" there.
        suffix.assign("xx!");
    }
    YRScrollItem::List items;
    for (int i = 0; i < 4; ++i) items.emplace_back(YRScrollItem::create(makeItemNode(true, 100), 100, 100));
    layer->setSelectOnClick(true);
    // Item clicks are off here; selecting by tap must work without them.
    ASSERT_TRUE(layer->initWithItems(items, eng::Rect(100, 300, 400, 100), nullptr, false, 255, eng::Color3B::White,
                                     false, false, true, 0, 0));
    robot.scene()->addChild(layer);

    struct Step {
        int tap;
        int selected;
        int preSelected;
    };
    // The steps share one list, so each builds on the one before. Nothing was selected before the
    // first, hence -1, and tapping the selected item again makes it its own predecessor.
    const Step steps[] = {{1, 1, -1}, {2, 2, 1}, {2, 2, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE("tap item " + std::to_string(step.tap));
        robot.tap(itemCentre(true, step.tap));
        EXPECT_EQ(layer->getSelectedItem(), step.selected);
        EXPECT_EQ(layer->getPreSelectedItem(), step.preSelected);
        for (int i = 0; i < 4; ++i) {
            auto* node = static_cast<TouchNode*>(layer->getItem(i)->getNode());
            const YRBase* base = layer->getItem(i)->getContent();
            EXPECT_EQ(base->isSelected(), i == step.selected) << "item " << i;
            // The look follows the selection: the last image request says which.
            if (!node->log.empty()) {
                EXPECT_EQ(node->log.back(), i == step.selected ? "add _on" : "remove _on") << "item " << i;
            }
        }
    }
    // Item 1 was selected and then cleared, which takes at least two requests. Without this check,
    // logs that stayed empty would let the comparison above pass unused.
    EXPECT_TRUE(static_cast<TouchNode*>(layer->getItem(1)->getNode())->log.size() >= 2);

    // Out of range clears the old selection and selects nothing.
    layer->setSelectedItem(9);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(layer->getItem(i)->getContent()->isSelected()) << "item " << i;
}

TEST_F(ScrollLayers, RemovingItemsKeepsTheSelectionOnTheSameItem) {
    ListSpec spec;
    spec.count = 5;
    YRScrollLayer* layer = makeList(spec);
    layer->setSelectedItem(3);
    eng::Node* selected = layer->getItem(3)->getNode();
    // Zero duration makes the change take effect within the call, so the results are read without
    // advancing the clock. Removing an item before the selected one shifts the selection from 3 to
    // 2.
    layer->removeItem(1, 0.0f, true, nullptr);
    EXPECT_EQ(layer->getSelectedItem(), 2);
    EXPECT_EQ(layer->getItem(layer->getSelectedItem())->getNode(), selected);
    // Index 2 is now the selected item itself, and its removal leaves no selection instead of
    // passing it to a neighbour.
    layer->removeItem(2, 0.0f, true, nullptr);
    EXPECT_EQ(layer->getSelectedItem(), -1);
    layer->insertItem(0, YRScrollItem::create(makeItemNode(true, 100), 100, 100), 0.0f, nullptr, 0.0f);
    layer->setSelectedItem(1);
    eng::Node* second = layer->getItem(1)->getNode();
    // An insertion in front moves the selection from 1 to 2, so that it still names the same node.
    layer->insertItem(0, YRScrollItem::create(makeItemNode(true, 100), 100, 100), 0.0f, nullptr, 0.0f);
    EXPECT_EQ(layer->getItem(layer->getSelectedItem())->getNode(), second);
}

TEST_F(ScrollLayers, LazyListsShowOnlyThePageAndItsNeighbours) {
    struct Case {
        const char* name;
        float swipe;     // forward finger travel, 0 for none
        float showPage;  // -1: none
        int first, last;
    };
    // Ten items of 100, two to a 200 window: five pages.
    const Case cases[] = {
        {"entering the scene", 0, -1, 0, 3},
        {"swiped to page 1", 150, -1, 0, 5},
        {"shown page 2", 0, 2, 2, 7},
        {"shown the last page", 0, 4, 6, 9},
    };
    for (const Axis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + ": " + c.name);
            ListSpec spec;
            spec.horizontal = axis.horizontal;
            spec.window = 200;
            spec.lazyLoad = true;
            spec.pageMode = true;
            YRScrollLayer* layer = makeList(spec);
            ASSERT_FLOAT_EQ(layer->getPageCount(), 5.0f);
            if (c.swipe != 0) {
                swipe(axis.horizontal, forward(axis.horizontal) * c.swipe);
                robot.advance(0.35f);
            }
            // Shown without animation, so visibility can be checked straight away.
            if (c.showPage >= 0) layer->showPage(c.showPage, false, false);
            EXPECT_EQ(visibility(layer), shownRange(10, c.first, c.last));
            layer->removeFromParent();
        }
    }
}

TEST_F(ScrollLayers, AnEmptyListRestsAtItsFirstPage) {
    for (const Axis& axis : kAxes) {
        SCOPED_TRACE(axis.name);
        ListSpec spec;
        spec.horizontal = axis.horizontal;
        spec.count = 0;
        spec.lazyLoad = true;
        spec.pageMode = true;
        YRScrollLayer* layer = makeList(spec);
        EXPECT_FLOAT_EQ(layer->getPageCount(), 0.0f);
        EXPECT_EQ(layer->getChildrenCount(), 0u);
        EXPECT_EQ(layer->getCurrentPageFirstItem(), -1);
        // With no pages there is nothing to go to. Paging calls, a swipe, and removing or
        // selecting an index that does not exist must all leave the list at page 0 and position 0.
        layer->showNextPage();
        layer->showLast(true, true);
        layer->showPageAndHideOther(3);
        swipe(axis.horizontal, 150);
        robot.advance(0.4f);
        EXPECT_FLOAT_EQ(layer->getCurrentPage(), 0.0f);
        EXPECT_FLOAT_EQ(coordinate(layer), 0.0f);
        layer->removeItem(0, 0.1f, true, nullptr);
        layer->setSelectedItem(0);
        EXPECT_FLOAT_EQ(layer->getItemScrollPosition(0), 0.0f);

        // The first item brings the first page.
        layer->addItem(YRScrollItem::create(makeItemNode(axis.horizontal, 100), 100, 100), 0.0f, nullptr, 0.0f);
        robot.advance(0.1f);
        EXPECT_FLOAT_EQ(layer->getPageCount(), 1.0f);
        EXPECT_EQ(layer->getItem(0)->getNode()->getTag(), 0);
        layer->removeFromParent();
    }
}

TEST_F(ScrollLayers, PausedListsIgnoreTheFingerUntilResumed) {
    struct Case {
        const char* name;
        std::vector<const char*> calls;  // "pause", "resume", "wait" (0.2 s)
        bool paused;
    };
    // A resume takes effect only after 0.1 s, and a "wait" of 0.2 s is long enough for it. A pause
    // in between has to cancel the pending resume, or the fourth case would wake up during its
    // wait.
    const Case cases[] = {
        {"paused", {"pause", "wait"}, true},
        {"resumed", {"pause", "resume", "wait"}, false},
        {"resume takes a tenth of a second", {"pause", "resume"}, true},
        {"paused right after a resume stays paused", {"pause", "resume", "pause", "wait"}, true},
        {"resumed twice, paused once in between", {"pause", "resume", "pause", "resume", "wait"}, false},
    };
    for (const Axis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + ": " + c.name);
            ListSpec spec;
            spec.horizontal = axis.horizontal;
            YRScrollLayer* layer = makeList(spec);
            for (const char* call : c.calls) {
                // Turned into a string because comparing `const char*` values would compare
                // addresses, not text.
                const std::string what = call;
                if (what == "pause") layer->pauseScroll();
                if (what == "resume") layer->resumeScroll();
                if (what == "wait") robot.advance(0.2f);
            }
            EXPECT_EQ(layer->isScrollPaused(), c.paused);
            swipe(axis.horizontal, forward(axis.horizontal) * 100);
            // In the case without a wait the resume completes during this time, but the swipe is
            // already over, so the layer must still be at 0.
            robot.advance(0.3f);
            EXPECT_FLOAT_EQ(coordinate(layer) * forward(axis.horizontal), c.paused ? 0.0f : 100.0f);
            layer->removeFromParent();
        }
    }
}

TEST_F(ScrollLayers, WithoutPageAnimationPagesWrapAndDragsDoNothing) {
    struct Case {
        const char* name;
        float page;
        float shown;
    };
    // The default list has three pages, 0 to 2, so page -1 wraps to 2 and page 3 wraps to 0.
    const Case cases[] = {{"before the first", -1, 2}, {"past the last", 3, 0}, {"inside", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListSpec spec;
        spec.pageMode = true;
        YRScrollLayer* layer = makeList(spec);
        layer->setIsPageScrollAni(false);
        layer->showPage(c.page, false, true);
        EXPECT_FLOAT_EQ(layer->getCurrentPage(), c.shown);
        EXPECT_FLOAT_EQ(layer->getPositionX(), -400.0f * c.shown) << "at once, no animation";
        // This is 150 forward, enough to turn a page in ordinary page mode; with page animation
        // off it must change nothing.
        swipe(true, -150);
        robot.advance(0.4f);
        EXPECT_FLOAT_EQ(layer->getPositionX(), -400.0f * c.shown);
        layer->removeFromParent();
    }
}

TEST_F(ScrollLayers, AnItemTakenOutOutlivesItsLayer) {
    ListSpec spec;
    spec.count = 3;
    spec.clickAble = true;
    YRScrollLayer* layer = makeList(spec);
    int clicks = 0;
    layer->setOnItemClick([&](eng::Node*, YRTouchEvent*) { ++clicks; });
    // This reference keeps the node alive after the list drops the item and after the layer itself
    // is gone.
    eng::RefPtr<eng::Node> kept(layer->getItem(0)->getNode());
    layer->removeItem(0, 0.0f, true, nullptr);
    layer->removeFromParent();
    robot.advance(0.1f);  // the layer is gone
    robot.scene()->addChild(kept.get());
    // Well outside the old list's window, so the tap can only meet the node itself. The node must
    // no longer report clicks to its former layer.
    kept->setPosition(700, 600);
    robot.tap({700, 600});
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollLayers, TheLayoutBackgroundStaysStillWhileTheContentScrolls) {
    ListSpec spec;
    YRScrollLayer* layer = makeList(spec);
    eng::Node* background = eng::Node::create();
    // The tag and the parent are in place before the lock call below.
    background->setTag(YRScrollLayer::kLayoutBackgroundTag);
    layer->getProtectedNode()->addChild(background);
    layer->lockLayerJsonBackground();
    robot.frame();
    const eng::Vec2 centre(300, 350);  // the window's centre in the scene
    EXPECT_EQ(layer->convertToWorldSpace(background->getPosition()), centre);
    swipe(true, -150);
    robot.advance(0.1f);
    // Fatal, because on a layer that had not scrolled the next check would prove nothing.
    ASSERT_NE(layer->getPositionX(), 0.0f);
    // The layer now stands at -150, so the background's own position must have moved by 150 the
    // other way, to x = 450, to remain at 300 in the scene.
    EXPECT_EQ(layer->convertToWorldSpace(background->getPosition()), centre);
}

TEST_F(ScrollLayers, ListsFromLayoutChildrenSplitTheGapsBetweenThem) {
    // Three children 50 wide at 100, 300 and 400 (left edges): slots run
    // 0..225, 225..375 and 375..450 (the last one's own right edge).
    YRScrollLayer* layer = YRHScrollLayer::create();
    layer->setContentSize(eng::Size(400, 100));
    layer->setPosition(50, 300);
    const float lefts[] = {300, 100, 400};  // out of order on purpose
    for (float left : lefts) {
        // Nodes are positioned by their centre, so half the width of 50 is added to the left edge.
        TouchNode* child = TouchNode::create(eng::Size(50, 50), eng::Vec2(left + 25, 50));
        layer->addChild(child);
    }
    layer->addChild(eng::Node::create());  // not a framework node: no slot
    // Called after the children are added, since the items are made from them. The children are
    // sorted by position, so indices and tags follow the left edges and not the order of adding.
    ASSERT_TRUE(layer->initWithSubNodes(false));
    ASSERT_EQ(layer->getItemCount(), 3);
    struct Slot {
        float left;
        float width;
    };
    // Each border lies in the middle of a gap: between 150 and 300 it is 225, between 350 and 400
    // it is 375. That gives widths of 225, 150 and 75, while the nodes stay where the layout put
    // them.
    const Slot slots[] = {{100, 225}, {300, 150}, {400, 75}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_FLOAT_EQ(layer->getItem(i)->getNode()->getBoundingBox().getMinX(), slots[i].left);
        EXPECT_FLOAT_EQ(layer->getItem(i)->getWidth(), slots[i].width);
        EXPECT_EQ(layer->getItem(i)->getNode()->getTag(), i);
    }
    EXPECT_FLOAT_EQ(layer->getContentLengthH(), 450.0f);
    // The position the layer had before initialisation becomes the place of its first page, not
    // the scene's origin.
    EXPECT_EQ(layer->getFirstPagePosition(), eng::Vec2(50, 300));
    EXPECT_FLOAT_EQ(layer->getPageCount(), 2.0f);  // 1.125 windows
}

}  // namespace
