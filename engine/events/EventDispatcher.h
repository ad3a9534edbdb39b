#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

namespace eng {

class Node;
class Touch;

// Delivers touches, keys and custom events to listeners. Adding, removing and
// re-prioritising listeners during a dispatch is safe: changes take effect
// after the current delivery. The dispatcher retains registered listeners.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);  // priority != 0
    // A fixed priority listener that still belongs to `owner` (held weakly): it is
    // removed, paused and resumed with it, and gets nothing once the owner is gone.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner);
    CustomEventListener* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    // 0 switches to scene-graph priority (the listener must have a node).
    void setPriority(EventListener* listener, int fixedPriority);

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    void dispatchTouchEvent(EventTouch* event);
    bool isDispatching() const;
    // Grows with every dispatch: a frame that saw none had no input.
    uint64_t getDispatchCount() const { return dispatchCount_; }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    size_t listenerCount() const;

    // Told whenever a one-by-one listener claims a touch at its start (session
    // replays compare who took each touch); empty to stop.
    void setTouchClaimObserver(std::function<void(const Touch&, EventListener&)> observer) {
        touchClaimObserver_ = std::move(observer);
    }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
    uint64_t dispatchCount_ = 0;
    std::function<void(const Touch&, EventListener&)> touchClaimObserver_;
};

}  // namespace eng
