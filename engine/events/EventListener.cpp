/*
 * Factories for the four concrete listener kinds. Each allocates with new, gives up its own
 * reference through autorelease and returns a raw pointer, so a caller that keeps the listener
 * must retain it or register it with the dispatcher, which retains it.
 */
#include "engine/events/EventListener.h"

#include <utility>

namespace eng {

TouchListenerOneByOne* TouchListenerOneByOne::create() {
    auto* listener = new TouchListenerOneByOne();
    listener->autorelease();
    return listener;
}

TouchListenerAllAtOnce* TouchListenerAllAtOnce::create() {
    auto* listener = new TouchListenerAllAtOnce();
    listener->autorelease();
    return listener;
}

KeyboardListener* KeyboardListener::create() {
    auto* listener = new KeyboardListener();
    listener->autorelease();
    return listener;
}

CustomEventListener* CustomEventListener::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* listener = new CustomEventListener();
    listener->eventName_ = eventName;
    listener->callback_ = std::move(callback);
    listener->autorelease();
    return listener;
}

}  // namespace eng
