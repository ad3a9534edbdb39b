// The launch picture stands in for the phone's launch screen: it covers the
// first scene only, goes for good when another scene runs, and a missing
// picture leaves the first scene drawn with one log line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LaunchScreen.h"
#include "support/LogCapture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/render/GLTestContext.h"

namespace {

namespace fs = std::filesystem;

// Records which scene each frame would draw.
class RecordingRenderer : public eng::SceneRenderer {
public:
    // Only the raw pointer is kept, with no reference on the scene, so tests must read a drawn
    // scene's children before the next frame or teardown can free it.
    void renderScene(eng::Scene* scene, const eng::View&) override { drawn.push_back(scene); }
    std::vector<eng::Scene*> drawn;
};

// Gives each test a 1363 x 768 view, a small picture on disk and a renderer that records instead
// of drawing.
class LaunchScreenTest : public render_test::GLTest {
protected:
    void SetUp() override {
        render_test::GLTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before it makes an image.
        if (IsSkipped()) return;
        view_.setFrameSize(1363, 768);
        view_.setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NoBorder);
        // The process id in the name keeps test processes running side by side from overwriting or
        // deleting each other's picture.
        picture_ = (fs::temp_directory_path() / ("launch-" + std::to_string(::getpid()) + ".png")).string();
        eng::Image* image = render_test::solidImage(40, 20, {200, 120, 40, 255});
        ASSERT_TRUE(image->saveToFile(picture_, true));
    }
    void TearDown() override {
        fs::remove(picture_);
        render_test::GLTest::TearDown();
    }

    eng::View view_;
    std::string picture_;
    RecordingRenderer inner_;
};

TEST_F(LaunchScreenTest, ThePictureCoversOnlyTheFirstSceneAndGoesForGood) {
    eng::RefPtr<eng::Scene> splash(eng::Scene::create());
    eng::RefPtr<eng::Scene> home(eng::Scene::create());
    app::LaunchScreen launch(&inner_, picture_);
    launch.cover(splash.get());

    struct Frame {
        eng::Scene* running;
        bool covered;
    };
    // The order matters: the splash is covered twice, home ends the cover, and the splash then
    // comes back and must be drawn bare.
    const Frame frames[] = {{splash.get(), true}, {splash.get(), true}, {home.get(), false},
                            {splash.get(), false}, {home.get(), false}};
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        launch.renderScene(frames[i].running, view_);
        // One frame must reach the inner renderer exactly once; the assert also makes back() below
        // valid.
        ASSERT_EQ(inner_.drawn.size(), i + 1);
        eng::Scene* drawn = inner_.drawn.back();
        // A covered frame hands the inner renderer a scene other than the running one; an
        // uncovered frame passes the running scene through.
        EXPECT_EQ(drawn != frames[i].running, frames[i].covered);
        EXPECT_EQ(launch.isUp(), i < 2);
        if (frames[i].covered) {
            ASSERT_EQ(drawn->getChildrenCount(), 1u);
            // A 40 x 20 picture is scaled to cover 1363 x 768, centred.
            eng::Node* sprite = drawn->getChildren()[0];
            // Width needs 1363 / 40 = 34.075 and height 768 / 20 = 38.4; covering takes the
            // larger, so the sides overflow.
            EXPECT_FLOAT_EQ(sprite->getScale(), 38.4f);
            EXPECT_FLOAT_EQ(sprite->getPositionX(), 1363 / 2.0f);
        }
    }
    launch.drop();
}

TEST_F(LaunchScreenTest, AMissingPictureLeavesTheSplashWithOneLogLine) {
    testing_support::LogCapture log;
    eng::RefPtr<eng::Scene> splash(eng::Scene::create());
    // The suffix names a file nobody wrote, although picture_ itself exists.
    app::LaunchScreen launch(&inner_, picture_ + ".nothing.png");
    launch.cover(splash.get());
    launch.renderScene(splash.get(), view_);
    // The second frame shows that the failed load is neither logged again nor allowed to hide the
    // splash.
    launch.renderScene(splash.get(), view_);
    ASSERT_EQ(inner_.drawn.size(), 2u);
    EXPECT_EQ(inner_.drawn[0], splash.get());
    EXPECT_EQ(inner_.drawn[1], splash.get());
    EXPECT_EQ(log.count("no launch picture"), 1u);
}

TEST_F(LaunchScreenTest, AFirstSceneThatIsGoneIsNeverCovered) {
    app::LaunchScreen launch(&inner_, picture_);
    {
        eng::RefPtr<eng::Scene> splash(eng::Scene::create());
        launch.cover(splash.get());
        EXPECT_TRUE(launch.isUp());
    }
    // create() also leaves a reference in the autorelease pool, so the scene outlives its RefPtr
    // until this drain. The launch screen must notice the scene's end without having kept it
    // alive.
    eng::AutoreleasePool::current().drain();
    EXPECT_FALSE(launch.isUp());
    eng::RefPtr<eng::Scene> other(eng::Scene::create());
    launch.renderScene(other.get(), view_);
    EXPECT_EQ(inner_.drawn.back(), other.get());
}

}  // namespace
