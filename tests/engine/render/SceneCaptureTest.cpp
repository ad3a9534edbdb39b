// The director's frame through the GL scene renderer, and screen captures of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "GLTestContext.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/ScreenCapture.h"
#include "engine/nodes/Sprite.h"
#include "engine/transitions/TransitionFade.h"
#include "engine/render/GLSceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

using namespace eng;
using render_test::colorNear;

namespace {

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255);

// A 64x32 design on the 128x128 test screen with no border: scale 4, and
// only the middle 32x32 design units show (x 16..48).
class SceneCaptureTest : public render_test::GLTest {
protected:
    void SetUp() override {
        render_test::GLTest::SetUp();
        // A skip in the base set-up ends that function alone, so this one has to stop by itself.
        // director_ then stays null, which TearDown checks.
        if (IsSkipped()) return;
        director_ = Director::getInstance();
        director_->getView()->setFrameSize(128, 128);
        director_->getView()->setDesignResolutionSize(64, 32, ResolutionPolicy::NoBorder);
        // The director gets a raw pointer while the fixture owns the renderer, so TearDown takes
        // it back before renderer_ is destroyed.
        renderer_ = std::make_unique<GLSceneRenderer>(render_test::sharedContext());
        director_->setSceneRenderer(renderer_.get());
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(kRed, 32, 32));
        LayerColor* right = LayerColor::create(kGreen, 32, 32);
        right->setPosition(32, 0);
        scene->addChild(right);
        director_->runWithScene(scene);
        // Scene changes wait for the next frame. This one installs the scene and draws it, so the
        // tests start with a finished picture on the screen.
        director_->step(1.0f / 60.0f);
    }
    void TearDown() override {
        if (director_) {
            director_->reset();
            director_->setSceneRenderer(nullptr);
        }
        render_test::GLTest::TearDown();
    }
    Director* director_ = nullptr;
    std::unique_ptr<GLSceneRenderer> renderer_;
};

TEST_F(SceneCaptureTest, ScreenShowsTheVisibleMiddleOfTheDesign) {
    Image* screen = Image::create();
    ASSERT_TRUE(render_test::sharedContext()->readScreen(screen));
    ASSERT_EQ(screen->getWidth(), 128);
    // Pixel 10 is design x 16 + 10 / 4 = 18.5, in the red layer; pixel 117 is 16 + 117 / 4 =
    // 45.25, in the green one.
    EXPECT_TRUE(colorNear(screen->getPixel(10, 64), kRed, 0));
    EXPECT_TRUE(colorNear(screen->getPixel(117, 64), kGreen, 0));
    EXPECT_EQ(renderer_->getLastDrawCalls(), 1);  // two colour layers, one program: one call
}

TEST_F(SceneCaptureTest, CaptureOfTheSceneMatchesTheScreen) {
    Image* screen = Image::create();
    ASSERT_TRUE(render_test::sharedContext()->readScreen(screen));
    Image* capture = ScreenCapture::captureScene();
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->getWidth(), 128);
    ASSERT_EQ(capture->getHeight(), 128);
    // The layers meet at design x 32, which is pixel (32 - 16) * 4 = 64, so 63 and 64 straddle the
    // seam; 0 and 127 are the outermost columns.
    const int xs[] = {0, 40, 63, 64, 90, 127};
    for (int x : xs)
        for (int y : {0, 64, 127}) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            EXPECT_EQ(capture->getPixel(x, y), screen->getPixel(x, y));
        }
    capture->release();
}

TEST_F(SceneCaptureTest, CaptureOfANodeTakesItsAreaAtTheScale) {
    Scene* scene = director_->getRunningScene();
    // Design x 24..40, y 0..8, twice the size: 32x16 pixels, left half red.
    Image* capture = ScreenCapture::captureNode(scene, Rect(24, 0, 16, 8), 2.0f);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->getWidth(), 32);
    EXPECT_EQ(capture->getHeight(), 16);
    // The seam lies 32 - 24 = 8 units into the area, pixel 16 at scale 2, so columns 2 and 29 fall
    // on either side of it.
    EXPECT_TRUE(colorNear(capture->getPixel(2, 8), kRed, 0));
    EXPECT_TRUE(colorNear(capture->getPixel(29, 8), kGreen, 0));
    capture->release();
    EXPECT_EQ(ScreenCapture::captureNode(nullptr, Rect(0, 0, 4, 4)), nullptr);
}

TEST_F(SceneCaptureTest, BackgroundLoadsFinishWithTheNextFrame) {
    char path[] = "/tmp/pelmora-async-XXXXXX.png";
    // The 4 is the length of ".png", which mkstemps leaves in place while it rewrites the X's
    // inside the array. The descriptor is closed at once because the image is saved by path.
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(render_test::solidImage(4, 4, kRed)->saveToFile(path));
    int loaded = 0;
    // The callback counts into a local by reference. The loop steps until it has run or nothing is
    // pending, and its cap turns a load that never finishes into a failed check instead of a hang.
    TextureCache::getInstance()->addImageAsync(path, [&](Texture2D*) { ++loaded; });
    // The worker decodes meanwhile; the frame that follows uploads and calls back.
    for (int frame = 0; frame < 100000 && loaded == 0 && TextureCache::getInstance()->hasPendingAsyncLoads(); ++frame)
        director_->step(1.0f / 60.0f);
    EXPECT_EQ(loaded, 1);
    director_->step(1.0f / 60.0f);
    EXPECT_EQ(loaded, 1);
    std::remove(path);
}

}  // namespace

namespace {

TEST_F(SceneCaptureTest, FadeCoversTheOldSceneThenUncoversTheNewOne) {
    Scene* incoming = Scene::create();
    incoming->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 64, 32));
    director_->replaceScene(TransitionFade::create(1.0f, incoming));
    struct Step {
        const char* name;
        float seconds;  // to step before looking
        Color4B middle;
    };
    // The transition's clock starts with the frame that installs it.
    const Step steps[] = {
        {"a quarter in: old scene half covered", 0.25f, Color4B(128, 0, 0, 255)},
        {"three quarters in: new scene half covered", 0.5f, Color4B(0, 0, 128, 255)},
        {"done: the new scene alone", 0.5f, Color4B(0, 0, 255, 255)},
    };
    // A zero-length frame installs the transition, so the steps below look at 0.25, 0.75 and 1.25
    // seconds of a one-second fade.
    director_->step(0.0f);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        director_->step(s.seconds);
        Image* screen = Image::create();
        ASSERT_TRUE(render_test::sharedContext()->readScreen(screen));
        // Column 20 is design x 21, red in the old scene. At 0.25 seconds the first half of the
        // fade is half done, which leaves 255 / 2, about 128.
        EXPECT_TRUE(colorNear(screen->getPixel(20, 64), s.middle, 3));
    }
    director_->step(1.0f / 60.0f);
    EXPECT_EQ(director_->getRunningScene(), incoming);
}

}  // namespace
