/*
 * Checks how a view maps frame pixels to design coordinates and how raw touches and keys become
 * events. The geometry tests use a standalone View and compare it with figures worked out by hand.
 * The input tests take the director's view, fixed at a 1280 x 800 frame, push finger data into its
 * handle functions and look at what listeners on the director's event dispatcher recorded. Frame
 * pixels count y downwards from the top left, while design coordinates count it upwards, so
 * touching the top of the screen gives a large design y.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace {

using eng::ResolutionPolicy;
using eng::Size;
using eng::Vec2;
using eng::View;

struct GeometryCase {
    const char* name;
    Size frame;
    ResolutionPolicy policy;
    // Frame pixels per design unit on each axis; they differ under ExactFit alone.
    float scaleX, scaleY;
    Size visible;
    // Design point at the lower left of the visible area, which is non-zero where NoBorder crops.
    Vec2 origin;
    Vec2 deviceTopLeftInDesign;      // frame pixel (0, 0)
    Vec2 deviceBottomRightInDesign;  // frame pixel (width, height)
};

// Design 1363 x 768, worked out by hand.
const GeometryCase kGeometry[] = {
    {"same as the design", {1363, 768}, ResolutionPolicy::NoBorder, 1, 1, {1363, 768}, {0, 0}, {0, 768},
     {1363, 0}},
    // 16:10: scale 800/768 = 1.041667; 1280 / 1.041667 = 1228.8 wide, 67.1 cropped each side
    {"16:10 shows the full height", {1280, 800}, ResolutionPolicy::NoBorder, 1.0416667f, 1.0416667f,
     {1228.8f, 768}, {67.1f, 0}, {67.1f, 768}, {1295.9f, 0}},
    // 21:9: scale 2520/1363 = 1.848863; 1080 / 1.848863 = 584.14 high, 91.93 cropped top and bottom
    {"21:9 shows the full width", {2520, 1080}, ResolutionPolicy::NoBorder, 1.8488628f, 1.8488628f,
     {1363, 584.14f}, {0, 91.93f}, {0, 676.07f}, {1363, 91.93f}},
    // twice the design: everything doubles, nothing is cropped
    {"exact double", {2726, 1536}, ResolutionPolicy::NoBorder, 2, 2, {1363, 768}, {0, 0}, {0, 768}, {1363, 0}},
    // show-all letterboxes instead: scale 1280/1363 = 0.939105, bands of 39.38 px top and bottom
    {"16:10 show-all", {1280, 800}, ResolutionPolicy::ShowAll, 0.9391049f, 0.9391049f, {1363, 768}, {0, 0},
     {0, 809.94f}, {1363, -41.94f}},
    {"16:10 exact fit", {1280, 800}, ResolutionPolicy::ExactFit, 0.9391049f, 1.0416667f, {1363, 768}, {0, 0},
     {0, 768}, {1363, 0}},
};

TEST(View, GeometryForTheDesignSizeOnCommonFrames) {
    for (const GeometryCase& c : kGeometry) {
        SCOPED_TRACE(c.name);
        View view;
        view.setFrameSize(c.frame.width, c.frame.height);
        view.setDesignResolutionSize(1363, 768, c.policy);
        EXPECT_NEAR(view.getScaleX(), c.scaleX, 1e-5f);
        EXPECT_NEAR(view.getScaleY(), c.scaleY, 1e-5f);
        // Coordinates in the table are rounded to about two decimals, hence a wider tolerance than
        // for the scales.
        EXPECT_NEAR(view.getVisibleSize().width, c.visible.width, 0.01f);
        EXPECT_NEAR(view.getVisibleSize().height, c.visible.height, 0.01f);
        EXPECT_NEAR(view.getVisibleOrigin().x, c.origin.x, 0.01f);
        EXPECT_NEAR(view.getVisibleOrigin().y, c.origin.y, 0.01f);

        // Under ShowAll the frame corners lie in the bands outside the design. A band of 39.38 px
        // is 39.38 / 0.939105 = 41.94 design units, so the corners map to y = 768 + 41.94 and y =
        // -41.94 and are not clamped.
        const Vec2 topLeft = view.deviceToDesign(Vec2(0, 0));
        const Vec2 bottomRight = view.deviceToDesign(Vec2(c.frame.width, c.frame.height));
        EXPECT_TRUE(topLeft.fuzzyEquals(c.deviceTopLeftInDesign, 0.01f)) << topLeft.x << ", " << topLeft.y;
        EXPECT_TRUE(bottomRight.fuzzyEquals(c.deviceBottomRightInDesign, 0.01f))
            << bottomRight.x << ", " << bottomRight.y;
        // The trip back multiplies the table's rounding error by a scale of up to 2, so the pixel
        // is allowed twice the tolerance.
        const Vec2 back = view.designToDevice(c.deviceTopLeftInDesign);
        EXPECT_TRUE(back.fuzzyEquals(Vec2(0, 0), 0.02f)) << back.x << ", " << back.y;
    }
}

TEST(View, NoBorderViewportOverflowsTheFrame) {
    View view;
    view.setFrameSize(1280, 800);
    view.setDesignResolutionSize(1363, 768, ResolutionPolicy::NoBorder);
    const eng::Rect viewport = view.getViewportRect();
    // The scaled design is 1363 * 1.0416667 = 1419.79 px wide in a 1280 px frame. Centring it
    // leaves (1280 - 1419.79) / 2 = -69.90 on the left, so a negative origin is expected here.
    EXPECT_NEAR(viewport.origin.x, -69.90f, 0.01f);
    EXPECT_NEAR(viewport.origin.y, 0.0f, 0.01f);
    EXPECT_NEAR(viewport.size.width, 1419.79f, 0.01f);
    EXPECT_NEAR(viewport.size.height, 800.0f, 0.01f);
}

TEST(View, UnusableSizesAreRefusedAndTheOldOnesKept) {
    View view;
    view.setFrameSize(1280, 800);
    view.setDesignResolutionSize(1363, 768, ResolutionPolicy::NoBorder);
    // One bad dimension refuses the whole call: the valid height 800 is not taken alone, and in
    // the next call the policy stays NoBorder although ShowAll is a usable value.
    view.setFrameSize(0, 800);
    view.setDesignResolutionSize(-1, 768, ResolutionPolicy::ShowAll);
    EXPECT_EQ(view.getFrameSize(), Size(1280, 800));
    EXPECT_EQ(view.getDesignResolutionSize(), Size(1363, 768));
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::NoBorder);
}

// ---------------------------------------------------------------- input

struct Seen {
    // Values are copied out of the touch during the callback, so the tests need not hold Touch
    // pointers once dispatch is over.
    std::string phase;
    // The engine's id for the touch, not the finger number given to press().
    int id;
    Vec2 location;
    Vec2 previous;
};

class ViewInputTest : public scene_test::DirectorFixture {
protected:
    void SetUp() override {
        // Has to come first, since the lines below use the director that the base fixture
        // provides.
        DirectorFixture::SetUp();
        view = director()->getView();
        view->setFrameSize(1280, 800);
        view->setDesignResolutionSize(1363, 768, ResolutionPolicy::NoBorder);
        auto* listener = eng::TouchListenerAllAtOnce::create();
        // Builds one callback per phase. The inner lambda stores the phase pointer by value, which
        // works because string literals outlive the listener.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<eng::Touch*>& touches, eng::Event*) {
                for (const eng::Touch* t : touches)
                    seen.push_back({phase, t->getId(), t->getLocation(), t->getPreviousLocation()});
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    }

    // The view takes parallel arrays of ids and coordinates; with a count of 1, the addresses of
    // the parameters serve as arrays of one element. Positions are in frame pixels.
    void press(int finger, float x, float y) { view->handleTouchesBegin(1, &finger, &x, &y); }
    void move(int finger, float x, float y) { view->handleTouchesMove(1, &finger, &x, &y); }
    void lift(int finger, float x, float y) { view->handleTouchesEnd(1, &finger, &x, &y); }

    // Flattens the record to text such as "began0 began1 ", with a space after the last entry too,
    // so expected strings must end in one.
    std::string phasesAndIds() const {
        std::string text;
        for (const Seen& s : seen) text += s.phase + std::to_string(s.id) + " ";
        return text;
    }

    // Borrowed from the director in SetUp(); the fixture does not delete it.
    View* view = nullptr;
    std::vector<Seen> seen;
};

// Finger numbers from the back end can be any values, while engine ids stay small. Finger 7 gets 0
// and 9 gets 1; lifting 7 frees 0 for finger 3, and finger 4 takes 2. Fingers 9, 3 and 4 remain
// down at the end.
TEST_F(ViewInputTest, FingersGetTheLowestFreeEngineId) {
    press(7, 100, 100);
    press(9, 200, 100);
    lift(7, 100, 100);
    press(3, 300, 100);  // reuses 0
    press(4, 300, 300);  // 2, since 1 is still down
    EXPECT_EQ(phasesAndIds(), "began0 began1 ended0 began0 began2 ");
    EXPECT_EQ(view->activeTouchCount(), 3u);
}

TEST_F(ViewInputTest, TouchesCarryDesignLocationsAndTheirPreviousOne) {
    press(1, 0, 0);        // the visible top-left corner
    move(1, 1280, 800);    // the visible bottom-right corner
    lift(1, 640, 400);     // the centre of the screen is the centre of the design
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].location.fuzzyEquals(Vec2(67.1f, 768), 0.01f));
    EXPECT_TRUE(seen[1].location.fuzzyEquals(Vec2(1295.9f, 0), 0.01f));
    EXPECT_TRUE(seen[1].previous.fuzzyEquals(Vec2(67.1f, 768), 0.01f));
    // With 67.1 units cropped on the left, x = 640 / 1.0416667 + 67.1 = 681.5. The y axis is
    // flipped: (800 - 400) / 1.0416667 = 384.
    EXPECT_TRUE(seen[2].location.fuzzyEquals(Vec2(681.5f, 384), 0.01f));
    EXPECT_EQ(view->activeTouchCount(), 0u);
}

// A move or lift without a press reports nothing and takes no id. A second press of a finger
// already down neither restarts the touch nor claims another id.
TEST_F(ViewInputTest, UnknownAndRepeatedFingersAreIgnored) {
    move(5, 10, 10);   // never pressed
    lift(5, 10, 10);
    press(5, 10, 10);
    press(5, 20, 20);  // already down
    EXPECT_EQ(phasesAndIds(), "began0 ");
    EXPECT_EQ(view->activeTouchCount(), 1u);
}

TEST_F(ViewInputTest, CancelAllTouchesCancelsEveryFingerOnce) {
    press(1, 10, 10);
    press(2, 20, 20);
    view->cancelAllTouches();
    // The first call emptied the set of active touches, so this one has nothing to report.
    view->cancelAllTouches();
    EXPECT_EQ(phasesAndIds(), "began0 began1 cancelled0 cancelled1 ");
    EXPECT_EQ(view->activeTouchCount(), 0u);
    lift(1, 10, 10);  // the back end's late lift changes nothing
    EXPECT_EQ(seen.size(), 4u);
}

// The cancel is issued while the end of finger 1 is still being dispatched, so the view is entered
// again halfway through its own work. Finger 2, with id 1, must be reported as cancelled, and the
// touch being ended must outlive the nested call because the listener reads it afterwards. The
// checks look for both entries without fixing their order.
TEST_F(ViewInputTest, CancellingFromInsideAnEndIsSafe) {
    auto* listener = eng::TouchListenerAllAtOnce::create();
    listener->onTouchesEnded = [this](const std::vector<eng::Touch*>& touches, eng::Event*) {
        view->cancelAllTouches();
        // The ended touch is still readable after the nested cancel.
        for (const eng::Touch* t : touches) seen.push_back({"after", t->getId(), t->getLocation(), {}});
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -2);
    press(1, 10, 10);
    press(2, 20, 20);
    lift(1, 10, 10);
    EXPECT_EQ(view->activeTouchCount(), 0u);
    EXPECT_NE(phasesAndIds().find("cancelled1"), std::string::npos);
    EXPECT_NE(phasesAndIds().find("after0"), std::string::npos);
}

TEST_F(ViewInputTest, KeysReachKeyboardListeners) {
    std::vector<std::string> keys;
    auto* listener = eng::KeyboardListener::create();
    listener->onKeyPressed = [&](eng::KeyCode key, eng::Event*) {
        keys.push_back(key == eng::KeyCode::Back ? "back down" : "other down");
    };
    listener->onKeyReleased = [&](eng::KeyCode key, eng::Event*) {
        keys.push_back(key == eng::KeyCode::Back ? "back up" : "other up");
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // The flag is true for a press and false for a release, and each must reach its own callback.
    view->handleKey(eng::KeyCode::Back, true);
    view->handleKey(eng::KeyCode::Back, false);
    EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up"}));
}

// A recorded session fed back through replay() must reach listeners exactly as
// the live input did: same phases, same engine ids, same design locations.
TEST_F(ViewInputTest, ReplayingTappedInputGivesTheSameDispatch) {
    std::vector<eng::RawInput> tape;
    view->setInputTap([&](const eng::RawInput& input) { tape.push_back(input); });
    press(7, 100, 120);
    press(9, 400, 300);
    move(7, 110, 130);
    lift(9, 400, 300);
    // Taped as a single entry whatever number of fingers it cancels, which makes six entries for
    // six calls. It also leaves no finger down, so the replay starts from the same state as the
    // live input and hands out ids from 0 again.
    view->cancelAllTouches();  // finger 7, still down
    view->handleKey(eng::KeyCode::Back, true);
    // Removed before the replay, so nothing can be added to the tape while the loop below walks
    // through it.
    view->setInputTap(nullptr);
    ASSERT_EQ(tape.size(), 6u);
    EXPECT_EQ(tape[0].kind, eng::RawInput::Kind::TouchBegin);
    EXPECT_EQ(tape[4].kind, eng::RawInput::Kind::CancelAll);
    EXPECT_EQ(tape[5].kind, eng::RawInput::Kind::Key);

    const std::vector<Seen> live = seen;
    seen.clear();
    for (const eng::RawInput& input : tape) view->replay(input);
    ASSERT_EQ(seen.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].phase, live[i].phase);
        EXPECT_EQ(seen[i].id, live[i].id);
        // Compared exactly, without a tolerance: the same pixels pass through the same view
        // settings and must give identical floats.
        EXPECT_EQ(seen[i].location, live[i].location);
    }
    EXPECT_EQ(view->activeTouchCount(), 0u);
}

TEST_F(ViewInputTest, TheClaimObserverHearsEveryOneByOneClaimAtTheStart) {
    auto* scene = eng::Scene::create();
    director()->runWithScene(scene);
    director()->step(0.0f);
    auto* node = eng::Node::create();
    node->setName("play");
    scene->addChild(node);
    // Row: does the listener claim -> what the observer hears for one press.
    struct Case {
        const char* name;
        bool claims;
        std::vector<std::string> heard;
    };
    const Case cases[] = {{"a claim is heard", true, {"play"}}, {"a refusal is not", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* listener = eng::TouchListenerOneByOne::create();
        listener->onTouchBegan = [&](eng::Touch*, eng::Event*) { return c.claims; };
        // The observer reads a name through the listener's node, so the listener is attached to
        // one here instead of getting a fixed priority.
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        std::vector<std::string> heard;
        // Captures this iteration's vector by reference, which is why the observer is cleared
        // before the iteration ends.
        director()->getEventDispatcher()->setTouchClaimObserver(
            [&](const eng::Touch&, eng::EventListener& l) { heard.push_back(l.getNode()->getName()); });
        // A claimed touch goes through press, move and lift, yet one name is expected, because the
        // observer hears of the claim at the start and not of the later phases.
        press(1, 50, 50);
        move(1, 60, 60);
        lift(1, 60, 60);
        director()->getEventDispatcher()->setTouchClaimObserver(nullptr);
        director()->getEventDispatcher()->removeEventListener(listener);
        EXPECT_EQ(heard, c.heard);
    }
}

}  // namespace
