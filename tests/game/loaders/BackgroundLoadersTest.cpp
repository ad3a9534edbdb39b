/*
 * Runs the map's and the home page's background loading against a fake platform that holds one
 * small layout and its image. Each test starts a loader, checks the start notifications posted at
 * once, then pumps the scheduler until the work has settled and looks at what was requested.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "../../framework/fixtures/FakePreloadPlatform.h"
#include "Classes/game/P013_MainScene/MainSceneLoader.h"
#include "Classes/game/P014_Homepage/HomepageLoader.h"

namespace {

class BackgroundLoaders : public testing::Test {
protected:
    void SetUp() override {
        platform = std::make_shared<FakePreloadPlatform>(&scheduler);
        // A layout with a single image is enough to show that the loader reads the file and
        // follows the image paths inside it.
        platform->addFile("game/json/main_scene.json",
                          R"({"widgetTree": {"classname": "Panel", "children": [
                              {"classname": "ImageView", "options": {"fileNameData": {"path": "game/map/bg.png"}}}]}})");
        platform->addFile("game/map/bg.png");
        preloader = std::make_unique<YRLayerJsonPreload>(platform, &scheduler);
    }
    // The preloader works with a raw pointer to the scheduler, so it is torn down while the
    // scheduler still exists.
    void TearDown() override { preloader.reset(); }

    // Equal start and completion counts alone do not prove an end, because they are also equal at
    // 0 before anything starts. So the task list and the busy flag are asked too.
    bool settled() {
        return platform->count(YRLayerJsonPreload::kStartNotification) ==
                   platform->count(YRLayerJsonPreload::kCompleteNotification) &&
               preloader->getTaskCount() == 0 && !preloader->isBusy();
    }

    eng::Scheduler scheduler;
    std::shared_ptr<FakePreloadPlatform> platform;
    std::unique_ptr<YRLayerJsonPreload> preloader;
};

TEST_F(BackgroundLoaders, TheMapPreloadsItsLayoutAndPutsTheFiveCarsInTheCache) {
    EXPECT_TRUE(main_scene_loader::asyncLoadSceneResource(preloader.get()));
    // Six starts: one for the layout and one for each of the five cars.
    EXPECT_EQ(platform->count(YRLayerJsonPreload::kStartNotification), 6u) << "posted at once, for the loading screen";
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return settled(); }));
    const std::set<std::pair<std::string, std::string>> cars = {
        {"game/skeleton/map/car/carB.json", "game/skeleton/map/car/carB.atlas"},
        {"game/skeleton/map/car/carG.json", "game/skeleton/map/car/carG.atlas"},
        {"game/skeleton/map/car/carR.json", "game/skeleton/map/car/carR.atlas"},
        {"game/skeleton/map/car/carS.json", "game/skeleton/map/car/carS.atlas"},
        {"game/skeleton/map/car/carV.json", "game/skeleton/map/car/carV.atlas"},
    };
    // Compared as sets, so the order in which the cars finish does not matter.
    EXPECT_EQ(platform->skeletons(), cars);
    // A vector comparison, so a second request for the same image would fail here.
    EXPECT_EQ(platform->requestedImages, (std::vector<std::string>{"game/map/bg.png"}));
}

TEST_F(BackgroundLoaders, TheHomePageReadsTheMapsLayoutAhead) {
    EXPECT_TRUE(homepage_loader::asyncLoadSceneResource(preloader.get()));
    EXPECT_EQ(platform->count(YRLayerJsonPreload::kStartNotification), 1u);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return settled(); }));
    EXPECT_EQ(platform->requestedImages, (std::vector<std::string>{"game/map/bg.png"}));
    // The home page shares the map's layout but must leave the cars to the map's own loader.
    EXPECT_TRUE(platform->skeletons().empty());
}

}  // namespace
