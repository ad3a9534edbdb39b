/*
 * Runs sequences, spawns, repeats, speed and easing wrappers on a node and checks what fires, when
 * and how often. Instant callbacks append names to a list the fixture owns, and joining the list
 * gives the order to compare; tests that run several recorded cases clear it in between. Other
 * tests rerun, clone and reverse whole chains and compare node states. Two small action classes
 * defined here add what the built-in ones lack: a delay whose length changes at each start, and an
 * instant that counts its updates.
 */
#include <string>
#include <vector>

#include "ActionFixture.h"
#include "support/LogCapture.h"
#include "engine/actions/Actions.h"

namespace {

using namespace eng;
using actions_test::ActionFixture;
using actions_test::expectState;
using actions_test::NodeState;

class CompositeActionTest : public ActionFixture {
protected:
    // The callback keeps its own copy of the name but only a pointer to the fixture, so it must
    // not run after the fixture is gone.
    CallFunc* record(const std::string& name) {
        return CallFunc::create([this, name] { calls_.push_back(name); });
    }
    std::string calls() const {
        std::string text;
        for (const std::string& call : calls_) text += (text.empty() ? "" : " ") + call;
        return text;
    }
    // Steps until the node runs nothing, with a bound.
    int runToEnd(float dt, int maxFrames = 1000) {
        int frames = 0;
        // The bound stops an action that never finishes from hanging the test; the return value is
        // then maxFrames. Only node_ is watched.
        while (node_->getNumberOfRunningActions() > 0 && frames < maxFrames) {
            advance(dt);
            ++frames;
        }
        return frames;
    }

    std::vector<std::string> calls_;
};

// Instants inside a sequence fire once each, in order, however the time is cut.
TEST_F(CompositeActionTest, InstantsFireOnceWhateverTheStep) {
    // The sequence lasts 1 s, with instants due at 0, 0.5 and 1. Steps of 0.3 cross 0.5 between
    // 0.3 and 0.6, steps of 0.25 land on it, and 1/64 is exact in binary, so small steps add no
    // rounding.
    const struct {
        const char* name;
        float dt;
    } kSteps[] = {
        {"one huge step", 10.0f},
        {"steps straddling the instants", 0.3f},
        {"steps landing on them", 0.25f},
        {"small steps", 1.0f / 64.0f},
    };
    for (const auto& c : kSteps) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        node_->setPosition(0, 0);
        node_->runAction(Sequence::create(record("a"), Spawn::create(record("s"), MoveBy::create(0.5f, Vec2(10, 0))),
                                          record("b"), Sequence::create(record("c"), DelayTime::create(0.5f)),
                                          Repeat::create(record("r"), 2), record("d")));
        runToEnd(c.dt);
        EXPECT_EQ(calls(), "a s b c r r d");
        EXPECT_NEAR(node_->getPositionX(), 10.0f, 1e-4f);
    }
}

TEST_F(CompositeActionTest, InstantAtTheStartFiresOnTheFirstStep) {
    node_->runAction(Sequence::create(record("first"), DelayTime::create(1.0f), record("last")));
    // A step of length 0 is enough for the leading instant; the one after the delay stays silent.
    advance(0.0f);
    EXPECT_EQ(calls(), "first");
}

