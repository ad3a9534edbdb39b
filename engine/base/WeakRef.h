#pragma once
#include <utility>

#include "engine/base/Ref.h"

namespace eng {

// A weak handle: `get()` gives the object while it lives and null after it is
// destroyed. It never keeps the object alive. Read it on the thread that owns
// the object (the main thread for nodes).
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) { assign(object); }
    WeakRef(const WeakRef& other) : object_(other.object_), control_(other.control_) {
        if (control_) control_->retainControl();
    }
    WeakRef(WeakRef&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)),
          control_(std::exchange(other.control_, nullptr)) {}
    ~WeakRef() { clear(); }

    WeakRef& operator=(const WeakRef& other) {
        if (this != &other) {
            if (other.control_) other.control_->retainControl();
            clear();
            object_ = other.object_;
            control_ = other.control_;
        }
        return *this;
    }
    WeakRef& operator=(WeakRef&& other) noexcept {
        if (this != &other) {
            clear();
            object_ = std::exchange(other.object_, nullptr);
            control_ = std::exchange(other.control_, nullptr);
        }
        return *this;
    }
    WeakRef& operator=(T* object) {
        clear();
        assign(object);
        return *this;
    }

    T* get() const { return control_ && control_->object() ? object_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }
    // True for a handle that pointed at `object`, alive or not (for removal from lists).
    bool refersTo(const T* object) const { return object_ == object && object != nullptr; }

    void clear() {
        if (control_) control_->releaseControl();
        control_ = nullptr;
        object_ = nullptr;
    }

private:
    void assign(T* object) {
        object_ = object;
        if (object) {
            control_ = object->weakControl();
            control_->retainControl();
        }
    }

    T* object_ = nullptr;
    WeakControl* control_ = nullptr;
};

}  // namespace eng
