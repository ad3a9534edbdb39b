#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"

namespace eng {
namespace {

// A timer that falls far behind (a stalled frame, a huge dt) runs at most this
// many times in one update; the rest of its backlog is dropped, so one slow
// frame cannot turn into thousands of calls.
constexpr int kMaxCallsPerUpdate = 100;

// Float steps never add up exactly (6 x 1/60 may come out a hair under 0.1):
// a timer that is due within a microsecond counts as due.
constexpr double kDueToleranceSeconds = 1e-6;

}  // namespace

struct TargetState;

struct Timer {
    std::shared_ptr<TargetState> owner;
    std::string key;
    Scheduler::Callback callback;
    double interval = 0.0;
    double delay = 0.0;
    unsigned repeat = 0;        // extra runs after the first
    unsigned timesRun = 0;
    double elapsed = 0.0;
    bool waitingForDelay = false;
    bool removed = false;
};

struct UpdateEntry {
    std::shared_ptr<TargetState> owner;
    int priority = 0;
    uint64_t order = 0;  // ties keep the order of scheduling
    Scheduler::Callback callback;
    bool removed = false;
};

// Everything scheduled for one target. The raw pointer is only a lookup key:
// the weak handle says whether the target still lives.
struct TargetState {
    const Ref* key = nullptr;
    WeakRef<Ref> target;
    bool paused = false;
    bool quietUpdate = false;
    std::vector<std::shared_ptr<Timer>> timers;
    std::shared_ptr<UpdateEntry> update;

    bool isEmpty() const { return timers.empty() && !update; }
};

struct Scheduler::Impl {
    std::unordered_map<const Ref*, std::shared_ptr<TargetState>> targets;
    // Run order: updates by priority, then timers in order of scheduling.
    std::vector<std::shared_ptr<UpdateEntry>> updates;
    std::vector<std::shared_ptr<Timer>> timers;
    // Entries made during an update join the lists after it, so they start
    // counting from the next update and never disturb the running loop.
    std::vector<std::shared_ptr<UpdateEntry>> newUpdates;
    std::vector<std::shared_ptr<Timer>> newTimers;
    bool updating = false;
    uint64_t nextOrder = 0;

    std::mutex tickMutex;
    std::vector<std::function<void()>> nextTick;

    // The state of a live target, or null. A state whose target died without
    // unscheduling is dropped here, before a new object at the same address
    // could inherit it.
    TargetState* find(const Ref* target) {
        auto it = targets.find(target);
        if (it == targets.end()) return nullptr;
        if (it->second->target.expired()) {
            drop(*it->second);
            targets.erase(it);
            return nullptr;
        }
        return it->second.get();
    }

    std::shared_ptr<TargetState> findOrCreate(Ref* target, bool paused) {
        if (find(target)) return targets[target];
        auto state = std::make_shared<TargetState>();
        state->key = target;
        state->target = target;
        state->paused = paused;
        targets[target] = state;
        return state;
    }

    static void drop(TargetState& state) {
        for (auto& timer : state.timers) timer->removed = true;
        state.timers.clear();
        if (state.update) state.update->removed = true;
        state.update.reset();
    }

    void forgetIfEmpty(const Ref* target) {
        auto it = targets.find(target);
        if (it != targets.end() && it->second->isEmpty()) targets.erase(it);
    }

    void removeTimer(TargetState& state, const std::string& key) {
        auto& list = state.timers;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->key == key) {
                (*it)->removed = true;
                list.erase(it);
                return;
            }
        }
    }

    void insertUpdate(const std::shared_ptr<UpdateEntry>& entry) {
        auto before = [](const std::shared_ptr<UpdateEntry>& a, const std::shared_ptr<UpdateEntry>& b) {
            return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
        };
        updates.insert(std::upper_bound(updates.begin(), updates.end(), entry, before), entry);
    }

    void compact() {
        updates.erase(std::remove_if(updates.begin(), updates.end(),
                                     [](const auto& e) { return e->removed; }),
                      updates.end());
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](const auto& t) { return t->removed; }),
                     timers.end());
        for (auto& entry : newUpdates)
            if (!entry->removed) insertUpdate(entry);
        newUpdates.clear();
        for (auto& timer : newTimers)
            if (!timer->removed) timers.push_back(timer);
        newTimers.clear();
    }

    // True when the owner is gone; its entries are then dropped, never called.
    bool ownerDied(const std::shared_ptr<TargetState>& owner) {
        if (!owner->target.expired()) return false;
        drop(*owner);
        auto it = targets.find(owner->key);
        if (it != targets.end() && it->second == owner) targets.erase(it);
        return true;
    }

    void runTimer(const std::shared_ptr<Timer>& timer, double dt);
    size_t timerCalls = 0;
};

void Scheduler::Impl::runTimer(const std::shared_ptr<Timer>& timer, double dt) {
    timer->elapsed += dt;
    auto finishedRun = [&]() {
        ++timer->timesRun;
        if (timer->repeat != kRepeatForever && timer->timesRun > timer->repeat && !timer->removed) {
            TargetState& owner = *timer->owner;
            auto& list = owner.timers;
            list.erase(std::remove(list.begin(), list.end(), timer), list.end());
            timer->removed = true;
            Ref* target = owner.target.get();
            if (target) forgetIfEmpty(target);
        }
    };

    if (!timer->waitingForDelay && timer->interval <= 0.0) {
        // Every frame: one call per update, whatever the dt.
        timer->elapsed = 0.0;
        ++timerCalls;
        timer->callback(static_cast<float>(dt));
        finishedRun();
        return;
    }

    for (int calls = 0; !timer->removed; ++calls) {
        const double period = timer->waitingForDelay ? timer->delay : timer->interval;
        if (timer->elapsed + kDueToleranceSeconds < period) return;
        if (calls == kMaxCallsPerUpdate) {
            timer->elapsed = 0.0;  // drop the backlog
            return;
        }
        timer->elapsed = std::max(0.0, timer->elapsed - period);
        const bool afterDelay = timer->waitingForDelay;
        timer->waitingForDelay = false;
        ++timerCalls;
        timer->callback(static_cast<float>(period));
        finishedRun();
        // An every-frame timer that just finished its delay waits for the next update.
        if (afterDelay && timer->interval <= 0.0) {
            timer->elapsed = 0.0;
            return;
        }
    }
}

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
    // Timers and their target's state point at each other; break the cycles.
    for (auto& [target, state] : impl_->targets) Impl::drop(*state);
}

