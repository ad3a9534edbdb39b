// Frame-animated sprites, repeating sprites and tile layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixtures/GLPackTest.h"
#include "engine/actions/MoveActions.h"
#include "engine/nodes/Animate.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/nodes/YRLayerTile.h"
#include "framework/nodes/YRSpriteAni.h"
#include "framework/nodes/YRSpriteTile.h"
#include "support/LogCapture.h"

namespace {

constexpr float kStep = 0.01f;  // fine enough that a one-step start lag stays inside a frame

// Offers a star with three numbered 8 x 8 frames and its own 6 x 6 picture, so both name and size
// tell a frame from the resting picture. Time moves through stepTo, which counts from the last
// makeStar.
class SpriteVariants : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        writePicture("fx/star.png", 6, 6, eng::Color4B(255, 255, 255, 255));
        for (int i = 1; i <= 3; ++i) writePicture("fx/star0" + std::to_string(i) + ".png", 8, 8, eng::Color4B(255, 0, 0, 255));
    }
    // Takes an absolute time since makeStar, not a duration; a time already passed does nothing.
    // The half step absorbs rounding in the running sum: for 0.05 the loop stops after five steps,
    // even if the sum then lies slightly under 0.05.
    void stepTo(float seconds) {
        while (elapsed_ + kStep * 0.5f < seconds) {
            eng::Director::getInstance()->step(kStep);
            elapsed_ += kStep;
        }
    }
    // The picture's name inside the pack (the cache keys textures by full path).
    static std::string shown(eng::Sprite* sprite) { return nameOf(sprite->getTexture()); }
    // Cuts the resource root off the front of the texture's path, so the tests can compare short
    // pack names. A path outside the root comes back whole.
    static std::string nameOf(eng::Texture2D* texture) {
        const std::string root = eng::FileUtils::getInstance()->getResourceRoot();
        const std::string& path = texture->getPath();
        return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
    }

    // Builds the star, loads its frames and adds it to the scene without playing it. The last two
    // initAni arguments fit files numbered from 1 with two digits, such as star01. Callers must
    // check for null.
    YRSpriteAni* makeStar(bool restoreFrame, unsigned loops = 1) {
        YRSpriteAni* star = YRSpriteAni::create("fx/star.png");
        // Fatal assertions work only in functions returning void, so this one records the failure
        // and returns null for the caller's own ASSERT_NE to stop on.
        EXPECT_NE(star, nullptr);
        if (!star) return nullptr;
        EXPECT_TRUE(star->initAni("fx/star", 3, 0.1f, loops, restoreFrame, 1, 2));
        robot.scene()->addChild(star);
        elapsed_ = 0.0f;
        return star;
    }

    float elapsed_ = 0.0f;
};

TEST_F(SpriteVariants, NumberedFilesMakeTheFramesInOrderAndTheTiming) {
    YRSpriteAni* star = makeStar(false);
    ASSERT_NE(star, nullptr);
    eng::Animation* animation = star->getAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->getFrames().size(), 3u);
    // Three frames of 0.1 s each.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nameOf(animation->getFrames()[size_t(i)]->getTexture()), "fx/star0" + std::to_string(i + 1) + ".png");
}