// Chains of instants take no time: they all fire on the first step and the
// action is gone after it.
TEST_F(CompositeActionTest, ZeroLengthChainsFinishInOneStep) {
    struct Case {
        const char* name;
        std::function<Action*()> make;
        const char* calls;
    };
    const Case kCases[] = {
        {"sequence of instants", [this] { return Sequence::create(record("a"), record("b")); }, "a b"},
        {"one-element sequence", [this] { return Sequence::create(record("a")); }, "a"},
        {"empty sequence", [] { return Sequence::create(std::vector<FiniteTimeAction*>{}); }, ""},
        {"repeat of an instant", [this] { return Repeat::create(record("r"), 3); }, "r r r"},
        {"repeat of a sequence of instants",
         [this] { return Repeat::create(Sequence::create(record("a"), record("b")), 2); }, "a b a b"},
        {"spawn of instants", [this] { return Spawn::create(record("a"), record("b")); }, "a b"},
        {"repeat zero times", [this] { return Repeat::create(record("never"), 0); }, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        node_->runAction(c.make());
        advance(1.0f / 60.0f);
        EXPECT_EQ(calls(), c.calls);
        // The empty sequence and the repeat of zero rounds count as finished too, not as actions
        // stuck at length 0.
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(CompositeActionTest, NullEntriesAreSkippedWithALogLine) {
    testing_support::LogCapture log;
    Sequence* sequence = Sequence::create(std::vector<FiniteTimeAction*>{record("a"), nullptr, record("b")});
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getActionCount(), 2u);
    // Read before the wrappers below are tried, so whatever they log stays out of the count. A
    // list drops its null entry, but a wrapper with nothing to wrap gives null.
    EXPECT_EQ(log.count("null action"), 1u);
    EXPECT_EQ(EaseAction::create(nullptr, EasingType::SineIn), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
}

// The same action object run again after it finished starts from scratch.
TEST_F(CompositeActionTest, FinishedActionsRunAgain) {
    // The node drops a finished action, so this reference keeps the object alive for its second
    // run.
    RefPtr<Action> move(MoveBy::create(1.0f, Vec2(10, 0)));
    node_->runAction(move.get());
    runToEnd(0.25f);
    node_->runAction(move.get());
    advance(0.25f, 2);
    EXPECT_NEAR(node_->getPositionX(), 15.0f, 1e-4f) << "the second run starts from its beginning";
    runToEnd(0.25f);
    EXPECT_NEAR(node_->getPositionX(), 20.0f, 1e-4f);

    RefPtr<Action> chain(Sequence::create(record("x"), MoveBy::create(0.5f, Vec2(0, 5)), record("y")));
    node_->runAction(chain.get());
    runToEnd(0.25f);
    RefPtr<Node> other = addNode();
    other->runAction(chain.get());
    // runToEnd watches node_ only, so the other node gets its own bounded loop.
    for (int i = 0; i < 10 && other->getNumberOfRunningActions() > 0; ++i) advance(0.25f);
    EXPECT_EQ(calls(), "x y x y");
    // Still 5, since the second run must write to the new target and leave the old one.
    EXPECT_NEAR(node_->getPositionY(), 5.0f, 1e-4f);
    EXPECT_NEAR(other->getPositionY(), 5.0f, 1e-4f);
}

// A clone is a real copy: it runs beside the original, on another node, and
// both behave the same step by step.
TEST_F(CompositeActionTest, CloneOfANestedSequenceBehavesLikeTheOriginal) {
    // The callbacks of original and clone capture these same two counters by reference, so the
    // target passed in is what tells the runs apart.
    int originalCalls = 0;
    int cloneCalls = 0;
    Sequence* original = Sequence::create(
        Spawn::create(MoveBy::create(0.5f, Vec2(40, 20)), FadeTo::create(0.5f, 100)),
        CallFunc::create([&](Node* target) { (target == node_.get() ? originalCalls : cloneCalls) += 1; }),
        Repeat::create(RotateBy::create(0.25f, 30.0f), 2));
    Sequence* copy = original->clone();
    ASSERT_NE(copy, original);
    RefPtr<Node> other = addNode();
    node_->runAction(original);
    other->runAction(copy);
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        advance(0.125f);
        expectState(NodeState::of(*other), NodeState::of(*node_));
    }
    EXPECT_EQ(originalCalls, 1);
    EXPECT_EQ(cloneCalls, 1);
    // The two nodes agreeing is not enough, as both could be wrong alike, so the end is checked
    // against fixed values: 2 * 30 gives rotation 60.
    expectState(NodeState::of(*node_), [] {
        NodeState s;
        s.position = Vec2(40, 20);
        s.opacity = 100;
        s.rotation = 60;
        return s;
    }());
}

// Running an action and then its reverse comes back to the start.
TEST_F(CompositeActionTest, ReverseUndoes) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
    };
    const Case kCases[] = {
        {"move by", [] { return MoveBy::create(1.0f, Vec2(30, -20)); }},
        {"scale by", [] { return ScaleBy::create(1.0f, 4.0f, 0.5f); }},
        {"rotate by", [] { return RotateBy::create(1.0f, 75.0f); }},
        {"tint by", [] { return TintBy::create(1.0f, -50, -20, -10); }},
        {"bezier by", [] { return BezierBy::create(1.0f, {{10, 40}, {50, 40}, {60, 0}}); }},
        {"sequence", [] {
             return Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), ScaleBy::create(0.25f, 2.0f),
                                     RotateBy::create(0.25f, 45.0f));
         }},
        {"eased spawn", [] {
             return EaseAction::create(
                 Spawn::create(MoveBy::create(1.0f, Vec2(0, 50)), ScaleBy::create(0.5f, 3.0f)),
                 EasingType::BackOut);
         }},
        {"repeat", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(5, 5)), 4); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Values away from the defaults show up a reverse that resets instead of undoing. The
        // colour leaves room for the tint: a channel at 20 taken down by 50 would stop at 0 and
        // come back as 50.
        NodeState start;
        start.position = Vec2(7, 8);
        start.scaleX = 1.5f;
        start.rotation = 10.0f;
        start.color = Color3B(200, 150, 100);
        start.applyTo(node_.get());
        FiniteTimeAction* action = c.make();
        FiniteTimeAction* back = action->reverse();
        ASSERT_NE(back, nullptr);
        // In one sequence, the reverse starts where the action ended: ScaleBy 4 takes x from 1.5
        // to 6, and its reverse back to 1.5.
        node_->runAction(Sequence::create(action, back));
        runToEnd(0.125f);
        expectState(NodeState::of(*node_), start);
    }
}

