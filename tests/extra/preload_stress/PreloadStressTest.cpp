// Thousands of preload requests from several threads at once, against the
// real workers and a fake platform: every request must be answered exactly
// once and the preloader must come back to rest. Built a second time under
// ThreadSanitizer (scripts/preload-stress.sh), where it also shows no race.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/Scheduler.h"
#include "framework/layout/YRLayerJsonPreload.h"
#include "tests/framework/fixtures/FakePreloadPlatform.h"

namespace {

// An unset, non-numeric, zero or negative value falls back to 3000, because atoi gives 0 for text
// that is not a number.
int requestCount() {
    const char* text = std::getenv("PRELOAD_STRESS_REQUESTS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 3000;
}

// Both layouts lead to the same skeleton, one through a JSON string nested inside JSON, the other
// directly. two.json also reaches ui/b.png only by way of inner.json, so nested layouts are
// followed too.
void addPack(FakePreloadPlatform& platform) {
    platform.addFile("ui/a.png");
    platform.addFile("ui/b.png");
    platform.addFile("skel/s.atlas", "\ns.png\nsize: 2,2\n");
    platform.addFile("skel/s.png");
    platform.addFile("game/json/one.json",
                     R"({"widgetTree": {"classname": "Panel", "children": [
                         {"classname": "ImageView", "options": {"fileNameData": {"path": "ui/a.png"}}},
                         {"classname": "QVSpineView", "options": {"customProperty":
                             "{\"JsonFile\": \"skel/s.json\", \"AtlasFile\": \"skel/s.atlas\"}"}}]}})");
    platform.addFile("game/json/inner.json",
                     R"({"Content": {"Content": {"ObjectData": {"Children": [
                         {"ctype": "SpriteObjectData", "FileData": {"Path": "ui/b.png"}}]}}}})");
    platform.addFile("game/json/two.json",
                     R"({"Content": {"Content": {"ObjectData": {"Children": [
                         {"ctype": "ProjectNodeObjectData", "FileData": {"Path": "game/json/inner.json"}},
                         {"ctype": "QVSpineObjectData", "JsonFile": {"Path": "skel/s.json"}}]}}}})");
}

TEST(PreloadStress, ThousandsOfRequestsFromSeveralThreadsAreEachAnsweredOnce) {
    eng::Scheduler scheduler;
    auto platform = std::make_shared<FakePreloadPlatform>(&scheduler);
    addPack(*platform);
    auto preloader = std::make_unique<YRLayerJsonPreload>(platform, &scheduler);

    const int total = requestCount();
    // The last file is not in the pack: a request for a missing layout must be answered like the
    // others.
    const char* files[] = {"game/json/one.json", "game/json/two.json", "game/json/none.json"};
    std::vector<int> answers(size_t(total), 0);  // game thread only
    // The request's index travels as the pointer value itself and is not dereferenced. Counting,
    // rather than setting a flag, lets a second answer show up as 2.
    auto answer = [&answers](const std::string&, void* userData) { ++answers[size_t(reinterpret_cast<intptr_t>(userData))]; };

    constexpr int kThreads = 4;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            // The stride is one more than the number of producers: producer 0 takes 0, 5, 10 and
            // so on, producer 3 takes 3, 8, 13, and the remainder 4 is left to the game thread.
            // Each index is therefore requested once, with no shared counter.
            for (int i = t; i < total; i += kThreads + 1) {
                void* id = reinterpret_cast<void*>(intptr_t(i));
                // For example, 21 asks for the skeleton alone, while 22 asks for files[22 % 3],
                // which is two.json.
                if (i % 7 == 0) {
                    preloader->asyncPreloadSpine("skel/s.json", "skel/s.atlas", id, answer);
                } else {
                    preloader->asyncPreload(files[i % 3], id, answer);
                }
            }
        });
    }
    // The game thread asks too, and runs frames meanwhile.
    for (int i = kThreads; i < total; i += kThreads + 1) {
        preloader->asyncPreload(files[i % 3], reinterpret_cast<void*>(intptr_t(i)), answer);
        if (i % 50 == 0) scheduler.update(1.0f / 60);
    }
    // The producers hold preloader, answer and files by reference, so they must end before those
    // go away; after this no new request can arrive and the count can settle.
    for (std::thread& producer : producers) producer.join();

    // Answers alone are not enough: the last callback may have run while the preloader still
    // counts a task or is busy.
    auto settled = [&] {
        for (int n : answers)
            if (n == 0) return false;
        return preloader->getTaskCount() == 0 && !preloader->isBusy();
    };
    ASSERT_TRUE(pumpUntil(scheduler, settled, 120.0)) << "a request was never answered";
    // The pump only waits for at least one answer each; this catches a request answered twice.
    for (int i = 0; i < total; ++i) ASSERT_EQ(answers[size_t(i)], 1) << "request " << i;
    // How often the preloader becomes busy depends on thread timing, so the two counts are
    // compared with each other and not with a fixed number.
    EXPECT_EQ(platform->count(YRLayerJsonPreload::kStartNotification),
              platform->count(YRLayerJsonPreload::kCompleteNotification));
    // Each skeleton request, direct or through a layout, names the same pair of files, so they
    // must all end in one shared skeleton.
    EXPECT_EQ(platform->skeletons().size(), 1u);
    preloader.reset();  // joins the workers
}

}  // namespace