TEST_F(SpriteVariants, FramesShowAtTheirTimesForEveryWayOfPlaying) {
    // Samples during play fall in the middle of a 0.1 s frame, so being off by one step cannot
    // change the answer. One pass takes 0.3 s: 0.35 is 0.05 into the second pass and shows star01,
    // and 1.35 is 0.15 into the fifth and shows star02.
    struct Sample { float at; const char* file; };
    struct Case {
        const char* name;
        bool forever, reverse, restoreFrame;
        unsigned loops;
        std::vector<Sample> samples;
    };
    const Case cases[] = {
        {"once forward keeps the last frame", false, false, false, 1,
         {{0.05f, "fx/star01.png"}, {0.15f, "fx/star02.png"}, {0.25f, "fx/star03.png"}, {0.5f, "fx/star03.png"}}},
        {"once reversed plays last to first", false, true, false, 1,
         {{0.05f, "fx/star03.png"}, {0.15f, "fx/star02.png"}, {0.25f, "fx/star01.png"}, {0.5f, "fx/star01.png"}}},
        {"two loops start over, then stop", false, false, false, 2,
         {{0.25f, "fx/star03.png"}, {0.35f, "fx/star01.png"}, {0.55f, "fx/star03.png"}, {0.9f, "fx/star03.png"}}},
        {"for ever wraps round", true, false, false, 1,
         {{0.25f, "fx/star03.png"}, {0.35f, "fx/star01.png"}, {1.35f, "fx/star02.png"}}},
        {"restoring frame shows the own picture at the end", false, false, true, 1,
         {{0.25f, "fx/star03.png"}, {0.5f, "fx/star.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRSpriteAni* star = makeStar(c.restoreFrame, c.loops);
        ASSERT_NE(star, nullptr);
        star->playAni(c.forever, false, c.reverse);
        for (const Sample& s : c.samples) {
            stepTo(s.at);
            EXPECT_EQ(shown(star), s.file) << "at " << s.at << " s";
        }
        // A finished run must have taken its action away, while an endless one is still there
        // under its tag.
        EXPECT_EQ(star->getActionByTag(YRSpriteAni::kAniActionTag) != nullptr, c.forever);
        star->removeFromParent();
    }
}

TEST_F(SpriteVariants, ASecondPlayReplacesTheFirstAndOtherActionsKeepRunning) {
    YRSpriteAni* star = makeStar(false);
    ASSERT_NE(star, nullptr);
    // An unrelated action of 1 s that outlasts the whole test, there to show that replacing or
    // stopping the animation leaves it alone.
    star->runAction(eng::MoveBy::create(1.0f, eng::Vec2(100, 0)));
    star->playAni(true, false, false);
    stepTo(0.15f);
    star->playAni(false, false, true);
    EXPECT_EQ(star->getNumberOfRunningActions(), 2u) << "the move and one animation";
    // The second play began at 0.15, so this is 0.05 s into the reversed run, in the middle of its
    // first frame, star03.
    stepTo(0.2f);
    EXPECT_EQ(shown(star), "fx/star03.png") << "the reversed run started over";
    // Stops the animation by its tag; the move is the one action left.
    star->stopAni(false);
    EXPECT_EQ(star->getActionByTag(YRSpriteAni::kAniActionTag), nullptr);
    EXPECT_EQ(star->getNumberOfRunningActions(), 1u);
}

TEST_F(SpriteVariants, StoppingWithRestoreShowsTheOwnPictureAndKeepsTheLooks) {
    YRSpriteAni* star = makeStar(false);
    ASSERT_NE(star, nullptr);
    // Anchor and colour are set to unusual values first, so a restore that reset them to defaults
    // would show.
    star->setAnchorPoint(eng::Vec2(0, 1));
    star->setColor(eng::Color3B(10, 20, 30));
    star->playAni(true, false, false);
    stepTo(0.15f);
    ASSERT_EQ(shown(star), "fx/star02.png");
    star->stopAni(true);
    EXPECT_EQ(shown(star), "fx/star.png");
    // The frames are 8 x 8, so the size proves that the sprite's geometry went back along with its
    // texture.
    EXPECT_EQ(star->getContentSize(), eng::Size(6, 6));
    EXPECT_EQ(star->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(star->getColor(), eng::Color3B(10, 20, 30));
}

TEST_F(SpriteVariants, MissingFramesAreLeftOutAndNoFramesMeansNoAnimation) {
    YRSpriteAni* star = YRSpriteAni::create("fx/star.png");
    ASSERT_NE(star, nullptr);
    // Collects the log from here on, so the test can check that the missing files and the refused
    // play were reported.
    testing_support::LogCapture log;
    EXPECT_TRUE(star->initAni("fx/star", 5, 0.1f, 1, false, 1, 2)) << "04 and 05 are missing";
    EXPECT_EQ(star->getAnimation()->getFrames().size(), 3u);
    EXPECT_FALSE(star->initAni("fx/moon", 3, 0.1f, 1, false, 1, 2));
    // The failed call also drops the three-frame animation from the successful one before it, so a
    // later play cannot show stale frames.
    EXPECT_EQ(star->getAnimation(), nullptr);
    star->playAni(false, false, false);  // logs, does nothing
    EXPECT_EQ(star->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(YRSpriteAni::create("fx/none.png"), nullptr);
}

TEST_F(SpriteVariants, ATileLayerCoversItsGridInOneBatch) {
    writePicture("tiles/sand.png", 50, 40, eng::Color4B(240, 210, 150, 255));
    // For the first row, a 50 x 40 picture at scale 2 gives tiles of 100 x 80. Four columns and
    // three rows make 12 sprites and a 400 x 240 grid, and the last tile sits at (3 * 100, 2 * 80)
    // = (300, 160).
    struct Case { int columns, rows; float scale; size_t sprites; eng::Vec2 last; eng::Size grid; };
    const Case cases[] = {
        {4, 3, 2.0f, 12, {300, 160}, {400, 240}},
        {1, 1, 1.0f, 1, {0, 0}, {50, 40}},
        {5, 1, 0.5f, 5, {100, 0}, {125, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        YRLayerTile* layer = YRLayerTile::create("tiles/sand.png", c.scale, c.columns, c.rows);
        ASSERT_NE(layer, nullptr);
        // The layer's one child is the batch, and the tiles are children of that batch.
        ASSERT_EQ(layer->getChildrenCount(), 1u);
        eng::SpriteBatchNode* batch = layer->getBatchNode();
        ASSERT_EQ(batch->getChildrenCount(), c.sprites);
        EXPECT_EQ(batch->getChildren().back()->getPosition(), c.last);
        EXPECT_FLOAT_EQ(layer->getTileWidth(), c.grid.width);
        EXPECT_FLOAT_EQ(layer->getTileHeight(), c.grid.height);
        EXPECT_EQ(layer->getContentRectInNode(), eng::Rect(0, 0, c.grid.width, c.grid.height));
        EXPECT_EQ(layer->getTileSpriteFileName(), "tiles/sand.png");
    }
    // A missing picture gives null rather than an empty layer.
    EXPECT_EQ(YRLayerTile::create("tiles/none.png", 1.0f, 2, 2), nullptr);
}

TEST_F(SpriteVariants, ATileLayerIsTouchedAnywhereOnItsGrid) {
    writePicture("tiles/sand.png", 50, 40, eng::Color4B(240, 210, 150, 255));
    YRLayerTile* layer = YRLayerTile::create("tiles/sand.png", 2.0f, 4, 3);
    ASSERT_NE(layer, nullptr);
    layer->setPosition(100, 50);
    int clicks = 0;
    layer->setOnClick([&](eng::Node*, YRTouchEvent*) { ++clicks; });
    robot.scene()->addChild(layer);
    robot.frame();
    // The 400 x 240 grid moved by (100, 50) ends at x 500 and y 290. The first tap lies 5 points
    // inside both ends, the second 5 points past the right one.
    EXPECT_EQ(layer->getContentRectInWorld(), eng::Rect(100, 50, 400, 240));
    robot.tap({495, 285});  // the far corner tile
    robot.tap({505, 100});  // just right of the grid
    EXPECT_EQ(clicks, 1);
}

// An 8 x 8 picture of four coloured quarters, so a repeat shows where each copy starts.
eng::Color4B quarter(int x, int y) {
    // Takes y from the top, as image rows run, and wraps both coordinates every 8 pixels. For (13,
    // 2), 13 % 8 = 5 is in the right half and 2 in the top half, which gives blue.
    const bool right = x % 8 >= 4, bottom = y % 8 >= 4;
    if (!right && !bottom) return {255, 0, 0, 255};
    if (right && !bottom) return {0, 0, 255, 255};
    if (!right) return {0, 255, 0, 255};
    return {255, 255, 0, 255};
}

TEST_F(SpriteVariants, ARepeatingSpriteShowsWholeCopiesWithoutSeams) {
    {
        // The image is needed just long enough to write the file, so its own pool lets go of it at
        // the end of the block.
        eng::AutoreleasePool::Scope pool;
        eng::Image* image = eng::Image::create(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) image->setPixel(x, y, quarter(x, y));
        // The folder has to exist before saveToFile can write into it.
        makeFolderFor("tiles/quarters.png");
        ASSERT_TRUE(image->saveToFile(eng::FileUtils::getInstance()->getResourceRoot() + "tiles/quarters.png", true));
        // Drops remembered file lookups, so the file just written is found.
        eng::FileUtils::getInstance()->purgeCachedEntries();
    }
    constexpr int kTarget = 32, kCopies = 3;
    // The rectangle is three times the picture's side each way; asking for more than the texture
    // holds is what makes it repeat.
    YRSpriteTile* tile = YRSpriteTile::create("tiles/quarters.png", eng::Rect(0, 0, 8 * kCopies, 8 * kCopies));
    ASSERT_NE(tile, nullptr);
    eng::RefPtr<eng::Node> held(tile);
    EXPECT_EQ(tile->getContentSize(), eng::Size(24, 24));
    tile->setAnchorPoint({0, 0});
    eng::RefPtr<eng::Image> pixels = drawIntoTarget(tile, kTarget);
    ASSERT_TRUE(pixels);
    // The sprite sits at the target's bottom-left: its top row is target row 8.
    int wrong = 0;
    // Compares all 576 pixels but counts the misses, so a broken repeat gives one failure with a
    // number instead of hundreds.
    for (int y = 0; y < 8 * kCopies; ++y)
        for (int x = 0; x < 8 * kCopies; ++x)
            if (!render_test::colorNear(pixels->getPixel(x, kTarget - 8 * kCopies + y), quarter(x, y), 2)) ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels off the repeated pattern (seams or clamping)";
    // Column 25 on the bottom row is just right of the 24 pixels drawn. The tolerance is 0 because
    // an untouched pixel must be exactly transparent.
    EXPECT_TRUE(render_test::colorNear(pixels->getPixel(25, kTarget - 1), eng::Color4B(0, 0, 0, 0), 0))
        << "nothing drawn past the rectangle";
    EXPECT_EQ(YRSpriteTile::create("tiles/none.png", eng::Rect(0, 0, 8, 8)), nullptr);
}

}  // namespace
