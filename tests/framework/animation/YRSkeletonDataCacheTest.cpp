/*
 * Checks who keeps parsed skeleton data alive and what the cache does with repeated, unused,
 * broken and concurrent requests. The cache is a single shared instance, emptied by the fixture
 * before and after each test. Nodes are often made inside an autorelease pool scope, because until
 * the pool closes its references would keep nodes, and so their data, alive and hide the effect
 * under test. The last two tests bring in other threads and end them, or wait for their callback,
 * before their locals go away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SkeletonPackTest.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/skeleton/RigReader.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/animation/YRSkeletonDataCache.h"
#include "support/LogCapture.h"

namespace {

using NodeRef = eng::RefPtr<YRSkeletonAnimation>;

class SkeletonDataCache : public SkeletonPackTest {
protected:
    YRSkeletonDataCache* cache = YRSkeletonDataCache::getInstance();
};

TEST_F(SkeletonDataCache, SamePathGivesTheSameData) {
    YRSkeletonData* first = cache->addSkeletonData(kJson, kAtlas);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->addSkeletonData(kJson, kAtlas), first);
    EXPECT_EQ(cache->getSkeletonData(kJson), first);
    EXPECT_EQ(cache->size(), 1u);

    eng::AutoreleasePool::Scope pool;
    // The path without an extension must lead to the same entry as the two full paths.
    YRSkeletonAnimation* a = YRSkeletonAnimation::createWithFile("skel/box");
    YRSkeletonAnimation* b = YRSkeletonAnimation::createWithFile(kJson, kAtlas);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getYRSkeletonData(), first);
    EXPECT_EQ(b->getAsset(), first->getAsset());
    EXPECT_FALSE(a->isOwnsSkeletonData());
}

// Every way a node can come to show cached data must keep that data through
// removeUnusedSkeletonData(), and let it go once the node is gone.
TEST_F(SkeletonDataCache, RemoveUnusedKeepsWhatANodeShows) {
    struct Case {
        const char* name;
        // Runs inside the pool and returns counted references, so the nodes wanted by the case
        // survive when the pool closes and helpers such as a clone's original do not.
        std::function<std::vector<NodeRef>(YRSkeletonData*)> makeUsers;
    };
    const Case cases[] = {
        {"created from the data",
         [](YRSkeletonData* data) { return std::vector<NodeRef>{YRSkeletonAnimation::createWithData(data)}; }},
        {"created from the parsed asset",
         [](YRSkeletonData* data) {
             return std::vector<NodeRef>{YRSkeletonAnimation::createWithData(data->getAsset())};
         }},
        {"clone outlives its original",
         [](YRSkeletonData* data) {
             YRSkeletonAnimation* original = YRSkeletonAnimation::createWithData(data);
             return std::vector<NodeRef>{static_cast<YRSkeletonAnimation*>(original->clone(true, true))};
         }},
        {"clone sharing the skeleton data",
         [](YRSkeletonData* data) {
             YRSkeletonAnimation* original = YRSkeletonAnimation::createWithData(data);
             return std::vector<NodeRef>{original->cloneWithSkeletonData(false)};
         }},
        {"two nodes, one dropped first",
         [](YRSkeletonData* data) {
             return std::vector<NodeRef>{YRSkeletonAnimation::createWithData(data),
                                         YRSkeletonAnimation::createWithData(data)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NodeRef> users;
        {
            eng::AutoreleasePool::Scope pool;
            YRSkeletonData* data = cache->addSkeletonData(kJson, kAtlas);
            ASSERT_NE(data, nullptr);
            // Must be assigned before the pool closes, since the nodes in it have no other lasting
            // owner.
            users = c.makeUsers(data);
        }
        for (const NodeRef& user : users) ASSERT_TRUE(user);
        // Each round cleans up while at least one user is left, then drops one. With two nodes the
        // second round shows that one remaining user is enough; after the last is gone, the same
        // call must remove the entry.
        while (!users.empty()) {
            cache->removeUnusedSkeletonData();
            ASSERT_NE(cache->getSkeletonData(kJson), nullptr);
            // Still drawable: the rig reads its data every update.
            users.back()->playAnimation("walk", true);
            users.back()->update(0.1f);
            users.pop_back();
        }
        cache->removeUnusedSkeletonData();
        EXPECT_EQ(cache->getSkeletonData(kJson), nullptr);
    }
}

TEST_F(SkeletonDataCache, RemovingEntriesNeverFreesDataInUse) {
    NodeRef node;
    {
        eng::AutoreleasePool::Scope pool;
        node = YRSkeletonAnimation::createWithFile(kJson, kAtlas);
    }
    ASSERT_TRUE(node);
    // Empties the cache while the node still shows the data, so from here on the node's own hold
    // must keep the data valid.
    cache->removeAllSkeletonData();
    EXPECT_EQ(cache->size(), 0u);
    ASSERT_NE(node->findBone("arm"), nullptr);
    EXPECT_NE(node->getAnimation("walk"), nullptr);
    node->playAnimation("walk", false);
    // Updated by hand because the node is not on the stage. One second of walk adds 50 to the
    // arm's 40.
    node->update(1.0f);
    EXPECT_NEAR(node->getBonePosition("arm").x, 10 + 30 + 50, 0.01f);
}

TEST_F(SkeletonDataCache, BrokenFilesAreLoggedAndGiveNull) {
    writeText("skel/broken.json", "{ \"bones\": [ {\"name\": ");
    struct Case {
        const char* name;
        const char* json;
        const char* atlas;
        const char* logLine;
    };
    // Each case breaks one step of loading, so the logged text tells which step failed.
    const Case cases[] = {
        {"missing atlas", kJson, "skel/none.atlas", "create spine atlas failed: skel/box.json, skel/none.atlas"},
        {"missing JSON", "skel/none.json", kAtlas, "create spine data failed: skel/none.json"},
        {"broken JSON", "skel/broken.json", kAtlas, "create spine read skeleton data file error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case, so a line logged by an earlier case cannot satisfy this one.
        testing_support::LogCapture log;
        EXPECT_EQ(cache->addSkeletonData(c.json, c.atlas), nullptr);
        EXPECT_TRUE(log.contains(c.logLine));
        // A failed load must leave no entry behind; otherwise a later request would find it.
        EXPECT_EQ(cache->getSkeletonData(c.json), nullptr);
        eng::AutoreleasePool::Scope pool;
        EXPECT_EQ(YRSkeletonAnimation::createWithFile(c.json, c.atlas), nullptr);
    }
}

TEST_F(SkeletonDataCache, DamagedAtlasIsOneShortLineNamingTheFile) {
    // Page and region names are free text: here a terminal escape and 300 bells.
    const std::string garbage = "page\x01.png\n\x1b[31m" + std::string(300, '\x07') + "\xff\n";
    writeText("skel/garbage.atlas", garbage);
    testing_support::LogCapture log;
    EXPECT_EQ(cache->addSkeletonData(kJson, "skel/garbage.atlas"), nullptr);
    ASSERT_FALSE(log.lines().empty());
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find("skel/garbage.atlas"), std::string::npos) << line;
    EXPECT_NE(line.find("\\x07"), std::string::npos) << "bytes are shown escaped: " << line;
    // The 300 bells alone would take 1200 characters when written as four-character escapes, so a
    // line under 200 must have been cut.
    EXPECT_LT(line.size(), 200u) << "and only a few of them";
    for (const std::string& each : log.lines())
        for (unsigned char c : each) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "raw byte " << int(c) << " in " << each;
}

TEST_F(SkeletonDataCache, WorkersAddWhileTheMainThreadReads) {
    std::string text;
    ASSERT_TRUE(eng::FileUtils::getInstance()->getStringFromFile(kJson, &text));
    // Four workers adding 25 names each give 100 different keys, so no add is refused for a taken
    // name.
    constexpr int kWorkers = 4;
    constexpr int kPerWorker = 25;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // The text is shared by reference and only read; it stays valid because the workers are
        // joined before the test returns.
        workers.emplace_back([this, w, &text]() {
            for (int i = 0; i < kPerWorker; ++i) {
                std::string error;
                auto data = eng::skel::readRigJson(text, nullptr, 1.0f, &error);
                cache->addSkeletonData("worker" + std::to_string(w) + "/" + std::to_string(i), std::move(data),
                                       nullptr);
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // The result is not checked, as it depends on how far the first worker has got.
        cache->getSkeletonData("worker0/0");
        cache->removeUnusedSkeletonData();  // may drop some again: only safety matters here
    }
    // Joined before the cache is emptied, so no worker can add an entry afterwards.
    for (std::thread& worker : workers) worker.join();
    cache->removeAllSkeletonData();

    // A taken name is refused and the caller keeps its data.
    std::string error;
    auto first = eng::skel::readRigJson(text, nullptr, 1.0f, &error);
    auto second = eng::skel::readRigJson(text, nullptr, 1.0f, &error);
    std::unique_ptr<eng::skel::ImageAtlas> noAtlas;
    EXPECT_TRUE(cache->addSkeletonData("name", std::move(first), std::move(noAtlas)));
    EXPECT_FALSE(cache->addSkeletonData("name", std::move(second), std::move(noAtlas)));
    // std::move is only a cast, so reading `second` here is meaningful: a refused add must not
    // have taken the data out of it.
    EXPECT_NE(second, nullptr);
}

TEST_F(SkeletonDataCache, AsyncLoadCallsBackOnTheMainThread) {
    struct Case {
        const char* name;
        const char* json;
        bool loads;
    };
    const Case cases[] = {{"readable", kJson, true}, {"missing", "skel/none.json", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback writes to these locals by reference, so the case must not end before it has
        // run.
        int calls = 0;
        std::string calledWith;
        int tag = 7;
        const std::thread::id main = std::this_thread::get_id();
        bool onMain = false;
        // The tag's address is handed through untouched, which the callback checks by comparing
        // pointers.
        cache->addSkeletonDataAsync(c.json, kAtlas, &tag,
                                    [&](const std::string& json, const std::string& atlas, void* user) {
                                        ++calls;
                                        calledWith = json + "|" + atlas;
                                        onMain = std::this_thread::get_id() == main;
                                        EXPECT_EQ(user, &tag);
                                    });
        // The worker runs in real time: give it a generous bound, stepping frames meanwhile.
        for (int i = 0; i < 5000 && calls == 0; ++i) {
            robot.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(calls, 1);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMain);
        EXPECT_EQ(calledWith, std::string(c.json) + "|" + kAtlas);
        // The callback carries no result, so success shows only in the cache: the missing file
        // also calls back once but leaves no entry.
        EXPECT_EQ(cache->getSkeletonData(c.json) != nullptr, c.loads);
    }
}

}  // namespace
