#pragma once
#include <cstddef>

#include "engine/base/Ref.h"

namespace eng {

class Node;

// Something that changes a node over time. The action manager owns running
// actions and steps them each frame; the target is the node the action was
// started on and stays valid while the action runs (a node's actions are
// removed when it is cleaned up or destroyed).
//
// An action can be run again after it finished: startWithTarget() resets it.
// clone() gives a fresh copy with the same settings; reverse() the opposite
// motion where one exists (null where it does not, with a log line).
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Actions are small and made in chains: they come from a pool of their own.
    static void* operator new(size_t bytes);
    static void operator delete(void* block, size_t bytes);

    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;

    virtual void startWithTarget(Node* target);
    virtual void stop();                    // when it ends or is removed; the target becomes null
    virtual void step(float dt) = 0;        // advances by dt seconds
    virtual void update(float progress) = 0;  // 0..1 for timed actions
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTarget(Node* target) { target_ = target; }  // for composite actions
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action that ends after a known duration (seconds).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float duration_ = 0.0f;
};

// Takes effect at once: on its first step when run alone, when reached inside
// a sequence. Subclass and override update().
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

// Spreads over its duration; update() receives the progress 0..1 (an easing
// around it may push it outside). Subclasses call initWithDuration() from
// their init; a subclass may change its duration in startWithTarget() before
// calling the base (a random delay does).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ && !firstTick_; }
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    float elapsed_ = 0.0f;
    bool firstTick_ = true;
};

}  // namespace eng
