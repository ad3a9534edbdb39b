#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/events/Event.h"

namespace eng {

class Node;
class Touch;

// A registration with the dispatcher. Scene-graph listeners belong to a node
// (held weakly) and are ordered front-most first; fixed-priority listeners are
// ordered by priority, lower first. Listeners of a node that is not running,
// or is paused, receive nothing.
class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    Kind getKind() const { return kind_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_.get(); }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }
    bool isPaused() const { return paused_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    bool hasNode_ = false;  // tells a listener whose node died from one that never had one
    WeakRef<Node> node_;
    const Node* nodeKey_ = nullptr;  // the node's address, for the dispatcher's table
    int fixedPriority_ = 0;  // 0 means scene-graph priority
    uint64_t registration_ = 0;  // changes at every registration; stale list entries are skipped
};

// Single touches: began claims the touch by returning true; moved, ended and
// cancelled of that touch go to the claiming listener only. Swallowing keeps a
// claimed touch from listeners behind; the flag may change at any time.
class TouchListenerOneByOne : public EventListener {
public:
    static TouchListenerOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    const std::vector<int>& getClaimedTouchIds() const { return claimed_; }

private:
    friend class EventDispatcher;
    TouchListenerOneByOne() : EventListener(Kind::TouchOneByOne) {}
    bool swallow_ = false;
    std::vector<int> claimed_;
};

// Every touch of a phase at once: those that no one-by-one listener swallowed
// (claimed by a non-swallowing listener, or by nobody).
class TouchListenerAllAtOnce : public EventListener {
public:
    static TouchListenerAllAtOnce* create();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    TouchListenerAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
};

// The back and menu keys, front-most listener first.
class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    KeyboardListener() : EventListener(Kind::Keyboard) {}
};

class CustomEventListener : public EventListener {
public:
    static CustomEventListener* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return eventName_; }

private:
    friend class EventDispatcher;
    CustomEventListener() : EventListener(Kind::Custom) {}
    std::string eventName_;
    std::function<void(EventCustom*)> callback_;
};

}  // namespace eng
