/*
 * The instant actions do their whole work in one update call and ignore progress. Show and hide
 * act on the node they hold weakly, while the others act on target_ or on shared state. The random
 * delay draws a duration in init and again at each start.
 */
#include "framework/nodes/YRActions.h"

#include "framework/nodes/YRBase.h"
#include "framework/platform/YRUtils.h"

void YRActionShow::update(float /*progress*/) {
    if (eng::Node* node = node_.get()) node->setVisible(true);
}

// If the held node is gone, the reverse is built on null and its update does nothing.
eng::ActionInstant* YRActionShow::reverse() const { return YRActionHide::create(node_.get()); }

void YRActionHide::update(float /*progress*/) {
    if (eng::Node* node = node_.get()) node->setVisible(false);
}

eng::ActionInstant* YRActionHide::reverse() const { return YRActionShow::create(node_.get()); }

void YRActionSetZOrder::update(float /*progress*/) {
    if (target_) target_->setLocalZOrder(z_);
}

void YRActionSetEnabled::update(float /*progress*/) {
    if (YRBase* base = YRBase::convertToYRBase(target_)) base->setEnabled(enabled_, recursive_);
}

void YRActionSetUserTag::update(float /*progress*/) {
    if (YRBase* base = YRBase::convertToYRBase(target_)) base->setUserTag(tag_);
}

void YRActionStopEffect::update(float /*progress*/) { YRUtils::stopEffect(static_cast<int>(id_)); }

bool YRActionDelayTimeRandom::init(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    return DelayTime::init(getNewDuration());
}

float YRActionDelayTimeRandom::getNewDuration() const {
    // For 0.5 to 1.5 there are 10000 steps, so a draw of 2500 gives 0.75.
    const int steps = static_cast<int>((maximum_ - minimum_) * 10000.0f);
    return minimum_ + static_cast<float>(YRUtils::randomInt(steps)) / 10000.0f;
}

void YRActionDelayTimeRandom::startWithTarget(eng::Node* target) {
    // Drawn before the base start, so this run already uses the new length.
    setDuration(getNewDuration());
    DelayTime::startWithTarget(target);
}
