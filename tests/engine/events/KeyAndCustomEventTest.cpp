/*
 * Checks that key events sent through the view, and custom events sent by name, reach the right
 * listeners in the right order. The key tests write into the fixture's shared log and compare it
 * whole, so an extra or misplaced call fails as surely as a lost one. The custom event tests
 * mostly count calls in locals that the callbacks capture by reference. Callbacks also add and
 * remove listeners while an event is being delivered, to pin down what such changes do to the
 * event in progress.
 */
#include "EventsHarness.h"

namespace events_test {
namespace {

using eng::KeyCode;
using eng::Node;

class KeysFixture : public EventsFixture {
public:
    // Logs "<pressed|released> <name>"; stops the event when told to.
    eng::KeyboardListener* keys(const std::string& name, Node* n, bool stops) {
        auto* l = eng::KeyboardListener::create();
        l->onKeyPressed = [this, name](KeyCode key, eng::Event*) {
            log_.push_back("pressed " + name + (key == KeyCode::Back ? " back" : " menu"));
        };
        // Only the release callback can stop the event, so a press goes on to the next listener
        // whatever the flag says.
        l->onKeyReleased = [this, name, stops](KeyCode key, eng::Event* event) {
            // Every key other than Back is logged as menu, so a test that sends a third key would
            // get a misleading line.
            log_.push_back("released " + name + (key == KeyCode::Back ? " back" : " menu"));
            if (stops) event->stopPropagation();
        };
        if (n) {
            dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        } else {
            // A null node means fixed priority 1. Being positive, it comes after the scene graph
            // listeners, which makes it the last resort.
            dispatcher()->addEventListenerWithFixedPriority(l, 1);
        }
        return l;
    }
};

// Dialogs stack over the scene, each handling the back key on release; the
// top one that handles it stops it.
TEST_F(KeysFixture, BackKeyGoesFrontMostFirstUntilSomeoneStopsIt) {
    struct Case {
        const char* name;
        bool dialogStops;
        bool toolbarStops;
        Log released;
    };
    const Case cases[] = {
        {"nobody stops", false, false, {"released dialog back", "released toolbar back", "released fallback back"}},
        {"the dialog stops", true, false, {"released dialog back"}},
        {"the toolbar stops", false, true, {"released dialog back", "released toolbar back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case tears down first. That keeps the
        // calls paired and gives every row a fresh scene and an empty log.
        TearDown();
        SetUp();
        // Registration runs from the expected last to the expected first, so arrival order cannot
        // produce the right answer: z 2000 beats z 1000, and both beat the fixed listener.
        keys("fallback", nullptr, false);
        keys("toolbar", node("toolbar", nullptr, 1000), c.toolbarStops);
        keys("dialog", node("dialog", nullptr, 2000), c.dialogStops);
        director()->getView()->handleKey(KeyCode::Back, false);
        EXPECT_EQ(log_, c.released);
    }
}

TEST_F(KeysFixture, PressAndReleaseReachTheirOwnCallbacks) {
    Node* hidden = node("paused");
    keys("paused", hidden, false);
    // The pause comes after the listener was added, so it has to reach listeners already attached.
    // If it did not, "pressed paused menu" would show up in the log.
    hidden->pause();
    keys("menu", node("menu"), false);
    director()->getView()->handleKey(KeyCode::Menu, true);
    director()->getView()->handleKey(KeyCode::Menu, false);
    EXPECT_EQ(log_, (Log{"pressed menu menu", "released menu menu"}));
}

// ---------------------------------------------------------------- custom events

TEST_F(EventsFixture, CustomEventsReachListenersOfTheirNameWithThePayload) {
    int started = 0;
    int completed = 0;
    void* seen = nullptr;
    std::string seenName;
    dispatcher()->addCustomEventListener("AsyncPreloadStartNotification", [&](eng::EventCustom*) { ++started; });
    dispatcher()->addCustomEventListener("AsyncPreloadCompleteNotification", [&](eng::EventCustom* e) {
        ++completed;
        seen = e->getUserData();
        seenName = e->getEventName();
    });
    int payload = 42;
    struct Case {
        const char* name;
        const char* event;
        int started;
        int completed;
    };
    // The counters are not reset between rows, so the numbers are running totals. The last row
    // leaves them at 1 and 1, which shows that a longer name sharing the same beginning does not
    // match.
    const Case cases[] = {
        {"start", "AsyncPreloadStartNotification", 1, 0},
        {"complete", "AsyncPreloadCompleteNotification", 1, 1},
        {"another name", "AsyncPreloadCompleteNotificationX", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher()->dispatchCustomEvent(c.event, &payload);
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(completed, c.completed);
    }
    // The third dispatch reached nobody, so these values still come from the second one. The
    // payload is compared by address.
    EXPECT_EQ(seen, &payload);
    EXPECT_EQ(seenName, "AsyncPreloadCompleteNotification");

    // Removal by name takes away only that name's listeners: the start count stays at 1 while the
    // complete count goes on to 2.
    dispatcher()->removeCustomEventListeners("AsyncPreloadStartNotification");
    dispatcher()->dispatchCustomEvent("AsyncPreloadStartNotification");
    dispatcher()->dispatchCustomEvent("AsyncPreloadCompleteNotification");
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 2);
}

// A touch handler that fires a custom event: the nested dispatch delivers,
// and a listener the custom handler adds waits for the next event.
TEST_F(EventsFixture, CustomEventFiredFromATouchCallbackIsDelivered) {
    int heard = 0;
    int lateHeard = 0;
    dispatcher()->addCustomEventListener("tapped", [&](eng::EventCustom*) {
        ++heard;
        // The guard adds a single late listener. The first tap gives heard 1 and lateHeard 0, the
        // second gives 2 and 1.
        if (heard == 1) dispatcher()->addCustomEventListener("tapped", [&](eng::EventCustom*) { ++lateHeard; });
    });
    // The listener has to claim the touch, or its ended callback would not run and the custom
    // event would not be fired.
    auto* l = onNode("n", node("n"), true);
    l->onTouchEnded = [this](eng::Touch*, eng::Event*) {
        log_.push_back("ended n");
        dispatcher()->dispatchCustomEvent("tapped");
    };
    tap();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(lateHeard, 0);
    tap();
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(lateHeard, 1);
    EXPECT_EQ(log_, (Log{"began n", "ended n", "began n", "ended n"}));
}

TEST_F(EventsFixture, CustomListenerRemovingItselfStopsOnlyItself) {
    int a = 0;
    int b = 0;
    // Declared before the call because the callback captures it by reference and reads it only
    // when the event arrives, after the assignment below.
    eng::CustomEventListener* first = nullptr;
    first = dispatcher()->addCustomEventListener("ping", [&](eng::EventCustom*) {
        ++a;
        dispatcher()->removeEventListener(first);
    });
    dispatcher()->addCustomEventListener("ping", [&](eng::EventCustom*) { ++b; });
    // The first ping brings both counters to 1, so the removal does not cost the second listener
    // its turn. The second ping raises only b.
    dispatcher()->dispatchCustomEvent("ping");
    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

}  // namespace
}  // namespace events_test
