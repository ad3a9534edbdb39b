#pragma once
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

// Runs per-frame updates and keyed timers for reference-counted targets.
// Targets are held weakly: a destroyed target's entries are skipped and
// dropped. Scheduling and unscheduling from inside a callback is safe.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // A keyed timer: first call after `delay` (or `interval` when delay is 0),
    // then every `interval` seconds, `repeat` more times (kRepeatForever: forever).
    // An interval of 0 means every frame. Scheduling an existing key updates it.
    void schedule(const Callback& callback, Ref* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const Callback& callback, Ref* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const Ref* target);
    void unscheduleAllForTarget(const Ref* target);  // timers and update
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Ref* target) const;

    // A per-frame update; lower priority runs first, ties in order of scheduling.
    void scheduleUpdate(Ref* target, int priority, bool paused, const Callback& update);
    void unscheduleUpdate(const Ref* target);
    bool hasUpdate(const Ref* target) const;

    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    bool isTargetPaused(const Ref* target) const;
    // A quiet per-frame update changes nothing on screen by itself (an audio
    // pump, a poll that asks for a redraw when it delivers), so it does not
    // count in getCallbacksRunLastUpdate(). Set after scheduleUpdate; the
    // target's timers still count.
    void setUpdateQuiet(const Ref* target, bool quiet);

    // Runs `function` at the start of the next update. Safe from any thread.
    void performInNextTick(std::function<void()> function);

    // Time scale applied to dt before it reaches callbacks (1 = real speed).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);
    // Queued functions, updates and timers that ran in the last update: none
    // means the frame changed nothing through the scheduler.
    size_t getCallbacksRunLastUpdate() const { return callbacksRun_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float timeScale_ = 1.0f;
    size_t callbacksRun_ = 0;
};

}  // namespace eng
