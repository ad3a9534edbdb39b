/*
 * Runs the layout preloader against a fake platform and a scheduler that the tests tick by hand,
 * so file reads, image loads and notifications can be held back, failed or counted. A request
 * posts its start, has its layout read for resources, loads images and then skeletons, calls the
 * callback and last posts its completion. Worker threads take part, so tests wait with pumpUntil
 * for a condition instead of a fixed number of ticks. Extra ticks after such a wait give a wrong
 * early or additional event the chance to appear.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../fixtures/FakePreloadPlatform.h"
#include "engine/scene/Scheduler.h"
#include "framework/animation/YRSkeletonDataCache.h"
#include "framework/layout/YRLayerJsonPreload.h"
#include "support/LogCapture.h"

namespace {

constexpr const char* kStart = YRLayerJsonPreload::kStartNotification;
constexpr const char* kComplete = YRLayerJsonPreload::kCompleteNotification;

// Produces the 1.x shape, with one image view per path under a single panel. An empty list still
// gives a valid layout, one that needs no resources at all.
std::string layout1x(const std::vector<std::string>& images) {
    std::string children;
    for (const std::string& image : images) {
        if (!children.empty()) children += ",";
        children += R"({"classname": "ImageView", "options": {"fileNameData": {"path": ")" + image + R"("}}})";
    }
    return R"({"widgetTree": {"classname": "Panel", "options": {}, "children": [)" + children + "]}}";
}

// Produces the 2.x shape. Children are ready-made objects joined by commas, and they need no names
// because the preloader only looks for the files they refer to.
std::string layout2x(const std::string& children, const std::string& timelines = "") {
    return R"({"Content": {"Content": {"ObjectData": {"ctype": "GameNodeObjectData", "Children": [)" + children +
           R"(]}, "Animation": {"Duration": 10, "Timelines": [)" + timelines + "]}}}}";
}

// Holds one preloader with its surroundings per test, so counts of events start at zero each time.
class PreloadTest : public testing::Test {
protected:
    void SetUp() override {
        platform = std::make_shared<FakePreloadPlatform>(&scheduler);
        preloader = std::make_unique<YRLayerJsonPreload>(platform, &scheduler);
    }
    // The preloader goes first, while the platform and the scheduler it was given still exist.
    void TearDown() override { preloader.reset(); }

    // What the callback was handed, plus the state of the notifications at that moment. The user
    // data is compared as an address and never read through.
    struct Call {
        std::string file;
        void* userData;
        size_t completesBefore;  // complete notifications already posted when it ran
    };
    // The callback keeps the bare pointer to calls, so the vector must outlive the request.
    // Counting completions inside the callback is what later proves the order: 0 means that the
    // callback came first.
    PreloadInfo::Callback recordInto(std::vector<Call>* calls) {
        return [this, calls](const std::string& file, void* userData) {
            calls->push_back({file, userData, platform->count(kComplete)});
        };
    }
    // Both halves are needed: no request may be left in the count, and no work may still be going
    // on.
    bool idle() const { return preloader->getTaskCount() == 0 && !preloader->isBusy(); }

    // Members are destroyed in reverse order, so the scheduler, whose address both others were
    // given, has to stay declared before them.
    eng::Scheduler scheduler;
    std::shared_ptr<FakePreloadPlatform> platform;
    std::unique_ptr<YRLayerJsonPreload> preloader;
};

// The layout names three images, one of which doesn't exist. That one is never requested, so it
// can't hold up the request, and a failed load releases it just as a good one does.
TEST_F(PreloadTest, AMissingImageIsLeftOutAndCompletionWaitsForTheOthers) {
    // In this mode an image stays pending until finishImage is called, which lets the test stop
    // between the two loads.
    platform->images = FakePreloadPlatform::Images::Manual;
    platform->addFile("ui/a.png");
    platform->addFile("ui/b.png");
    platform->addFile("game/json/l.json", layout1x({"ui/a.png", "ui/missing.png", "ui/b.png"}));
    std::vector<Call> calls;
    int tag = 1;
    preloader->asyncPreload("game/json/l.json", &tag, recordInto(&calls));
    ASSERT_EQ(platform->count(kStart), 1u) << "posted at once";
    EXPECT_EQ(platform->events[0].userData, &tag);

    ASSERT_TRUE(pumpUntil(scheduler, [&] { return platform->pendingImages().size() == 2; }));
    EXPECT_EQ(platform->pendingImages(), (std::vector<std::string>{"ui/a.png", "ui/b.png"}));
    platform->finishImage("ui/a.png");
    // A few ticks in which a preloader that waited for only one image would wrongly finish.
    for (int i = 0; i < 5; ++i) scheduler.update(1.0f / 60);
    EXPECT_TRUE(calls.empty()) << "one image is still loading";
    platform->finishImage("ui/b.png", false);  // a failed image counts as loaded
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return !calls.empty(); }));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, "game/json/l.json");
    EXPECT_EQ(calls[0].userData, &tag);
    EXPECT_EQ(calls[0].completesBefore, 0u) << "the callback comes before the notification";
    EXPECT_EQ(platform->count(kComplete), 1u);
    EXPECT_TRUE(idle());
}

// Four events are expected, a start and a completion for each layout. The nested one is announced
// like any request, but only the outer request has a callback and user data.
TEST_F(PreloadTest, ANestedLayoutIsARequestOfItsOwn) {
    platform->addFile("ui/inner.png");
    platform->addFile("game/json/inner.json", layout2x(R"({"ctype": "SpriteObjectData", "FileData": {"Path": "ui/inner.png"}})"));
    platform->addFile("game/json/outer.json",
                      layout2x(R"({"ctype": "ProjectNodeObjectData", "FileData": {"Path": "game/json/inner.json"}})"));
    std::vector<Call> calls;
    int tag = 2;
    preloader->asyncPreload("game/json/outer.json", &tag, recordInto(&calls));
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return platform->count(kComplete) == 2 && idle(); }));
    ASSERT_EQ(calls.size(), 1u) << "no callback for the nested layout";
    EXPECT_EQ(calls[0].file, "game/json/outer.json");
    EXPECT_EQ(platform->count(kStart), 2u);
    ASSERT_EQ(platform->events.size(), 4u);
    EXPECT_EQ(platform->events[1].name, kStart) << "the nested start comes before the outer completes, "
                                                   "so a screen counting them never sees zero too early";
    int nestedEvents = 0;
    // Each comparison adds 0 or 1. The outer request passed a real address, so null picks out just
    // the nested request's two events.
    for (const auto& event : platform->events) nestedEvents += event.userData == nullptr;
    EXPECT_EQ(nestedEvents, 2) << "the nested request's start and complete carry no user data";
    EXPECT_EQ(platform->requestedImages, (std::vector<std::string>{"ui/inner.png"}));
}

// The layout names only skel/dog.json; the atlas path comes from swapping the extension. The atlas
// must then be read for its page, and the page loaded before the skeleton is.
TEST_F(PreloadTest, ASkeletonCompletesOnlyOnceItIsInTheCache) {
    platform->addFile("skel/dog.atlas", "\ndog.png\nsize: 4,4\n");
    platform->addFile("skel/dog.png");
    platform->addFile("game/json/s.json",
                      layout2x(R"({"ctype": "QVSpineObjectData", "JsonFile": {"Path": "skel/dog.json"}})"));
    std::set<std::pair<std::string, std::string>> atCallback;
    std::vector<std::string> requested;
    // Takes its copies inside the callback. Looking only after the wait would also accept a
    // skeleton that arrived after the callback.
    preloader->asyncPreload("game/json/s.json", nullptr, [&](const std::string&, void*) {
        atCallback = platform->skeletons();
        requested = platform->requestedImages;
    });
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return platform->count(kComplete) == 1 && idle(); }));
    EXPECT_EQ(atCallback, (std::set<std::pair<std::string, std::string>>{{"skel/dog.json", "skel/dog.atlas"}}));
    EXPECT_EQ(requested, (std::vector<std::string>{"skel/dog.png"})) << "the atlas page loads first";
}

// Calls the parser directly, without a request or any ticks. A page name is the first line of the
// atlas or the line after a blank one, and it is resolved against the atlas's own folder, so
// p1.png becomes a/p1.png.
TEST_F(PreloadTest, AtlasPagesAreTheLinesAfterBlankLines) {
    struct Case { const char* name; const char* atlas; std::set<std::string> pages; };
    // In the first row the blank line before p2.png starts a second page, while size, region and
    // xy are passed over. A line holding just a carriage return counts as blank, and the return is
    // cut from names. A page whose file is missing is left out without making the parse fail.
    const Case cases[] = {
        {"blank first line", "\np1.png\nsize: 2,2\nregion\n  xy: 0, 0\n\np2.png\nsize: 2,2\n", {"a/p1.png", "a/p2.png"}},
        {"page on the first line", "p1.png\nsize: 2,2\n", {"a/p1.png"}},
        {"carriage returns", "\r\np1.png\r\nsize: 2,2\r\n\r\np2.png\r\n", {"a/p1.png", "a/p2.png"}},
        {"missing page file", "\np1.png\n\nnone.png\n", {"a/p1.png"}},
        {"last page without a line feed", "\np1.png\n\np2.png", {"a/p1.png", "a/p2.png"}},
        {"region names are not pages", "\np1.png\nregion\nother\n", {"a/p1.png"}},
    };
    platform->addFile("a/p1.png");
    platform->addFile("a/p2.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->addFile("a/x.atlas", c.atlas);
        // A new info for each case, since pages are added to its set and would carry over. It
        // needs the platform to find out whether a page file exists.
        PreloadJsonResourceInfo info;
        info.files = platform.get();
        EXPECT_TRUE(YRLayerJsonPreload::parseAtlasFile("a/x.atlas", &info));
        EXPECT_EQ(info.images, c.pages);
    }
}

// Both requests are accepted at once, but the images of the second may not be asked for until
// those of the first have finished.
TEST_F(PreloadTest, TwoRequestsLoadTheirImagesOneBatchAfterTheOther) {
    platform->images = FakePreloadPlatform::Images::Manual;
    platform->addFile("ui/a.png");
    platform->addFile("ui/b.png");
    platform->addFile("game/json/a.json", layout1x({"ui/a.png"}));
    platform->addFile("game/json/b.json", layout1x({"ui/b.png"}));
    std::vector<Call> calls;
    preloader->asyncPreload("game/json/a.json", nullptr, recordInto(&calls));
    preloader->asyncPreload("game/json/b.json", nullptr, recordInto(&calls));
    EXPECT_EQ(preloader->getTaskCount(), 2);
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        ASSERT_TRUE(pumpUntil(scheduler, [&] { return !platform->pendingImages().empty(); }));
        for (int i = 0; i < 10; ++i) scheduler.update(1.0f / 60);  // time for the other to sneak in
        ASSERT_EQ(platform->pendingImages().size(), 1u) << "one batch at a time";
        // Finishes whichever image is pending, so the test doesn't fix which request is served
        // first. The wait after it expects one call after the first batch and two after the
        // second.
        platform->finishImage(platform->pendingImages()[0]);
        ASSERT_TRUE(pumpUntil(scheduler, [&] { return calls.size() == size_t(batch + 1); }));
    }
    EXPECT_TRUE(idle());
    EXPECT_EQ(platform->count(kStart), platform->count(kComplete));
}

// A caller counts on its callback and on a completion for each start, or a loading screen would
// never close. So every failure here must still end in one call, an idle preloader and a log line
// that tells what went wrong.
TEST_F(PreloadTest, EveryRequestIsAnsweredEvenWhenThingsGoWrong) {
    // A null text means that the loop writes no file: in the first case because it has to be
    // missing, in the last because it is added before the loop.
    struct Case { const char* name; const char* file; const char* text; FakePreloadPlatform::Images images; const char* log; };
    const Case cases[] = {
        {"unreadable layout", "game/json/none.json", nullptr, FakePreloadPlatform::Images::OnNextTick, "cannot read layout"},
        {"broken JSON", "game/json/bad.json", "{nope", FakePreloadPlatform::Images::OnNextTick, "bad.json"},
        {"an image never reports", "game/json/lost.json", nullptr, FakePreloadPlatform::Images::Never, "ui/lost.png"},
    };
    platform->addFile("ui/lost.png");
    platform->addFile("game/json/lost.json", layout1x({"ui/lost.png"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        if (c.text) platform->addFile(c.file, c.text);
        // With Never, nothing in the test finishes the image, so the preloader has to give up
        // waiting by itself while it is being ticked.
        platform->images = c.images;
        std::vector<Call> calls;
        preloader->asyncPreload(c.file, nullptr, recordInto(&calls));
        ASSERT_TRUE(pumpUntil(scheduler, [&] { return calls.size() == 1 && idle(); }));
        EXPECT_TRUE(log.contains(c.log));
    }
    // The platform is shared by the three cases, so this compares the totals over all of them.
    EXPECT_EQ(platform->count(kStart), platform->count(kComplete));
}

// The request for a.json leads to one for b.json, and there the chain must end. Two starts and two
// completions are therefore all that may appear.
TEST_F(PreloadTest, LayoutsThatIncludeEachOtherArePreloadedOnce) {
    testing_support::LogCapture log;
    platform->addFile("game/json/a.json",
                      layout2x(R"({"ctype": "ProjectNodeObjectData", "FileData": {"Path": "game/json/b.json"}})"));
    // This file closes two circles, one back to a.json and one to itself, which accounts for the
    // two messages expected below.
    platform->addFile("game/json/b.json",
                      layout2x(R"({"ctype": "ProjectNodeObjectData", "FileData": {"Path": "game/json/a.json"}},
                                  {"ctype": "ProjectNodeObjectData", "FileData": {"Path": "game/json/b.json"}})"));
    std::vector<Call> calls;
    preloader->asyncPreload("game/json/a.json", nullptr, recordInto(&calls));
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return calls.size() == 1 && idle(); }));
    for (int i = 0; i < 10; ++i) scheduler.update(1.0f / 60);
    EXPECT_TRUE(idle()) << "no endless chain of requests";
    EXPECT_EQ(platform->count(kStart), 2u);
    EXPECT_EQ(platform->count(kComplete), 2u);
    EXPECT_EQ(log.count("includes itself"), 2u);
}

// The cache hands its request to the shared preloader and is then destroyed while a worker reads
// the atlas. The request must still run to its end and answer the caller once, with the original
// names and user data.
TEST_F(PreloadTest, ACacheDestroyedWhileItsLoadRunsIsSafe) {
    platform->addFile("skel/gone.atlas", "\ngone.png\n");
    // Makes the reader stop inside this file, so the cache is destroyed at a known point and not
    // by lucky timing.
    platform->holdReadsOf("skel/gone.atlas");
    auto cache = std::make_unique<YRSkeletonDataCache>();
    cache->setPreloader(preloader.get());
    int calls = 0;
    int tag = 3;
    cache->addSkeletonDataAsync("skel/gone.json", "skel/gone.atlas", &tag,
                                [&](const std::string& json, const std::string& atlas, void* user) {
                                    ++calls;
                                    EXPECT_EQ(json, "skel/gone.json");
                                    EXPECT_EQ(atlas, "skel/gone.atlas");
                                    EXPECT_EQ(user, &tag);
                                });
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return platform->isHoldingAReader(); }));
    cache.reset();  // a worker is in the middle of this cache's request
    // Only now may the held read go on; releasing it earlier could let the load finish while the
    // cache still exists.
    platform->release();
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return calls == 1 && idle(); }));
    EXPECT_TRUE(platform->skeletons().empty()) << "the load went to the cache's own store, now closed";
}

// The other thread only hands the request over. Start, callback and completion all wait for the
// scheduler, which the test's own thread ticks.
TEST_F(PreloadTest, RequestsFromOtherThreadsAreServedOnTheGameThread) {
    platform->addFile("game/json/l.json", layout1x({}));
    std::vector<Call> calls;
    std::thread other([&] { preloader->asyncPreload("game/json/l.json", nullptr, recordInto(&calls)); });
    // Joining before the check means the request has certainly been made, while no tick has run
    // yet. An empty event list then shows that the start was put off, and calls is never touched
    // by two threads at once.
    other.join();
    EXPECT_TRUE(platform->events.empty()) << "nothing is posted from the other thread";
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return calls.size() == 1 && idle(); }));
    EXPECT_EQ(platform->count(kStart), 1u);
}

}  // namespace
