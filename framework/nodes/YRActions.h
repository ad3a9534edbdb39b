#pragma once
#include "engine/actions/Action.h"
#include "engine/actions/DelayTime.h"
#include "engine/base/Create.h"
#include "engine/base/WeakRef.h"
#include "engine/scene/Node.h"

// Small steps for action sequences that the engine does not have. Each copy
// is a real copy, so sequences holding them can be cloned.

// Shows the node given at creation (held weakly), not the running node.
class YRActionShow : public eng::ActionInstant {
public:
    static YRActionShow* create(eng::Node* node) { return eng::createWith<YRActionShow>(node); }
    void update(float progress) override;
    YRActionShow* clone() const override { return create(node_.get()); }
    eng::ActionInstant* reverse() const override;

private:
    friend struct eng::Creator;
    YRActionShow() = default;
    bool init(eng::Node* node) { node_ = node; return true; }
    eng::WeakRef<eng::Node> node_;
};

// Hides the node given at creation (held weakly), not the running node.
class YRActionHide : public eng::ActionInstant {
public:
    static YRActionHide* create(eng::Node* node) { return eng::createWith<YRActionHide>(node); }
    void update(float progress) override;
    YRActionHide* clone() const override { return create(node_.get()); }
    eng::ActionInstant* reverse() const override;

private:
    friend struct eng::Creator;
    YRActionHide() = default;
    bool init(eng::Node* node) { node_ = node; return true; }
    eng::WeakRef<eng::Node> node_;
};

// Gives the running node a local z-order.
class YRActionSetZOrder : public eng::ActionInstant {
public:
    static YRActionSetZOrder* create(int z) { return eng::createWith<YRActionSetZOrder>(z); }
    void update(float progress) override;
    YRActionSetZOrder* clone() const override { return create(z_); }
    YRActionSetZOrder* reverse() const override { return create(z_); }

private:
    friend struct eng::Creator;
    YRActionSetZOrder() = default;
    bool init(int z) { z_ = z; return true; }
    int z_ = 0;
};

// Enables or disables the running framework node.
class YRActionSetEnabled : public eng::ActionInstant {
public:
    static YRActionSetEnabled* create(bool enabled, bool recursive) {
        return eng::createWith<YRActionSetEnabled>(enabled, recursive);
    }
    void update(float progress) override;
    YRActionSetEnabled* clone() const override { return create(enabled_, recursive_); }
    YRActionSetEnabled* reverse() const override { return create(!enabled_, recursive_); }

private:
    friend struct eng::Creator;
    YRActionSetEnabled() = default;
    bool init(bool enabled, bool recursive) {
        enabled_ = enabled;
        recursive_ = recursive;
        return true;
    }
    bool enabled_ = true;
    bool recursive_ = false;
};

// Sets the running framework node's user tag.
class YRActionSetUserTag : public eng::ActionInstant {
public:
    static YRActionSetUserTag* create(float tag) { return eng::createWith<YRActionSetUserTag>(tag); }
    void update(float progress) override;
    YRActionSetUserTag* clone() const override { return create(tag_); }
    YRActionSetUserTag* reverse() const override { return create(tag_); }

private:
    friend struct eng::Creator;
    YRActionSetUserTag() = default;
    bool init(float tag) { tag_ = tag; return true; }
    float tag_ = -1.0f;
};

// Stops a sound effect.
class YRActionStopEffect : public eng::ActionInstant {
public:
    static YRActionStopEffect* create(unsigned id) { return eng::createWith<YRActionStopEffect>(id); }
    void update(float progress) override;
    YRActionStopEffect* clone() const override { return create(id_); }
    YRActionStopEffect* reverse() const override { return create(id_); }

private:
    friend struct eng::Creator;
    YRActionStopEffect() = default;
    bool init(unsigned id) { id_ = id; return true; }
    unsigned id_ = 0;
};

// Waits a random time in [minimum, maximum), drawn anew each time it starts,
// in steps of 0.1 ms.
class YRActionDelayTimeRandom : public eng::DelayTime {
public:
    static YRActionDelayTimeRandom* create(float minimum, float maximum) {
        return eng::createWith<YRActionDelayTimeRandom>(minimum, maximum);
    }
    float getNewDuration() const;
    void startWithTarget(eng::Node* target) override;
    YRActionDelayTimeRandom* clone() const override { return create(minimum_, maximum_); }
    YRActionDelayTimeRandom* reverse() const override { return clone(); }

private:
    friend struct eng::Creator;
    YRActionDelayTimeRandom() = default;
    bool init(float minimum, float maximum);
    float minimum_ = 0.0f;
    float maximum_ = 0.0f;
};
