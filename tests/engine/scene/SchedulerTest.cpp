/*
 * Pins down the scheduler's timing rules by feeding update() hand-picked time steps, so results
 * depend on the numbers in the tests and not on a clock. Callbacks write to locals captured by
 * reference, and the checks read those locals between updates. Keyed timers, per-frame updates
 * ordered by priority and work queued for the next tick are covered, including changes made while
 * an update is running. The scheduler is declared before the targets, so a target is released
 * while the scheduler still exists and may still hold entries for it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Scheduler.h"

namespace {

using eng::Scheduler;

class Target : public eng::Ref {
public:
    Target() = default;
    ~Target() override = default;
};

// Owns a target for the length of a test; release() destroys it early.
struct OwnedTarget {
    Target* target = new Target();
    // The null test covers a target that destroy() has already given up. An OwnedTarget must not
    // be copied, since both copies would release the same object.
    ~OwnedTarget() {
        if (target) target->release();
    }
    // May be called once: a second call would go through the null stored here. That null also
    // tells the destructor that nothing is left to release.
    void destroy() {
        target->release();
        target = nullptr;
    }
};

struct TimerCase {
    const char* name;
    float interval;
    // Runs after the first one, so 0 makes a one-shot.
    unsigned repeat;
    float delay;
    float dt;
    // Number of update(dt) calls, so a row covers steps * dt seconds.
    int steps;
    int expectedCalls;
};

// Time left over after a call has to carry into the next interval. With 0.25 s in 0.1 s steps the
// calls fall in the steps ending at 0.3, 0.5, 0.8 and 1.0, which makes four; restarting from zero
// after each call would give 0.3, 0.6 and 0.9, just three. In the 1/60 s row an interval is six
// frames, and rounding in the sum must not push the tenth call past frame 60.
TEST(Scheduler, TimerCallCountsOverFixedSteps) {
    const unsigned forever = Scheduler::kRepeatForever;
    // The last three rows put 1 s into a single update. An interval of 0.1 s makes ten calls due,
    // 0.001 s makes 1000 due and stops at the cap of 100, and a repeat of 0 ends after one call
    // however many intervals fit.
    const TimerCase cases[] = {
        {"every frame", 0.0f, forever, 0.0f, 0.1f, 10, 10},
        {"every 0.25 s for 1 s", 0.25f, forever, 0.0f, 0.1f, 10, 4},
        {"every 0.1 s in 1/60 s frames (no drift)", 0.1f, forever, 0.0f, 1.0f / 60.0f, 60, 10},
        {"repeat 2 means three runs", 0.1f, 2, 0.0f, 0.1f, 10, 3},
        {"delay, then interval", 0.5f, forever, 0.3f, 0.1f, 10, 2},  // 0.3, 0.8
        {"one-shot after a delay", 0.0f, 0, 0.35f, 0.1f, 10, 1},
        {"one-shot delay not yet reached", 0.0f, 0, 0.35f, 0.1f, 3, 0},
        {"one-shot next frame", 0.0f, 0, 0.0f, 0.1f, 10, 1},
        {"2 s delay in 1/60 s frames", 0.0f, 0, 2.0f, 1.0f / 60.0f, 120, 1},
        {"one long frame catches up", 0.1f, forever, 0.0f, 1.0f, 1, 10},
        {"catch-up is capped at 100 calls", 0.001f, forever, 0.0f, 1.0f, 1, 100},
        {"a one-shot never catches up", 0.1f, 0, 0.0f, 1.0f, 1, 1},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scheduler and target per row keep elapsed time and the key "t" from leaking into
        // the next row.
        Scheduler scheduler;
        OwnedTarget owner;
        int calls = 0;
        scheduler.schedule([&](float) { ++calls; }, owner.target, c.interval, c.repeat, c.delay, false, "t");
        for (int i = 0; i < c.steps; ++i) scheduler.update(c.dt);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST(Scheduler, FinishedTimerIsNoLongerScheduled) {
    Scheduler scheduler;
    OwnedTarget owner;
    // Repeat 1 means two runs, so the key has to survive the first update and be gone after the
    // second.
    scheduler.schedule([](float) {}, owner.target, 0.1f, 1, 0.0f, false, "twice");
    EXPECT_TRUE(scheduler.isScheduled("twice", owner.target));
    scheduler.update(0.1f);
    EXPECT_TRUE(scheduler.isScheduled("twice", owner.target));
    scheduler.update(0.1f);
    EXPECT_FALSE(scheduler.isScheduled("twice", owner.target));
}

TEST(Scheduler, TimeScaleSpeedsTimersAndUpdates) {
    Scheduler scheduler;
    OwnedTarget owner;
    int calls = 0;
    float seen = 0.0f;
    scheduler.schedule([&](float) { ++calls; }, owner.target, 0.1f, false, "t");
    scheduler.scheduleUpdate(owner.target, 0, false, [&](float dt) { seen = dt; });
    // Set after scheduling, so the scale must reach entries that already exist. Each 0.1 s step
    // becomes 0.2 s, which holds two timer intervals: five steps give ten calls, and the per-frame
    // callback is handed 0.2.
    scheduler.setTimeScale(2.0f);
    for (int i = 0; i < 5; ++i) scheduler.update(0.1f);
    EXPECT_EQ(calls, 10);
    EXPECT_FLOAT_EQ(seen, 0.2f);
}

// Lower numbers run first: b at -1, then d at 0. The two at 5 keep the order they were scheduled
// in, a before c, although d was added after both.
TEST(Scheduler, UpdatesRunByPriorityThenOrderOfScheduling) {
    Scheduler scheduler;
    OwnedTarget a, b, c, d;
    std::string order;
    scheduler.scheduleUpdate(a.target, 5, false, [&](float) { order += "a"; });
    scheduler.scheduleUpdate(b.target, -1, false, [&](float) { order += "b"; });
    scheduler.scheduleUpdate(c.target, 5, false, [&](float) { order += "c"; });
    scheduler.scheduleUpdate(d.target, 0, false, [&](float) { order += "d"; });
    scheduler.update(0.1f);
    EXPECT_EQ(order, "bdac");
}

TEST(Scheduler, NextTickWorkFromAnotherThreadRunsOnTheUpdatingThread) {
    Scheduler scheduler;
    std::thread::id ranOn;
    int runs = 0;
    std::thread worker([&] {
        scheduler.performInNextTick([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
    });
    // Joining first means the worker has finished queueing and its writes are visible here, so the
    // plain int can be read without a lock. A count of 0 then proves the work did not run on the
    // worker.
    worker.join();
    EXPECT_EQ(runs, 0);
    scheduler.update(0.0f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // A second tick shows that queued work is used up by its run.
    scheduler.update(0.0f);
    EXPECT_EQ(runs, 1);
}

// Work that queues itself again gets one run per tick this way; draining until the queue was empty
// would keep such work inside a single update() for good.
TEST(Scheduler, NextTickWorkQueuedWhileDrainingWaitsOneMoreTick) {
    Scheduler scheduler;
    std::vector<int> runs;
    scheduler.performInNextTick([&] {
        runs.push_back(1);
        scheduler.performInNextTick([&] { runs.push_back(2); });
    });
    scheduler.update(0.0f);
    EXPECT_EQ(runs, std::vector<int>{1});
    scheduler.update(0.0f);
    EXPECT_EQ(runs, (std::vector<int>{1, 2}));
}

// One scheduler serves all the blocks, while targets and counters belong to a single block. Some
// timers are still scheduled when their block ends and refer to locals that are gone, so the later
// blocks rely on the scheduler dropping entries whose target was destroyed.
TEST(Scheduler, ChangesFromInsideCallbacks) {
    struct Case {
        const char* name;
        int expectedFirst;
        int expectedSecond;
    };
    // Each case runs one long frame (1 s) of a 0.1 s timer "first" and then a
    // second frame; "second" belongs to another target, scheduled after it.
    Scheduler scheduler;
    {
        SCOPED_TRACE("a timer that unschedules itself stops mid catch-up");
        OwnedTarget owner;
        int calls = 0;
        scheduler.schedule(
            [&](float) {
                ++calls;
                scheduler.unschedule("first", owner.target);
            },
            owner.target, 0.1f, false, "first");
        // One second makes ten calls due, and the nine after the first must be dropped.
        scheduler.update(1.0f);
        scheduler.update(1.0f);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(scheduler.isScheduled("first", owner.target));
    }
    {
        SCOPED_TRACE("a timer scheduled from a callback starts with the next update");
        OwnedTarget owner;
        int inner = 0;
        // Repeat 0 lets the outer timer run once; otherwise it would replace "inner" in each
        // update.
        scheduler.schedule(
            [&](float) {
                scheduler.schedule([&](float) { ++inner; }, owner.target, 0.0f, false, "inner");
            },
            owner.target, 0.0f, 0, 0.0f, false, "outer");
        scheduler.update(0.1f);
        EXPECT_EQ(inner, 0);
        scheduler.update(0.1f);
        EXPECT_EQ(inner, 1);
    }
    {
        SCOPED_TRACE("unscheduling another target's later timer keeps it from running");
        OwnedTarget first, second;
        int secondCalls = 0;
        // This timer is scheduled before the one it removes, and both are due in the same update,
        // so the removal lands while that update is under way.
        scheduler.schedule([&](float) { scheduler.unscheduleAllForTarget(second.target); }, first.target,
                           0.0f, false, "first");
        scheduler.schedule([&](float) { ++secondCalls; }, second.target, 0.0f, false, "second");
        scheduler.update(0.1f);
        EXPECT_EQ(secondCalls, 0);
    }
    {
        SCOPED_TRACE("rescheduling the running key restarts it with the new settings");
        OwnedTarget owner;
        std::vector<float> calls;
        // The running callback replaces its own timer, so the scheduler has to keep the old
        // callable alive until it returns. The factor 100 marks entries made by the new one: 0.5 s
        // is recorded as 50.
        scheduler.schedule(
            [&](float dt) {
                calls.push_back(dt);
                scheduler.schedule([&](float dt2) { calls.push_back(dt2 * 100); }, owner.target, 0.5f,
                                   false, "t");
            },
            owner.target, 0.1f, false, "t");
        scheduler.update(1.0f);  // the old timer stops after its first call
        EXPECT_EQ(calls.size(), 1u);
        scheduler.update(0.5f);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_FLOAT_EQ(calls[1], 50.0f);
    }
    {
        SCOPED_TRACE("an update that unschedules itself still finishes its call");
        OwnedTarget owner;
        int calls = 0;
        scheduler.scheduleUpdate(owner.target, 0, false, [&](float) {
            ++calls;
            scheduler.unscheduleUpdate(owner.target);
        });
        // The second update confirms the removal, as the count stays at 1.
        scheduler.update(0.1f);
        scheduler.update(0.1f);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(scheduler.hasUpdate(owner.target));
    }
}

TEST(Scheduler, DestroyedTargetIsNeverCalled) {
    Scheduler scheduler;
    int calls = 0;
    OwnedTarget owner;
    scheduler.schedule([&](float) { ++calls; }, owner.target, 0.0f, false, "tick");
    scheduler.scheduleUpdate(owner.target, 0, false, [&](float) { ++calls; });
    // Both entries are still registered here, so the next update has to notice by itself that
    // their target has gone.
    owner.destroy();  // without unscheduling
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 0);

    // A new object, possibly at the same address, inherits nothing.
    OwnedTarget next;
    EXPECT_FALSE(scheduler.isScheduled("tick", next.target));
    EXPECT_FALSE(scheduler.hasUpdate(next.target));
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 0);
}

TEST(Scheduler, TargetDestroyedByAnEarlierCallbackIsSkipped) {
    Scheduler scheduler;
    OwnedTarget killer, victim;
    int victimCalls = 0;
    // Repeat 0 matters because victim.destroy() may run once only. The victim's timer is due later
    // in the same update.
    scheduler.schedule([&](float) { victim.destroy(); }, killer.target, 0.0f, 0, 0.0f, false, "kill");
    scheduler.schedule([&](float) { ++victimCalls; }, victim.target, 0.0f, false, "tick");
    scheduler.update(0.1f);
    EXPECT_EQ(victimCalls, 0);
}

TEST(Scheduler, PausedTargetKeepsItsTimersWithoutTime) {
    Scheduler scheduler;
    OwnedTarget owner;
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, owner.target, 0.3f, false, "t");
    scheduler.update(0.2f);
    scheduler.pauseTarget(owner.target);
    EXPECT_TRUE(scheduler.isTargetPaused(owner.target));
    // Two seconds pass while paused. Had they counted, the 0.3 s timer would have been overdue on
    // resuming and would have caught up with several calls.
    for (int i = 0; i < 10; ++i) scheduler.update(0.2f);
    EXPECT_EQ(calls, 0);
    scheduler.resumeTarget(owner.target);
    scheduler.update(0.1f);  // 0.2 before the pause + 0.1
    EXPECT_EQ(calls, 1);
}

TEST(Scheduler, ScheduledPausedWaitsForResume) {
    Scheduler scheduler;
    OwnedTarget owner;
    int calls = 0;
    scheduler.scheduleUpdate(owner.target, 0, true, [&](float) { ++calls; });
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 0);
    scheduler.resumeTarget(owner.target);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 1);
}

// Both targets use the key "x", which shows that a key is looked up together with its target.
// Removal has to take a's keyed timer and its per-frame update, but not b's timer.
TEST(Scheduler, UnscheduleAllForTargetLeavesOthersAlone) {
    Scheduler scheduler;
    OwnedTarget a, b;
    int aCalls = 0, bCalls = 0;
    scheduler.schedule([&](float) { ++aCalls; }, a.target, 0.0f, false, "x");
    scheduler.scheduleUpdate(a.target, 0, false, [&](float) { ++aCalls; });
    scheduler.schedule([&](float) { ++bCalls; }, b.target, 0.0f, false, "x");
    scheduler.unscheduleAllForTarget(a.target);
    scheduler.update(0.1f);
    EXPECT_EQ(aCalls, 0);
    EXPECT_EQ(bCalls, 1);
    EXPECT_TRUE(scheduler.isScheduled("x", b.target));
}

}  // namespace
