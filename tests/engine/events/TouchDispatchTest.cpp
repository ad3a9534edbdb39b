/*
 * Presses fingers through the view and checks which touch listeners hear them, in what order and
 * until when. Most tests are tables: each row rebuilds the scene, registers listeners through the
 * fixture, sends taps and compares the shared log. A began callback that returns true claims the
 * finger, and the later phases of that finger follow the claim. The tests go from delivery order
 * to swallowing, claims, changes made inside callbacks, paused or detached nodes and, last, how
 * long listeners live.
 */
#include <algorithm>
#include <functional>

#include "EventsHarness.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"

namespace events_test {
namespace {

using eng::Node;

// ---------------------------------------------------------------- order

struct OrderCase {
    const char* name;
    // Runs after the row's SetUp, so the nodes it makes belong to that row's scene.
    std::function<void()> build;
    // Listener names in the order their began callbacks should run.
    Log expected;
};

TEST_F(EventsFixture, DeliveryOrderFollowsPriorityThenFrontMostFirst) {
    // The rows' lambdas work on this one fixture object. SetUp replaces the scene inside it, so
    // the pointer stays good for every row.
    EventsFixture* self = this;
    const OrderCase cases[] = {
        {"fixed negative, then scene graph, then fixed positive, each ascending",
         [self] {
             // Added in scrambled order, so a dispatcher that merely kept arrival order would give
             // p5 first instead of m10.
             self->fixed("p5", 5);
             self->fixed("m3", -3);
             self->onNode("A", self->node("A"));
             self->fixed("m10", -10);
             self->fixed("p1", 1);
         },
         {"m10", "m3", "A", "p1", "p5"}},
        {"a later sibling is in front",
         [self] {
             self->onNode("first", self->node("first"));
             self->onNode("second", self->node("second"));
         },
         {"second", "first"}},
        {"higher local z is in front whatever the arrival",
         [self] {
             // Added from front to back. By the later-sibling rule alone zm1 would come first, so
             // the local z has to win.
             self->onNode("z2", self->node("z2", nullptr, 2));
             self->onNode("z1", self->node("z1", nullptr, 1));
             self->onNode("zm1", self->node("zm1", nullptr, -1));
         },
         {"z2", "z1", "zm1"}},
        {"children draw over their parent, negative-z children under it",
         [self] {
             Node* parent = self->node("parent");
             self->onNode("parent", parent);
             self->onNode("under", self->node("under", parent, -1));
             self->onNode("over", self->node("over", parent, 0));
         },
         {"over", "parent", "under"}},
        {"the whole subtree of a front sibling is in front of a back sibling",
         [self] {
             // Local z compares siblings only. The 50 of backChild counts among the children of
             // back, so it still comes after frontUnder at -5, whose parent stands at 2 against 1.
             Node* back = self->node("back", nullptr, 1);
             Node* front = self->node("front", nullptr, 2);
             self->onNode("front", front);
             self->onNode("backChild", self->node("backChild", back, 50));
             self->onNode("frontUnder", self->node("frontUnder", front, -5));
         },
         {"front", "frontUnder", "backChild"}},
        {"higher global z is in front of the tree order",
         [self] {
             // Global z is compared before the tree: raised beats plain despite the latter's local
             // z of 100, and sunk goes last despite its 200.
             Node* raised = self->node("raised");
             raised->setGlobalZOrder(1.0f);
             self->onNode("raised", raised);
             self->onNode("plain", self->node("plain", nullptr, 100));
             Node* sunk = self->node("sunk", nullptr, 200);
             sunk->setGlobalZOrder(-1.0f);
             self->onNode("sunk", sunk);
         },
         {"raised", "plain", "sunk"}},
        {"two listeners on one node keep the order they were added in",
         [self] {
             // Here the earlier listener goes first, the reverse of the rule for sibling nodes.
             Node* both = self->node("both");
             self->onNode("one", both);
             self->onNode("two", both);
         },
         {"one", "two"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.build();
        // None of these listeners claims or swallows, so one press runs through all of them and
        // the log shows the complete order.
        tap();
        EXPECT_EQ(beganOrder(), c.expected);
    }
}

// The order is cached between presses; every change that moves a node in the
// drawing order must show at the next press.
TEST_F(EventsFixture, OrderFollowsTreeChangesBetweenPresses) {
    struct Case {
        const char* name;
        // Runs between the two taps. The holder has no listener of its own and serves only as a
        // parent in front of A and B.
        std::function<void(Node* a, Node* b, Node* holder)> change;
        Log expected;
    };
    const Case cases[] = {
        {"local z raised", [](Node* a, Node*, Node*) { a->setLocalZOrder(5); }, {"A", "B"}},
        {"global z raised", [](Node* a, Node*, Node*) { a->setGlobalZOrder(2.0f); }, {"A", "B"}},
        {"moved under a front parent",
         [](Node* a, Node*, Node* holder) {
             // The parent holds the only reference to the node, so without this one the removal
             // would destroy it before it could be added to the holder.
             eng::RefPtr<Node> keep(a);
             // Passing false skips the cleanup, so the listener on A is still registered when the
             // node joins its new parent.
             a->removeFromParentAndCleanup(false);
             holder->addChild(a);
         },
         {"A", "B"}},
        {"back node removed", [](Node* a, Node*, Node*) { a->removeFromParent(); }, {"B"}},
        {"front node removed", [](Node*, Node* b, Node*) { b->removeFromParent(); }, {"A"}},
        {"reordered to the same z comes in front",
         [](Node* a, Node*, Node*) { a->getParent()->reorderChild(a, 0); },
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Node* a = node("A");
        Node* b = node("B");
        Node* holder = node("holder", nullptr, 10);
        onNode("A", a);
        onNode("B", b);
        // This tap makes the dispatcher work out an order before the change. Without it the second
        // tap would sort for the first time and could not reveal a stale order.
        tap();
        ASSERT_EQ(beganOrder(), (Log{"B", "A"}));
        log_.clear();
        c.change(a, b, holder);
        tap();
        EXPECT_EQ(beganOrder(), c.expected);
    }
}

// ---------------------------------------------------------------- swallowing

TEST_F(EventsFixture, SwallowingDecidesWhoElseSeesTheTouch) {
    struct Case {
        const char* name;
        bool frontClaims;
        bool frontSwallows;
        // Covers both the began and the ended callback of the back listener.
        bool backSeesIt;
        bool allAtOnceSeesIt;
    };
    const Case cases[] = {
        {"claimed and swallowed", true, true, false, false},
        {"claimed, not swallowed", true, false, true, true},
        {"swallow flag without a claim", false, true, true, true},
        {"neither", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Node* backNode = node("back");
        Node* frontNode = node("front");
        // The back listener claims but does not swallow. It therefore gets an end whenever it got
        // a began, and only the front listener can keep the touch from the all-at-once one.
        onNode("back", backNode, true);
        onNode("front", frontNode, c.frontClaims, c.frontSwallows);
        allAtOnce("many", backNode);
        press();
        move();
        lift();
        const bool backBegan = std::count(log_.begin(), log_.end(), "began back") == 1;
        EXPECT_EQ(backBegan, c.backSeesIt);
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "ended back"), c.backSeesIt ? 1 : 0);
        const Log many = {"begans many 1", "moveds many 1", "endeds many 1"};
        // A swallowed finger must be withheld in every phase, so the move and the end are checked
        // as well as the began.
        for (const std::string& line : many) {
            EXPECT_EQ(std::count(log_.begin(), log_.end(), line), c.allAtOnceSeesIt ? 1 : 0) << line;
        }
    }
}

TEST_F(EventsFixture, SwallowFlagCountsAsItWasAtTheClaim) {
    Node* backNode = node("back");
    auto* front = onNode("front", node("front"), true, true);
    allAtOnce("many", backNode);
    press();
    front->setSwallowTouches(false);  // too late for this finger
    move();
    lift();
    // The finger was swallowed when it was claimed, so the move and the end stay hidden from the
    // all-at-once listener even though the flag is now off.
    EXPECT_EQ(log_, (Log{"began front", "moved front", "ended front"}));
    log_.clear();
    press(1);
    // The new finger is claimed with the flag off, so the front listener and the all-at-once
    // listener both see it.
    EXPECT_EQ(log_, (Log{"began front", "begans many 1"}));
}

// A pinch: the node's one-by-one listener holds the first finger (and swallows
// it); its all-at-once listener must still get the second finger, alone.
TEST_F(EventsFixture, AllAtOnceGetsTheFingersNobodySwallowed) {
    Node* n = node("pinched");
    auto* single = touchListener("single", false, true);
    // Replaces the helper's began callback, so the claim is decided by touch id: 0 is claimed and
    // swallowed, 1 is refused and left to the others.
    single->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        log_.push_back("began single " + std::to_string(t->getId()));
        return t->getId() == 0;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(single, n);
    allAtOnce("many", n);
    press(0);
    press(1);
    // Both fingers move in a single call, and then end in a single call. The one-by-one listener
    // takes touch 0 out, so the other gets a list of one, not two, each time.
    const int ids[] = {0, 1};
    const float xs[] = {100.0f, 300.0f};
    const float ys[] = {200.0f, 200.0f};
    director()->getView()->handleTouchesMove(2, ids, xs, ys);
    director()->getView()->handleTouchesEnd(2, ids, xs, ys);
    EXPECT_EQ(log_, (Log{"began single 0", "began single 1", "begans many 1", "moved single", "moveds many 1",
                         "ended single", "endeds many 1"}));
}

// ---------------------------------------------------------------- claims

TEST_F(EventsFixture, MovesAndEndsGoOnlyToTheListenersThatClaimed) {
    // A and C claim while B, which lies between them, refuses. Nobody swallows, so the press
    // reaches all three and two claims on the same finger stand side by side.
    auto* a = onNode("A", node("A"), true);
    onNode("B", node("B"), false);
    onNode("C", node("C"), true);
    press();
    EXPECT_EQ(a->getClaimedTouchIds().size(), 1u);
    log_.clear();
    move();
    lift();
    // C was added last and is in front, so it comes before A in each phase. B is absent because it
    // refused.
    EXPECT_EQ(log_, (Log{"moved C", "moved A", "ended C", "ended A"}));
    EXPECT_TRUE(a->getClaimedTouchIds().empty()) << "the end releases the claim";
    log_.clear();
    move();  // the finger is gone: nobody hears of it
    EXPECT_TRUE(log_.empty());
}

TEST_F(EventsFixture, EachFingerGoesToItsOwnClaimer) {
    // The front node takes only the first finger, the back one only the second.
    Node* backNode = node("back");
    Node* frontNode = node("front");
    auto* front = eng::TouchListenerOneByOne::create();
    front->setSwallowTouches(true);
    // Claims touch 0 only. With the swallow flag set, that finger never gets as far as the back
    // listener, although the latter would accept any.
    front->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        log_.push_back("began front " + std::to_string(t->getId()));
        return t->getId() == 0;
    };
    front->onTouchMoved = [this](eng::Touch* t, eng::Event*) { log_.push_back("moved front " + std::to_string(t->getId())); };
    front->onTouchCancelled = [this](eng::Touch* t, eng::Event*) {
        log_.push_back("cancelled front " + std::to_string(t->getId()));
    };
    auto* back = eng::TouchListenerOneByOne::create();
    back->setSwallowTouches(true);
    back->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
        log_.push_back("began back " + std::to_string(t->getId()));
        return true;
    };
    back->onTouchMoved = [this](eng::Touch* t, eng::Event*) { log_.push_back("moved back " + std::to_string(t->getId())); };
    back->onTouchCancelled = [this](eng::Touch* t, eng::Event*) {
        log_.push_back("cancelled back " + std::to_string(t->getId()));
    };
    // The back listener is registered first, but the nodes decide the order: frontNode is the
    // later sibling and hears each press first.
    dispatcher()->addEventListenerWithSceneGraphPriority(back, backNode);
    dispatcher()->addEventListenerWithSceneGraphPriority(front, frontNode);

    // The device ids 7 and 8 arrive in the callbacks as touch ids 0 and 1, which is why the log
    // below has small numbers.
    press(7);
    press(8);
    // The moves come in the opposite order to the presses, so each one has to be matched to its
    // claimer by finger and not by position.
    move(8);
    move(7);
    cancel(7);
    cancel(8);
    EXPECT_EQ(log_, (Log{"began front 0", "began front 1", "began back 1", "moved back 1", "moved front 0",
                         "cancelled front 0", "cancelled back 1"}));
}

// ---------------------------------------------------------------- changes during a dispatch

TEST_F(EventsFixture, ChangesDuringADispatchWaitForItsEnd) {
    struct Case {
        const char* name;
        // Runs inside the front listener's began; gets the front and back listeners.
        std::function<void(EventsFixture&, eng::TouchListenerOneByOne* front, eng::TouchListenerOneByOne* back)> during;
        // The tap during which the change is made.
        Log firstTap;
        // The next tap, when the change has fully settled.
        Log secondTap;
    };
    // Removal shows at once: a listener removed before its turn is skipped in the same press.
    // Additions and priority changes leave the press in progress alone and count from the next
    // one.
    const Case cases[] = {
        {"front removes itself",
         [](EventsFixture&, eng::TouchListenerOneByOne* front, eng::TouchListenerOneByOne*) {
             dispatcher()->removeEventListener(front);
         },
         {"began front", "began back", "ended back"},
         {"began back", "ended back"}},
        {"front removes the back listener before it is reached",
         [](EventsFixture&, eng::TouchListenerOneByOne*, eng::TouchListenerOneByOne* back) {
             dispatcher()->removeEventListener(back);
         },
         {"began front"},
         {"began front"}},
        {"a listener added in front waits for the next press",
         [](EventsFixture& f, eng::TouchListenerOneByOne*, eng::TouchListenerOneByOne*) {
             // Priority -1 comes ahead of the scene graph. The added listener does not claim, so
             // the other two still hear the second tap.
             f.fixed("added", -1);
         },
         {"began front", "began back", "ended back"},
         {"began added", "began front", "began back", "ended back"}},
        {"a priority change waits for the next press",
         [](EventsFixture&, eng::TouchListenerOneByOne*, eng::TouchListenerOneByOne* back) {
             dispatcher()->setPriority(back, -1);
         },
         {"began front", "began back", "ended back"},
         {"began back", "ended back"}},  // back claims and swallows now that it is first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The back listener claims and swallows while the front one refuses, so "ended back"
        // appears exactly when the back listener was reached.
        auto* back = onNode("back", node("back"), true, true);
        auto* front = onNode("front", node("front"));
        // Limits the change to the first tap. The callback holds it by reference, so it has to
        // outlive both taps of this row.
        bool first = true;
        auto during = c.during;
        front->onTouchBegan = [this, front, back, during, &first](eng::Touch*, eng::Event*) {
            log_.push_back("began front");
            if (first) {
                first = false;
                during(*this, front, back);
            }
            return false;
        };
        tap();
        EXPECT_EQ(log_, c.firstTap);
        // Lets go of what the pool still holds, so the second tap does not depend on a removed
        // listener being kept alive by it.
        eng::AutoreleasePool::current().drain();
        log_.clear();
        tap();
        EXPECT_EQ(log_, c.secondTap);
    }
}

TEST_F(EventsFixture, ClaimerRemovedInAnEarlierCallbackGetsNoEnd) {
    auto* a = onNode("A", node("A"), true);
    auto* b = onNode("B", node("B"), true);
    // B is in front and ends first. A has claimed the finger too, but it is removed before its
    // turn, so its end is dropped.
    b->onTouchEnded = [this, a](eng::Touch*, eng::Event*) {
        log_.push_back("ended B");
        dispatcher()->removeEventListener(a);
    };
    press();
    lift();
    EXPECT_EQ(log_, (Log{"began B", "began A", "ended B"}));
}

TEST_F(EventsFixture, NodeDestroyedMidTouchIsNeverCalledAgain) {
    struct Case {
        const char* name;
        bool duringDispatch;  // destroyed by the front listener's began, else between press and lift
    };
    const Case cases[] = {{"between began and ended", false}, {"while the press is dispatched", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Node* doomed = node("doomed");
        // A weak reference does not keep the node alive, so it can tell whether the node is really
        // gone.
        eng::WeakRef<Node> watch(doomed);
        // The callbacks use the node, as a real handler would: a call after
        // its death is caught by the sanitiser build, and by the log here.
        auto* l = touchListener("doomed", true);
        l->onTouchEnded = [this, doomed](eng::Touch*, eng::Event*) { log_.push_back("ended " + doomed->getName()); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, doomed);
        if (c.duringDispatch) {
            // Created after the doomed node and therefore in front of it, so its began runs first
            // and can destroy the node before the press gets there.
            auto* front = onNode("front", node("front"));
            front->onTouchBegan = [this, doomed](eng::Touch*, eng::Event*) {
                log_.push_back("began front");
                doomed->removeFromParent();
                return false;
            };
        }
        press();
        if (!c.duringDispatch) doomed->removeFromParent();
        // If something still held the node, the checks below would pass or fail for a live one and
        // say nothing about a destroyed one.
        ASSERT_TRUE(watch.expired()) << "the test needs the node gone";
        move();
        lift();
        // The front listener refuses the touch and logs no moves, so a moved line could only come
        // from the dead node's listener.
        for (const std::string& line : log_) EXPECT_EQ(line.find("moved"), std::string::npos) << line;
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "ended doomed"), 0);
        // Destroyed between press and lift, the node has already logged one began. Destroyed from
        // the front listener, it was never reached and has logged none.
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "began doomed"), c.duringDispatch ? 0 : 1);
    }
}

