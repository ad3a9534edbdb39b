// Reading render targets back, replacing their pixels, drawing into them at once.
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace eng;
using render_test::colorNear;

namespace {

// Draws into RenderTargets and checks what comes back, both through their images and through GL
// itself. Node positions count y upwards while upright images count rows from the top, so a layer
// at the bottom left shows up in the last rows of an image. The nodes belong to no scene: the
// tests visit them by hand between begin and end. An immediate target has its pixels after end(),
// while a queued one waits for the renderer to run.
class RenderTargetTest : public render_test::GLTest {};

// A 16x16 target whose top half is red and bottom half blue.
RefPtr<RenderTarget> twoToneTarget() {
    RefPtr<RenderTarget> target(RenderTarget::create(16, 16));
    LayerColor* top = LayerColor::create(Color4B(255, 0, 0, 255), 16, 8);
    // y points up, so starting at 8 places this layer over the upper half.
    top->setPosition(0, 8);
    LayerColor* bottom = LayerColor::create(Color4B(0, 0, 255, 255), 16, 8);
    // Set before drawing begins, so the pixels are there when end() returns and callers need not
    // run the renderer.
    target->setImmediate(true);
    target->beginWithClear(0, 0, 0, 0);
    top->visit(*Renderer::getInstance(), Mat4::identity(), kVisitTransformDirty);
    bottom->visit(*Renderer::getInstance(), Mat4::identity(), kVisitTransformDirty);
    target->end();
    return target;
}

TEST_F(RenderTargetTest, ImagesComeBackUprightOrAsStored) {
    RefPtr<RenderTarget> target = twoToneTarget();
    struct Case {
        const char* name;
        bool flipped;
        Color4B firstRow;
    };
    const Case cases[] = {{"flipped: row 0 is the top", true, Color4B(255, 0, 0, 255)},
                          {"as stored: row 0 is the bottom", false, Color4B(0, 0, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the new image, hence the release at the end of each round.
        Image* image = target->newImage(c.flipped);
        EXPECT_EQ(image->getWidth(), 16);
        EXPECT_TRUE(colorNear(image->getPixel(3, 0), c.firstRow, 0));
        image->release();
    }
}

TEST_F(RenderTargetTest, ReadsIntoAnExistingImageOfTheSameSizeOnly) {
    RefPtr<RenderTarget> target = twoToneTarget();
    Image* same = render_test::solidImage(16, 16, Color4B(9, 9, 9, 9));  // poisoned
    EXPECT_TRUE(target->readImage(same));
    // Red in row 0 and blue in row 15 mean that readImage delivers the picture upright, and that
    // no poisoned value was left in these pixels.
    EXPECT_TRUE(colorNear(same->getPixel(0, 0), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(same->getPixel(0, 15), Color4B(0, 0, 255, 255), 0));
    // Only the width differs, so matching heights alone must not be enough.
    Image* wrong = Image::create(8, 16);
    EXPECT_FALSE(target->readImage(wrong));
    EXPECT_FALSE(target->readImage(nullptr));
}

TEST_F(RenderTargetTest, ReplacedPixelsAreWhatReadsAndDrawingSeeNext) {
    RefPtr<RenderTarget> target = twoToneTarget();
    Image* green = render_test::solidImage(16, 16, Color4B(0, 255, 0, 255));
    // A single odd corner reveals a picture stored upside down, which plain green would hide.
    green->setPixel(0, 0, Color4B(255, 255, 255, 255));  // top-left marker
    ASSERT_TRUE(target->replaceTexture(green));
    Image* back = Image::create(16, 16);
    ASSERT_TRUE(target->readImage(back));
    EXPECT_TRUE(colorNear(back->getPixel(0, 0), Color4B::White, 0));
    EXPECT_TRUE(colorNear(back->getPixel(8, 8), Color4B(0, 255, 0, 255), 0));
    // The sprite has to show the same texture the target now uses, not the one from before the
    // replacement.
    EXPECT_EQ(target->getSprite()->getTexture(), target->getTexture());

    // The framebuffer now draws into the new texture.
    target->setImmediate(true);
    // begin() without a clear keeps the replaced pixels, so the white corner must still be there
    // after the blue layer is drawn.
    target->begin();
    LayerColor* corner = LayerColor::create(Color4B(0, 0, 255, 255), 4, 4);  // bottom-left
    corner->visit(*Renderer::getInstance(), Mat4::identity(), kVisitTransformDirty);
    target->end();
    ASSERT_TRUE(target->readImage(back));
    // The 4x4 layer at the bottom left fills rows 12 to 15 of the image, so (1, 14) is inside it.
    EXPECT_TRUE(colorNear(back->getPixel(1, 14), Color4B(0, 0, 255, 255), 0));
    EXPECT_TRUE(colorNear(back->getPixel(0, 0), Color4B::White, 0));
    EXPECT_FALSE(target->replaceTexture(Image::create(4, 4)));
}

TEST_F(RenderTargetTest, QueuedTargetDrawsAtRenderImmediateOneAtEnd) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "queued");
        RefPtr<RenderTarget> target(RenderTarget::create(8, 8));
        target->setImmediate(immediate);
        target->beginWithClear(1, 1, 1, 1);
        target->end();
        // Peek with GL directly, without the flush newImage does.
        GLint previous = 0;
        // The current framebuffer is remembered and bound again after the read, since the
        // renderer's later work must not land in the wrong one.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, target->getFramebuffer());
        uint8_t pixel[4] = {0, 0, 0, 0};
        glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        // Red of the white clear: the queued target has not carried it out yet and still reads 0,
        // the immediate one reads 255.
        EXPECT_EQ(pixel[0], immediate ? 255 : 0);
        // Runs what is queued; from here on both kinds of target must hold the same white picture.
        Renderer::getInstance()->render();
        Image* image = target->newImage();
        EXPECT_TRUE(colorNear(image->getPixel(2, 2), Color4B::White, 0));
        image->release();
    }
}

TEST_F(RenderTargetTest, TargetInsideTargetRestoresTheOuterOne) {
    RefPtr<RenderTarget> outer(RenderTarget::create(16, 16));
    RefPtr<RenderTarget> inner(RenderTarget::create(8, 8));
    outer->beginWithClear(0, 0, 1, 1);
    inner->beginWithClear(1, 0, 0, 1);
    // Ends while the outer target is still open, so what is drawn next must go to the outer one
    // again, with its 16x16 area and not the inner 8x8.
    inner->end();
    LayerColor* after = LayerColor::create(Color4B(0, 255, 0, 255), 4, 4);  // outer, bottom-left
    after->visit(*Renderer::getInstance(), Mat4::identity(), kVisitTransformDirty);
    outer->end();
    Renderer::getInstance()->render();
    Image* o = outer->newImage();
    Image* i = inner->newImage();
    // Green at the outer bottom left and blue elsewhere show that the later layer landed there;
    // the red inner picture shows that it was not touched.
    EXPECT_TRUE(colorNear(o->getPixel(1, 14), Color4B(0, 255, 0, 255), 0));
    EXPECT_TRUE(colorNear(o->getPixel(10, 2), Color4B(0, 0, 255, 255), 0));
    EXPECT_TRUE(colorNear(i->getPixel(1, 1), Color4B(255, 0, 0, 255), 0));
    o->release();
    i->release();
}

}  // namespace

