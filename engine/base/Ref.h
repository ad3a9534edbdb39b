#pragma once
#include <atomic>
#include <cstdint>

namespace eng {

class WeakControl;

// An object shared by reference count. It starts with one reference, owned by
// whoever created it; `autorelease()` hands that reference to the pool, which
// drops it at the end of the frame unless someone retained the object.
// Counts are atomic so worker threads may retain and release; autorelease is
// main-thread only.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    int referenceCount() const { return count_.load(std::memory_order_relaxed); }

    // The control block that weak handles share; created on first use.
    WeakControl* weakControl() const;

protected:
    Ref() = default;
    virtual ~Ref();

private:
    std::atomic<int> count_{1};
    mutable std::atomic<WeakControl*> weak_{nullptr};
};

// Shared by a Ref and its weak handles; outlives the object while handles exist.
class WeakControl {
public:
    explicit WeakControl(Ref* object) : object_(object) {}

    Ref* object() const { return object_.load(std::memory_order_acquire); }
    void retainControl() { count_.fetch_add(1, std::memory_order_relaxed); }
    void releaseControl();

private:
    friend class Ref;
    std::atomic<Ref*> object_;
    std::atomic<int> count_{1};  // the object's own hold, plus one per handle
};

}  // namespace eng