void Scheduler::schedule(const Callback& callback, Ref* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    if (!target || !callback) {
        logError("Scheduler", "schedule \"%s\" without a target or a callback; ignored", key.c_str());
        return;
    }
    std::shared_ptr<TargetState> state = impl_->findOrCreate(target, paused);
    // Scheduling a key again starts it afresh; the old timer, even if it is the
    // one running now, stops at once.
    impl_->removeTimer(*state, key);

    auto timer = std::make_shared<Timer>();
    timer->owner = state;
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->waitingForDelay = delay > 0.0f;
    state->timers.push_back(timer);
    (impl_->updating ? impl_->newTimers : impl_->timers).push_back(timer);
}

void Scheduler::schedule(const Callback& callback, Ref* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, const Ref* target) {
    TargetState* state = impl_->find(target);
    if (!state) return;
    impl_->removeTimer(*state, key);
    impl_->forgetIfEmpty(target);
}

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end()) return;
    Impl::drop(*it->second);
    impl_->targets.erase(it);
}

void Scheduler::unscheduleAll() {
    for (auto& [target, state] : impl_->targets) Impl::drop(*state);
    impl_->targets.clear();
    for (auto& timer : impl_->timers) timer->removed = true;
    for (auto& entry : impl_->updates) entry->removed = true;
    impl_->newTimers.clear();
    impl_->newUpdates.clear();
    if (!impl_->updating) impl_->compact();
    std::lock_guard<std::mutex> lock(impl_->tickMutex);
    impl_->nextTick.clear();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    TargetState* state = impl_->find(target);
    if (!state) return false;
    for (const auto& timer : state->timers)
        if (timer->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, const Callback& update) {
    if (!target || !update) {
        logError("Scheduler", "scheduleUpdate without a target or a callback; ignored");
        return;
    }
    std::shared_ptr<TargetState> state = impl_->findOrCreate(target, paused);
    if (state->update) state->update->removed = true;
    auto entry = std::make_shared<UpdateEntry>();
    entry->owner = state;
    entry->priority = priority;
    entry->order = impl_->nextOrder++;
    entry->callback = update;
    state->update = entry;
    if (impl_->updating)
        impl_->newUpdates.push_back(entry);
    else
        impl_->insertUpdate(entry);
}

void Scheduler::unscheduleUpdate(const Ref* target) {
    TargetState* state = impl_->find(target);
    if (!state || !state->update) return;
    state->update->removed = true;
    state->update.reset();
    impl_->forgetIfEmpty(target);
}

bool Scheduler::hasUpdate(const Ref* target) const {
    TargetState* state = impl_->find(target);
    return state && state->update;
}

void Scheduler::pauseTarget(const Ref* target) {
    if (TargetState* state = impl_->find(target)) state->paused = true;
}

void Scheduler::resumeTarget(const Ref* target) {
    if (TargetState* state = impl_->find(target)) state->paused = false;
}

void Scheduler::setUpdateQuiet(const Ref* target, bool quiet) {
    if (TargetState* state = impl_->find(target)) state->quietUpdate = quiet;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    TargetState* state = impl_->find(target);
    return state && state->paused;
}

void Scheduler::performInNextTick(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(impl_->tickMutex);
    impl_->nextTick.push_back(std::move(function));
}

void Scheduler::update(float dt) {
    if (impl_->updating) {
        logError("Scheduler", "update called from inside a scheduled callback; ignored");
        return;
    }
    const double scaled = static_cast<double>(dt) * timeScale_;

    // Queued work first; work queued while it runs waits for the next tick.
    std::vector<std::function<void()>> queued;
    {
        std::lock_guard<std::mutex> lock(impl_->tickMutex);
        queued.swap(impl_->nextTick);
    }
    callbacksRun_ = queued.size();
    for (auto& function : queued) function();

    impl_->updating = true;
    // Index loops: the lists only grow after the update (see newUpdates), and
    // each entry is held by a shared_ptr while it runs.
    for (size_t i = 0; i < impl_->updates.size(); ++i) {
        std::shared_ptr<UpdateEntry> entry = impl_->updates[i];
        if (entry->removed || entry->owner->paused || impl_->ownerDied(entry->owner)) continue;
        if (!entry->owner->quietUpdate) ++callbacksRun_;
        entry->callback(static_cast<float>(scaled));
    }
    for (size_t i = 0; i < impl_->timers.size(); ++i) {
        std::shared_ptr<Timer> timer = impl_->timers[i];
        if (timer->removed || timer->owner->paused || impl_->ownerDied(timer->owner)) continue;
        impl_->runTimer(timer, scaled);
    }
    impl_->updating = false;
    callbacksRun_ += impl_->timerCalls;
    impl_->timerCalls = 0;
    impl_->compact();
}

}  // namespace eng
