/*
 * Counts an object's references and deletes it when the count falls from one to zero. The
 * destructor then nulls the pointer in the control block, so weak handles read null, and gives up
 * the object's own hold on the block, which lives on until the last handle lets go.
 */
#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace eng {

Ref::~Ref() {
    WeakControl* control = weak_.load(std::memory_order_acquire);
    if (control) {
        control->object_.store(nullptr, std::memory_order_release);
        control->releaseControl();
    }
}

void Ref::retain() {
    assert(count_.load() > 0 && "retain of an object that is already destroyed");
    count_.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    const int before = count_.fetch_sub(1, std::memory_order_acq_rel);
    if (before <= 0) {
        assert(false && "release of an object with no references left");
        logError("Ref", "release of an object with no references left");
        return;
    }
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

WeakControl* Ref::weakControl() const {
    WeakControl* control = weak_.load(std::memory_order_acquire);
    if (control) return control;
    auto* fresh = new WeakControl(const_cast<Ref*>(this));
    // On failure the exchange loads the winner's block into control, which is what the last line
    // returns.
    if (weak_.compare_exchange_strong(control, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh;  // another thread won the race
    return control;
}

void WeakControl::releaseControl() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace eng
