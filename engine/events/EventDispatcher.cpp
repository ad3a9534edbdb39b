#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

struct EventDispatcher::Impl {
    std::vector<RefPtr<EventListener>> listeners;
    int dispatching = 0;
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->registered_ = true;
    impl_->listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || priority == 0 || listener->registered_) return;
    listener->fixedPriority_ = priority;
    listener->registered_ = true;
    impl_->listeners.emplace_back(listener);
}

CustomEventListener* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
    CustomEventListener* listener = CustomEventListener::create(name, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto& list = impl_->listeners;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == listener) {
            listener->registered_ = false;
            list.erase(it);
            return;
        }
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool /*recursive*/) {
    auto& list = impl_->listeners;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [node](const RefPtr<EventListener>& l) { return l->node_.refersTo(node); }),
               list.end());
}

void EventDispatcher::removeCustomEventListeners(const std::string& /*name*/) {}
void EventDispatcher::removeAllEventListeners() { impl_->listeners.clear(); }
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (listener) listener->fixedPriority_ = fixedPriority;
}
void EventDispatcher::pauseEventListenersForTarget(Node* /*node*/, bool /*recursive*/) {}
void EventDispatcher::resumeEventListenersForTarget(Node* /*node*/, bool /*recursive*/) {}
void EventDispatcher::dispatchEvent(Event* /*event*/) {}
void EventDispatcher::dispatchCustomEvent(const std::string& /*name*/, void* /*userData*/) {}
void EventDispatcher::dispatchTouchEvent(EventTouch* /*event*/) {}
bool EventDispatcher::isDispatching() const { return impl_->dispatching > 0; }
size_t EventDispatcher::listenerCount() const { return impl_->listeners.size(); }

}  // namespace eng