namespace {

// What pens rely on: a sprite drawn into a target with the eraser blend removes
// the picture where the brush is opaque and leaves it elsewhere.
TEST_F(RenderTargetTest, EraserBlendCutsAHoleIntoThePicture) {
    RefPtr<RenderTarget> target(RenderTarget::create(16, 16));
    target->setImmediate(true);
    target->beginWithClear(0, 0, 1, 1);
    Sprite* brush = Sprite::createWithTexture(
        Texture2D::createWithImage(render_test::solidImage(4, 4, Color4B::White)));
    // The result is source * 0 + target * (1 - source alpha). Under the opaque brush that is 0 in
    // all channels, alpha included; where the brush is not drawn the blue stays.
    brush->setBlendFunc(BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    // The 4x4 brush is centred here and covers 6 to 9 on both axes, so (8, 8) lies in the hole and
    // (1, 1) well outside it.
    brush->setPosition(8, 8);
    brush->visit(*Renderer::getInstance(), Mat4::identity(), kVisitTransformDirty);
    target->end();
    Image* image = target->newImage();
    EXPECT_EQ(image->getPixel(8, 8), Color4B::Transparent);
    EXPECT_TRUE(colorNear(image->getPixel(1, 1), Color4B(0, 0, 255, 255), 0));
    image->release();
}

}  // namespace
