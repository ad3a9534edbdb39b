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

// Freed blocks wait by size; new ones come from one running chunk shared by
// every size, so the pieces of a chain made together lie together.
struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kLargestBlock / kGrain> free{};
    char* bump = nullptr;
    char* end = nullptr;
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
    if (FreeBlock* block = p.free[index]) {
        p.free[index] = block->next;
        return block;
    }
    if (!p.bump || p.bump + blockBytes > p.end) {
        p.chunks.emplace_back(new char[kChunkBytes]);
        p.bump = p.chunks.back().get();
        p.end = p.bump + kChunkBytes;
    }
    void* block = p.bump;
    p.bump += blockBytes;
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
    FreeBlock*& list = p.free[classOf(bytes)];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = list;
    list = freed;
}

}  // namespace eng::ActionMemory