TEST_F(CompositeActionTest, ActionsWithoutAReverseSayIt) {
    testing_support::LogCapture log;
    EXPECT_EQ(MoveTo::create(1.0f, Vec2())->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1.0f, 3)->reverse(), nullptr);
    EXPECT_EQ(Place::create(Vec2())->reverse(), nullptr);
    // Undoing a scale by 0 would mean dividing by 0.
    EXPECT_EQ(ScaleBy::create(1.0f, 0.0f)->reverse(), nullptr);
    EXPECT_EQ(log.count("no reverse"), 4u);
    // One action without a reverse makes its sequence have none.
    log.clear();
    EXPECT_EQ(Sequence::create(MoveBy::create(1.0f, Vec2()), MoveTo::create(1.0f, Vec2()))->reverse(), nullptr);
    EXPECT_EQ(log.count("Sequence has no reverse"), 1u);
}

// A framework delay that picks a new length each time it starts, the way a
// random wait does.
class ChangingDelay : public DelayTime {
public:
    static ChangingDelay* create(std::vector<float> lengths) { return createWith<ChangingDelay>(std::move(lengths)); }
    void startWithTarget(Node* target) override {
        // Set before the base class starts, so this run already has the new length. The index
        // wraps: lengths of 1 and 3 give 1, 3, 1. The list must not be empty.
        setDuration(lengths_[next_++ % lengths_.size()]);
        DelayTime::startWithTarget(target);
    }
    // The copy starts again at the first length, as its own index begins at 0.
    ChangingDelay* clone() const override { return create(lengths_); }

protected:
    friend struct eng::Creator;
    bool init(std::vector<float> lengths) {
        lengths_ = std::move(lengths);
        return DelayTime::init(lengths_[0]);
    }

private:
    std::vector<float> lengths_;
    size_t next_ = 0;
};

TEST_F(CompositeActionTest, SequenceTimesADelayThatChangesItsLength) {
    // Held so that both runs use one object, whose index moves on from 1 s to 3 s. A sequence that
    // kept the length it saw at creation would call too early the second time.
    RefPtr<Sequence> chain(Sequence::create(ChangingDelay::create({1.0f, 3.0f}), record("done")));
    const struct {
        const char* name;
        int framesBeforeCall;  // at 0.25 s
    } kRuns[] = {{"first run waits 1 s", 4}, {"second run waits 3 s", 12}};
    for (const auto& run : kRuns) {
        SCOPED_TRACE(run.name);
        calls_.clear();
        node_->runAction(chain.get());
        advance(0.25f, run.framesBeforeCall - 1);
        EXPECT_EQ(calls(), "");
        advance(0.25f);
        EXPECT_EQ(calls(), "done");
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    }
    // Forever-repeated, each round picks again: rounds of 1, 3, 1 s.
    calls_.clear();
    node_->runAction(RepeatForever::create(Sequence::create(ChangingDelay::create({1.0f, 3.0f}), record("tick"))));
    advance(0.25f, 4);
    EXPECT_EQ(calls(), "tick");
    // 11 frames are 2.75 s of the 3 s round, one frame short of the next tick.
    advance(0.25f, 11);
    EXPECT_EQ(calls(), "tick");
    advance(0.25f, 1);
    EXPECT_EQ(calls(), "tick tick");
}

