/*
 * Runs sprites, buttons, image views and layers through scripted touches and clock steps, then
 * checks what a player would notice: picture, size, scale, hit area, clicks and drawn pixels. The
 * fixture writes small one-colour pictures into the pack, and each test builds its own nodes from
 * them. Touch tests add the node to the robot's scene and press at its position, while the clip
 * test draws an unattached layer into an off-screen image. The texture cache is shared by the
 * whole process, so tests that need a real load empty it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "../fixtures/GLPackTest.h"
#include "../fixtures/TouchNode.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/nodes/YRSpriteImageView.h"
#include "support/Robot.h"

using testing_support::Robot;

namespace {

const eng::Color4B kRed(255, 0, 0, 255);
const eng::Color4B kBlue(0, 0, 255, 255);
const eng::Color4B kGreen(0, 255, 0, 255);

// Gives each test the same five pictures. btn and btn_s form a suffix pair, a and b are unrelated
// names, and small is 50 x 50 so that stretching gives round factors.
class FrameworkNodes : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so control still comes back
        // here. Without this check the pictures would be written for a test that is not going to
        // run.
        if (IsSkipped()) return;
        writePicture("img/btn.png", 40, 40, kRed);
        writePicture("img/btn_s.png", 40, 40, kBlue);
        writePicture("img/a.png", 40, 40, kRed);
        writePicture("img/b.png", 40, 40, kGreen);
        writePicture("img/small.png", 50, 50, kGreen);
    }
};

TEST_F(FrameworkNodes, PressedImageBySuffixOrByName) {
    enum class Mode { Suffix, Names, PressedNameOnly };
    struct Case { const char* name; Mode mode; const char* pressed; const char* released; };
    const Case cases[] = {
        {"suffix", Mode::Suffix, "img/btn_s.png", "img/btn.png"},
        {"file names", Mode::Names, "img/b.png", "img/a.png"},
        {"pressed name without a normal name", Mode::PressedNameOnly, "img/b.png", "img/a.png"},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure inside the loop, where the line number alone would not
        // tell which row broke.
        SCOPED_TRACE(c.name);
        YRSprite* sprite = YRSprite::create(c.mode == Mode::Suffix ? "img/btn.png" : "img/a.png", true);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(300, 300);
        sprite->setOnClick([](eng::Node*, YRTouchEvent*) {});
        if (c.mode == Mode::Suffix) {
            sprite->setSelectedSpriteSuffix("_s", "", false);
        } else {
            sprite->setSelectedFileName("img/b.png");
            // In the last case no normal name is set. Release must then bring back img/a.png, the
            // picture the sprite was created with.
            if (c.mode == Mode::Names) sprite->setNormalFileName("img/a.png");
        }
        robot.scene()->addChild(sprite);
        robot.press({300, 300});
        EXPECT_EQ(sprite->getSpriteFileName(), c.pressed);
        robot.release({300, 300});
        EXPECT_EQ(sprite->getSpriteFileName(), c.released);
        // The name could be right while the old texture still shows, so the texture is compared
        // too. addImage hands back the cached texture for a path, which makes comparing pointers
        // enough.
        EXPECT_EQ(sprite->getTexture(), eng::TextureCache::getInstance()->addImage(c.released));
        // The next case puts its sprite at the same point, so this one has to be gone or it could
        // take the touch.
        sprite->removeFromParent();
    }
}

TEST_F(FrameworkNodes, ABackgroundLoadOvertakenByAnotherPictureIsDropped) {
    struct Case { const char* name; std::function<void(YRSprite*)> meanwhile; const char* shown; };
    const Case cases[] = {
        {"unloaded", [](YRSprite* s) { s->unloadSpriteTexture(); }, YRSprite::kPlaceholderFile},
        {"given another picture", [](YRSprite* s) { s->loadSpriteTexture("img/b.png", false, true); }, "img/b.png"},
        {"nothing happened", [](YRSprite*) {}, "img/a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case already brings img/a.png into the cache. Emptying it makes each later
        // case start a real load, which something can overtake.
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::RefPtr<YRSprite> sprite(YRSprite::spriteWithoutLoad("img/a.png"));
        ASSERT_TRUE(sprite);
        // Counted after the RefPtr has taken hold, so the number is the resting state that the
        // sprite must return to once the load is over.
        const int references = sprite->referenceCount();
        sprite->loadSpriteTexture(true);
        c.meanwhile(sprite.get());
        // Nothing may be judged before the pending load has reported back, because the late
        // arrival is what could wrongly replace the newer picture.
        eng::TextureCache::getInstance()->waitForAsyncLoads();
        EXPECT_EQ(sprite->getTexture(), eng::TextureCache::getInstance()->addImage(c.shown));
        EXPECT_EQ(sprite->referenceCount(), references) << "the load's own reference is dropped either way";
    }
}

TEST_F(FrameworkNodes, AReloadWithoutPremultipliedAlphaKeepsStraightAlpha) {
    // Alpha 128 makes straight and premultiplied pixels differ: red stays 255 in the first and
    // becomes about 128 in the second.
    writePicture("img/straight.png", 8, 8, eng::Color4B(255, 0, 0, 128));
    struct Case { const char* name; std::function<eng::Texture2D*()> reload; };
    const Case cases[] = {
        {"sprite",
         [] {
             YRSprite* sprite = YRSprite::create("img/a.png", true);
             sprite->loadSpriteTexture("img/straight.png", false, false);
             return sprite->getTexture();
         }},
        {"image view",
         [] {
             YRSpriteImageView* view = YRSpriteImageView::create("img/a.png", true);
             view->loadSpriteTexture("img/straight.png", false, false);
             return view->getScale9Sprite()->getTexture();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases load the same file. With a filled cache the second would be handed the first
        // one's texture and prove nothing about its own load.
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::Texture2D* texture = c.reload();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture, eng::TextureCache::getInstance()->addImage("img/straight.png"));
        EXPECT_FALSE(texture->hasPremultipliedAlpha());
    }
}

TEST_F(FrameworkNodes, LazySpriteShowsThePlaceholderUntilLoaded) {
    YRSprite* sprite = YRSprite::spriteWithoutLoad("img/btn.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isSpriteLoaded());
    // The placeholder is a 2 x 2 picture, and an unloaded sprite takes its size from it rather
    // than from the 40 x 40 file it is waiting for.
    EXPECT_EQ(sprite->getContentSize(), eng::Size(2, 2));
    sprite->loadSpriteTexture(false);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), eng::Size(40, 40));
    sprite->unloadSpriteTexture();
    EXPECT_FALSE(sprite->isSpriteLoaded());
}

TEST_F(FrameworkNodes, ImageViewKeepsItsSizeAndStretchesTheImage) {
    // A plain image view scales its inner sprite: 200 / 50 = 4 across and 100 / 50 = 2 up. A
    // nine-slice one stretches its middle instead, so the inner sprite's own scale stays 1.
    struct Case { const char* name; bool scale9; eng::Vec2 innerScale; };
    const Case cases[] = {{"scaled", false, {4, 2}}, {"nine-slice", true, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRSpriteImageView* view = YRSpriteImageView::create();
        // Has to be set before the load, or the view would take the 50 x 50 size of the new
        // picture.
        view->keepContentSize(true);
        view->setScale9Enabled(c.scale9);
        view->setContentSize(eng::Size(200, 100));
        view->loadSpriteTexture("img/small.png", false, true);
        EXPECT_EQ(view->getContentSize(), eng::Size(200, 100));
        EXPECT_FLOAT_EQ(view->getScale9Sprite()->getScaleX(), c.innerScale.x);
        EXPECT_FLOAT_EQ(view->getScale9Sprite()->getScaleY(), c.innerScale.y);
    }
}

TEST_F(FrameworkNodes, BounceButtonDropsAClickWhileStillBouncing) {
    YRButton* button = YRButton::create("img/btn.png");
    ASSERT_NE(button, nullptr);
    button->setClickAniType(YRButton::ClickAniType::Bounce);
    button->setPosition(300, 300);
    int clicks = 0;
    button->setOnClick([&](eng::Node*, YRTouchEvent*) { ++clicks; });
    robot.scene()->addChild(button);
    robot.frame();
    robot.tap({300, 300});
    // The second tap comes 0.3 s after the first, with the bounce still running, and is dropped. A
    // further 0.4 s lets the bounce finish, so the third tap counts again.
    robot.advance(0.3f);
    robot.tap({300, 300});
    EXPECT_EQ(clicks, 1);
    robot.advance(0.4f);
    robot.tap({300, 300});
    EXPECT_EQ(clicks, 2);
}

TEST_F(FrameworkNodes, SquashButtonFollowsTheFingerAndNeverMoves) {
    YRButton* button = YRButton::create("img/btn.png");
    ASSERT_NE(button, nullptr);
    button->setClickAniType(YRButton::ClickAniType::Squash);
    button->setPosition(300, 300);
    int clicks = 0;
    button->setOnClick([&](eng::Node*, YRTouchEvent*) { ++clicks; });
    robot.scene()->addChild(button);
    robot.frame();
    robot.press({300, 300});
    robot.advance(0.2f);
    EXPECT_NEAR(button->getScaleX(), 1.1f, 1e-3);
    EXPECT_NEAR(button->getScaleY(), 0.8f, 1e-3);
    // The button is 40 points wide, so a finger 100 points to the right has left it. The squash
    // must ease back to normal scale while the finger is still down, and the later release gives
    // no click.
    robot.move({400, 300});
    robot.advance(0.7f);
    EXPECT_NEAR(button->getScaleX(), 1.0f, 1e-3);
    EXPECT_EQ(button->getPosition(), eng::Vec2(300, 300));
    robot.release({400, 300});
    EXPECT_EQ(clicks, 0);
}

TEST_F(FrameworkNodes, LayerHitAreaIsItsChildrenOrItself) {
    YRLayer* layer = YRLayer::create();
    layer->setContentSize(eng::Size(100, 100));
    EXPECT_EQ(layer->getContentRectInNode(), eng::Rect(0, 0, 100, 100)) << "no children: its own rectangle";
    layer->addChild(TouchNode::create(eng::Size(20, 20), {10, 10}));
    layer->addChild(TouchNode::create(eng::Size(20, 20), {300, 200}));
    layer->addChild(eng::Node::create());  // plain nodes do not count
    // The children are centred on their positions. The first covers 0..20 on both axes, the second
    // 290..310 by 190..210, and the box around both is 310 x 210.
    EXPECT_EQ(layer->getContentRectInNode(), eng::Rect(0, 0, 310, 210));
}

TEST_F(FrameworkNodes, NestedClipsDrawOnlyTheirIntersection) {
    // The outer clip is 0..64 on both axes. An inner clip of 40..100 leaves 40..64 to draw in,
    // while one of 100..120 leaves nothing, not even at (110, 110) inside the inner clip itself.
    struct Case { const char* name; eng::Rect inner; bool innerMiddleDrawn; bool outsideDrawn; };
    const Case cases[] = {
        {"overlapping", {40, 40, 60, 60}, true, false},
        {"disjoint", {100, 100, 20, 20}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<YRLayer> outer(YRLayer::create());
        outer->setClipArea(eng::Rect(0, 0, 64, 64), false);
        YRLayer* inner = YRLayer::create();
        inner->setClipArea(c.inner, false);
        outer->addChild(inner);
        eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage("img/btn.png");
        eng::Sprite* fill = eng::Sprite::createWithTexture(texture);
        fill->setAnchorPoint({0, 0});
        // Stretches the 40-point picture over all 128 pixels of the target, so an empty pixel can
        // come from clipping alone.
        fill->setScale(128.0f / 40.0f);
        inner->addChild(fill);
        eng::RefPtr<eng::Image> pixels = drawIntoTarget(outer.get(), 128);
        ASSERT_TRUE(pixels);
        // (50, 50) is inside both clips when they overlap; (20, 20) only in the outer one.
        EXPECT_EQ(pixels->getPixel(50, 127 - 50).a > 0, c.innerMiddleDrawn);
        // Node y runs upwards and image rows run downwards, hence 127 - y for the row.
        EXPECT_EQ(pixels->getPixel(20, 127 - 20).a > 0, false);
        EXPECT_EQ(pixels->getPixel(110, 127 - 110).a > 0, c.outsideDrawn);
    }
}

}  // namespace
