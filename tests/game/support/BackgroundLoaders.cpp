// Scenes of the game load in the background (the layout preloader's workers,
// the texture loader's thread). Every test of this suite waits for them before
// each robot frame, as headless runs do, and starts with a fresh preloader, so
// no request of one test is still running in the next.
#include <gtest/gtest.h>

#include "engine/render/TextureCache.h"
#include "framework/layout/YRLayerJsonPreload.h"
#include "support/Robot.h"

namespace {

class FreshBackgroundLoaders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        testing_support::Robot::setBeforeEachFrame([] {
            YRLayerJsonPreload::getInstance()->waitForWorkers();
            eng::TextureCache::getInstance()->waitForAsyncLoads();
        });
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        testing_support::Robot::setBeforeEachFrame(nullptr);
        YRLayerJsonPreload::destroyInstance();  // joins the workers; the next test makes its own
    }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshBackgroundLoaders);
    return true;
}();

}  // namespace