// A framework instant overrides update() only.
class CountingInstant : public ActionInstant {
public:
    // The action does not own the counter, which must outlive it.
    static CountingInstant* create(int* counter) { return createWith<CountingInstant>(counter); }
    void update(float) override { ++*counter_; }
    // Null marks this step as one that cannot be copied, which the clone test relies on.
    CountingInstant* clone() const override { return nullptr; }
    CountingInstant* reverse() const override { return nullptr; }

protected:
    friend struct eng::Creator;
    bool init(int* counter) { counter_ = counter; return true; }

private:
    int* counter_ = nullptr;
};

TEST_F(CompositeActionTest, SubclassedInstantFiresOnceAloneAndInChains) {
    int alone = 0, chained = 0, eased = 0, dipping = 0;
    node_->runAction(CountingInstant::create(&alone));
    node_->runAction(Sequence::create(DelayTime::create(0.5f), CountingInstant::create(&chained)));
    // An overshooting curve passes the end of the sequence more than once.
    node_->runAction(EaseAction::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(1, 0)), CountingInstant::create(&eased)), EasingType::BackOut));
    // A curve dipping below 0 holds time before an instant for several steps.
    node_->runAction(EaseAction::create(
        Sequence::create(CountingInstant::create(&dipping), MoveBy::create(0.5f, Vec2(1, 0))), EasingType::BackIn));
    runToEnd(0.0625f);
    EXPECT_EQ(alone, 1);
    EXPECT_EQ(chained, 1);
    // In 8 steps of 0.0625 s, BackOut is at or past 1 from the third step on, so a sequence firing
    // at each pass would count 6. BackIn, in the check below, stays under 0 through the first five
    // steps.
    EXPECT_EQ(eased, 1);
    EXPECT_EQ(dipping, 1);
}

// A framework instant that cannot be copied makes its chain uncopyable, rather
// than giving a copy that silently lacks a step.
TEST_F(CompositeActionTest, CloneOfAChainWithAnUncopyableStepIsNull) {
    testing_support::LogCapture log;
    int counter = 0;
    EXPECT_EQ(Sequence::create(DelayTime::create(1.0f), CountingInstant::create(&counter))->clone(), nullptr);
    EXPECT_EQ(Spawn::create(DelayTime::create(1.0f), CountingInstant::create(&counter))->clone(), nullptr);
    EXPECT_EQ(log.count("cannot be cloned"), 2u);
}

TEST_F(CompositeActionTest, RepeatForeverWithSpeed) {
    RefPtr<Speed> speed(Speed::create(RepeatForever::create(MoveBy::create(1.0f, Vec2(10, 0))), 2.0f));
    node_->runAction(speed.get());
    advance(0.25f, 10);  // 2.5 s at double speed: five rounds
    EXPECT_NEAR(node_->getPositionX(), 50.0f, 1e-3f);
    speed->setSpeed(0.0f);
    advance(0.25f, 4);
    EXPECT_NEAR(node_->getPositionX(), 50.0f, 1e-3f);
    speed->setSpeed(0.5f);
    advance(0.3f, 5);  // 0.75 s of rounds, carried across round ends
    EXPECT_NEAR(node_->getPositionX(), 57.5f, 1e-3f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u) << "forever never finishes";
    // A long frame runs every round it covers.
    speed->setSpeed(1.0f);
    // The round stood at 0.75, so 3.25 s ends it and runs three more: 57.5 + 32.5 = 90.
    advance(3.25f);
    EXPECT_NEAR(node_->getPositionX(), 90.0f, 1e-3f);
}

TEST_F(CompositeActionTest, RepeatForeverOfInstantsRunsOncePerFrame) {
    // Rounds here take no time, so a loop that went on until the frame's time was used up would
    // never end; one round per frame is the rule.
    node_->runAction(RepeatForever::create(Sequence::create(record("a"))));
    advance(1.0f / 60.0f, 3);
    EXPECT_EQ(calls(), "a a a");
}

}  // namespace
