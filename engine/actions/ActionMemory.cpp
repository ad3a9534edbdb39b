#include "engine/actions/ActionMemory.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace eng::ActionMemory {
namespace {

constexpr size_t kGrain = 16;           // block sizes are multiples of this
constexpr size_t kLargestBlock = 512;   // bigger actions come from the heap
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* bump = nullptr;
    char* end = nullptr;
};

struct Pool {
    std::mutex mutex;
    std::array<SizeClass, kLargestBlock / kGrain> classes;
    std::vector<std::unique_ptr<char[]>> chunks;
};

Pool& pool() {
    // Never destroyed: actions released during static destruction still return here.
    static Pool* instance = new Pool();
    return *instance;
}

size_t classOf(size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

}  // namespace

void* allocate(size_t bytes) {
    if (bytes == 0 || bytes > kLargestBlock) return ::operator new(bytes);
    const size_t index = classOf(bytes);
    const size_t blockBytes = (index + 1) * kGrain;
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    SizeClass& c = p.classes[index];
    if (c.free) {
        FreeBlock* block = c.free;
        c.free = block->next;
        return block;
    }
    if (c.bump + blockBytes > c.end || !c.bump) {
        p.chunks.emplace_back(new char[kChunkBytes]);
        c.bump = p.chunks.back().get();
        c.end = c.bump + kChunkBytes;
    }
    void* block = c.bump;
    c.bump += blockBytes;
    return block;
}

void release(void* block, size_t bytes) {
    if (!block) return;
    if (bytes == 0 || bytes > kLargestBlock) {
        ::operator delete(block);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    SizeClass& c = p.classes[classOf(bytes)];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = c.free;
    c.free = freed;
}

}  // namespace eng::ActionMemory
