#pragma once
#include <cstddef>
#include <vector>

namespace eng {

// Where actions live: fixed-size blocks handed out from large chunks, so the
// actions of a chain (and chains made one after another) sit side by side
// and a frame stepping thousands of them walks memory in order instead of
// chasing pointers across the heap. Thread-safe; blocks are reused, chunks
// kept for the run.
namespace ActionMemory {

void* allocate(size_t bytes);
void release(void* block, size_t bytes);

// For the child lists of composite actions, so they sit beside their owner.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(ActionMemory::allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) { ActionMemory::release(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const Allocator<U>&) const { return false; }
};

}  // namespace ActionMemory
}  // namespace eng
