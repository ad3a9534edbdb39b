/*
 * Checks a block allocator from one thread, then from four at once. The first test holds a hundred
 * blocks per size to catch bad alignment, shared memory and missing reuse. The second tags blocks
 * with a thread number to catch two threads holding the same one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/actions/ActionMemory.h"

namespace {

using eng::ActionMemory::allocate;
using eng::ActionMemory::release;

TEST(ActionMemory, BlocksAreAlignedDistinctAndReused) {
    struct Case {
        size_t bytes;
        bool pooled;
    };
    const Case cases[] = {{1, true}, {16, true}, {17, true}, {200, true}, {512, true}, {513, false}, {4096, false}};
    for (const Case& c : cases) {
        std::set<void*> live;
        for (int i = 0; i < 100; ++i) {
            void* block = allocate(c.bytes);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << c.bytes;
            EXPECT_TRUE(live.insert(block).second) << c.bytes << ": handed out twice";
            std::memset(block, 0xab, c.bytes);  // the whole block is ours
        }
        void* last = *live.rbegin();
        release(last, c.bytes);
        void* again = allocate(c.bytes);
        if (c.pooled) EXPECT_EQ(again, last) << c.bytes;
        // Erasing comes first: when again equals last, the opposite order would drop the block
        // from the set and leak it; when they differ, last is already released and must not be
        // released twice.
        live.erase(last);
        live.insert(again);
        for (void* block : live) release(block, c.bytes);
    }
}

TEST(ActionMemory, ThreadsMayMakeAndDropActionsTogether) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<void*> mine;
            for (int i = 0; i < 5000; ++i) {
                void* block = allocate(48);
                *static_cast<int*>(block) = t;
                mine.push_back(block);
                if (i % 3 == 0) {
                    EXPECT_EQ(*static_cast<int*>(mine.back()), t);
                    release(mine.back(), 48);
                    mine.pop_back();
                }
            }
            // A block given to two threads at once could carry the other's number here.
            for (void* block : mine) {
                EXPECT_EQ(*static_cast<int*>(block), t);
                release(block, 48);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
