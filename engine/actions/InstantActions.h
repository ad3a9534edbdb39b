#pragma once
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Create.h"
#include "engine/math/Vec2.h"

namespace eng {

// Instant actions act once, when reached: on their first step when run alone,
// at their place in time inside a sequence or spawn.

class Show : public ActionInstant {
public:
    static Show* create() { return createWith<Show>(); }
    void update(float progress) override;
    Show* clone() const override { return create(); }
    ActionInstant* reverse() const override;  // Hide

protected:
    friend struct eng::Creator;
    Show() = default;
    bool init() { return true; }
};

class Hide : public ActionInstant {
public:
    static Hide* create() { return createWith<Hide>(); }
    void update(float progress) override;
    Hide* clone() const override { return create(); }
    ActionInstant* reverse() const override;  // Show

protected:
    friend struct eng::Creator;
    Hide() = default;
    bool init() { return true; }
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create() { return createWith<ToggleVisibility>(); }
    void update(float progress) override;
    ToggleVisibility* clone() const override { return create(); }
    ToggleVisibility* reverse() const override { return create(); }

protected:
    friend struct eng::Creator;
    ToggleVisibility() = default;
    bool init() { return true; }
};

// Sets the position at once.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position) { return createWith<Place>(position); }
    void update(float progress) override;
    Place* clone() const override { return create(position_); }
    Place* reverse() const override;  // none: where it was is not known

protected:
    friend struct eng::Creator;
    Place() = default;
    bool init(const Vec2& position) { position_ = position; return true; }

private:
    Vec2 position_;
};

// Calls a function when reached. The function may stop this action, run new
// ones, or remove the node; nothing of the action is touched after it returns.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    static CallFunc* create(std::function<void(Node*)> function);  // gets the target
    void update(float progress) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }  // a call runs either way

protected:
    friend struct eng::Creator;
    CallFunc() = default;
    bool init(std::function<void()> function, std::function<void(Node*)> withTarget);

private:
    std::function<void()> function_;
    std::function<void(Node*)> withTarget_;
};

// Removes the target from its parent; with clean-up (the default) its actions
// and schedules stop too, this one included.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true) { return createWith<RemoveSelf>(cleanup); }
    void update(float progress) override;
    RemoveSelf* clone() const override { return create(cleanup_); }
    RemoveSelf* reverse() const override;  // none

protected:
    friend struct eng::Creator;
    RemoveSelf() = default;
    bool init(bool cleanup) { cleanup_ = cleanup; return true; }

private:
    bool cleanup_ = true;
};

}  // namespace eng
