/*
 * Each action here does its whole job in a single update() call and ignores the progress passed
 * in. Apart from CallFunc, they do nothing without a target. Reversing gives a fresh action where
 * an opposite exists, and otherwise null with a warning, which Sequence and Repeat pass on by
 * having no reverse either.
 */
#include "engine/actions/InstantActions.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

void Show::update(float) {
    if (target_) target_->setVisible(true);
}
ActionInstant* Show::reverse() const { return Hide::create(); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
ActionInstant* Hide::reverse() const { return Show::create(); }

// Depends on the node's present state, so a second update would undo the first.
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

Place* Place::reverse() const {
    logWarn("actions", "Place has no reverse");
    return nullptr;
}

// Each overload fills one of the two functions and leaves the other empty; update() tells by that
// which to call.
CallFunc* CallFunc::create(std::function<void()> function) {
    return createWith<CallFunc>(std::move(function), std::function<void(Node*)>());
}

CallFunc* CallFunc::create(std::function<void(Node*)> function) {
    return createWith<CallFunc>(std::function<void()>(), std::move(function));
}

bool CallFunc::init(std::function<void()> function, std::function<void(Node*)> withTarget) {
    function_ = std::move(function);
    withTarget_ = std::move(withTarget);
    return true;
}

CallFunc* CallFunc::clone() const { return createWith<CallFunc>(function_, withTarget_); }

void CallFunc::update(float) {
    // The call may drop the last reference to this action (its node removed and
    // destroyed); hold one until it returns.
    RefPtr<CallFunc> self(this);
    if (function_) {
        function_();
    } else if (withTarget_) {
        // Unlike the other actions there is no target check, so the function may receive null.
        // With both functions empty, nothing is called.
        withTarget_(target_);
    }
}

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

RemoveSelf* RemoveSelf::reverse() const {
    logWarn("actions", "RemoveSelf has no reverse");
    return nullptr;
}

}  // namespace eng