// ---------------------------------------------------------------- who may receive

TEST_F(EventsFixture, OnlyEnabledListenersOfRunningUnpausedNodesInTheSceneReceive) {
    struct Case {
        const char* name;
        // Puts the node or its listener into the state under test, after registration and before
        // the tap.
        std::function<void(Node* n, eng::TouchListenerOneByOne* l)> make;
        bool receives;
    };
    const Case cases[] = {
        {"plain", [](Node*, eng::TouchListenerOneByOne*) {}, true},
        {"node paused", [](Node* n, eng::TouchListenerOneByOne*) { n->pause(); }, false},
        {"node paused then resumed",
         [](Node* n, eng::TouchListenerOneByOne*) {
             n->pause();
             n->resume();
         },
         true},
        {"listener disabled", [](Node*, eng::TouchListenerOneByOne* l) { l->setEnabled(false); }, false},
        {"node taken out of the scene",
         [](Node* n, eng::TouchListenerOneByOne*) {
             // Retaining before the removal and autoreleasing after it keeps the node alive
             // through the tap, as the pool is drained only in TearDown. The row is thus about a
             // detached node, not a destroyed one.
             n->retain();
             n->removeFromParentAndCleanup(false);
             n->autorelease();
         },
         false},
        {"node taken out and put back",
         [](Node* n, eng::TouchListenerOneByOne*) {
             // Holds the node while it has no parent. The parent is read before the removal
             // because the node is no longer linked to it afterwards.
             eng::RefPtr<Node> keep(n);
             Node* parent = n->getParent();
             n->removeFromParentAndCleanup(false);
             parent->addChild(n);
         },
         true},
        {"parent paused recursively",
         [](Node* n, eng::TouchListenerOneByOne*) { dispatcher()->pauseEventListenersForTarget(n->getParent(), true); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The extra level gives the recursive row an ancestor to pause that is not the node
        // holding the listener.
        Node* n = node("n", node("parent"));
        auto* l = onNode("n", n, true);
        c.make(n, l);
        tap();
        // The listener claims, so a tap that gets through logs a began and an end. An empty log
        // means that neither phase arrived.
        EXPECT_EQ(log_.empty(), !c.receives);
    }
}

TEST_F(EventsFixture, NodesOfASceneThatIsNotRunningReceiveNothing) {
    eng::Scene* other = eng::Scene::create();
    // The call to node() below drains the pool, which would otherwise destroy this scene along
    // with its child before the tap.
    eng::RefPtr<eng::Scene> keep(other);
    Node* outside = eng::Node::create();
    other->addChild(outside);
    onNode("outside", outside);
    onNode("inside", node("inside"));
    tap();
    EXPECT_EQ(beganOrder(), (Log{"inside"}));
}

TEST_F(EventsFixture, ListenersOfAPausedNodeAddedLaterArePausedToo) {
    Node* n = node("n");
    n->pause();
    // Registered while the node is already paused, so the listener has to take on the node's state
    // at this point. The resume further down must then reach it as well.
    onNode("n", n);
    tap();
    EXPECT_TRUE(log_.empty());
    n->resume();
    tap();
    EXPECT_EQ(beganOrder(), (Log{"n"}));
}

// ---------------------------------------------------------------- ownership

TEST_F(EventsFixture, DispatcherHoldsListenersWhileRegistered) {
    eng::WeakRef<eng::TouchListenerOneByOne> watch;
    Node* n = node("n");
    {
        auto* l = onNode("n", n);
        watch = l;
    }
    // Once the pool is drained, the dispatcher's own reference is what keeps the listener alive,
    // since the weak one does not count.
    eng::AutoreleasePool::current().drain();
    ASSERT_FALSE(watch.expired());
    EXPECT_TRUE(watch->isRegistered());
    dispatcher()->removeEventListenersForTarget(n);
    // No dispatch is running, so the removal releases the listener right away, with no further
    // drain needed.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(EventsFixture, FixedListenerWithAnOwnerGoesWithIt) {
    Node* owner = node("owner");
    auto* l = touchListener("owned", false);
    // The third argument ties the listener to the owner's lifetime, while its place still comes
    // from the priority: -5 puts it before the scene graph listener.
    dispatcher()->addEventListenerWithFixedPriority(l, -5, owner);
    onNode("plain", node("plain"));
    tap();
    EXPECT_EQ(beganOrder(), (Log{"owned", "plain"}));
    log_.clear();
    owner->removeFromParent();
    tap();
    EXPECT_EQ(beganOrder(), (Log{"plain"}));
    // Silence alone could also mean a listener that is merely skipped. The count shows that it was
    // dropped and only "plain" is left.
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
}

TEST_F(EventsFixture, DisabledDispatcherStillFinishesClaimedFingers) {
    onNode("n", node("n"), true);
    press();
    dispatcher()->setEnabled(false);
    // Pressed while the dispatcher is off, so this finger is never claimed and its lift is silent.
    // Finger 0 was claimed earlier and still gets its end.
    press(1);
    lift();
    lift(1);
    EXPECT_EQ(log_, (Log{"began n", "ended n"}));
}

}  // namespace
}  // namespace events_test
