// The gray look, read back as pixels, on every framework sprite kind.
#include <gtest/gtest.h>

#include <functional>

#include "../fixtures/GLPackTest.h"
#include "engine/render/Image.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/nodes/YRSpriteImageView.h"

namespace {

const eng::Color4B kRed(255, 0, 0, 255);
const eng::Color4B kRedAsGray(76, 76, 76, 255);  // 0.299 * 255
// Twice the picture's side, so the 8 x 8 picture fills the bottom-left quarter.
constexpr int kTarget = 16;

class GrayLook : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        writePicture("img/red.png", 8, 8, kRed);
        // Same colour as red.png, so a swap to the pressed picture leaves the expected gray and
        // red unchanged.
        writePicture("img/red_s.png", 8, 8, kRed);
    }
    // Inside the 8 x 8 picture drawn at the target's bottom-left corner.
    eng::Color4B centre(eng::Node* node) {
        // The picture fills image rows 8 to 15, counted from the top. Row 16 - 5 = 11 and column 4
        // therefore lie well inside it, away from its edges.
        eng::RefPtr<eng::Image> pixels = drawIntoTarget(node, kTarget);
        return pixels ? pixels->getPixel(4, kTarget - 5) : eng::Color4B();
    }
};

TEST_F(GrayLook, EverySpriteKindDrawsGrayAndBackInColour) {
    auto swapToPressed = [](eng::Node* node) {
        // The pressed picture rebuilds the inner sprite; the look must survive it.
        YRBase::convertToYRBase(node)->loadSpriteTextureAddSuffix("_s", "", false);
    };
    struct Case {
        const char* name;
        std::function<eng::Node*()> make;
        // Left empty for the cases that do nothing while gray; an empty std::function tests as
        // false.
        std::function<void(eng::Node*)> whileGray;
    };
    const Case cases[] = {
        {"sprite", [] { return YRSprite::create("img/red.png", true); }, {}},
        {"image view", [] { return YRSpriteImageView::create("img/red.png", true); }, {}},
        {"button", [] { return YRButton::create("img/red.png"); }, {}},
        {"image view after a picture swap", [] { return YRSpriteImageView::create("img/red.png", true); },
         swapToPressed},
        {"button after a picture swap", [] { return YRButton::create("img/red.png"); }, swapToPressed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Node* node = c.make();
        ASSERT_NE(node, nullptr);
        // The node never joins a scene, so this reference keeps it alive across both draws.
        eng::RefPtr<eng::Node> held(node);
        // Centred on the corner, the picture would cover just 4 pixels each way and the sampled
        // one would miss it.
        node->setAnchorPoint({0, 0});
        YRBase* base = YRBase::convertToYRBase(node);
        ASSERT_NE(base, nullptr);
        base->setGrayEnabled(true, false);
        if (c.whileGray) c.whileGray(node);
        EXPECT_TRUE(render_test::colorNear(centre(node), kRedAsGray, 2));
        // Switching back must restore full colour on the same node, also when its picture was
        // swapped while gray.
        base->setGrayEnabled(false, false);
        EXPECT_TRUE(render_test::colorNear(centre(node), kRed, 2));
    }
}

TEST_F(GrayLook, ImageViewKeepsItsBlendAcrossAPictureSwap) {
    YRSpriteImageView* view = YRSpriteImageView::create("img/red.png", true);
    ASSERT_NE(view, nullptr);
    const eng::BlendFunc additive{GL_ONE, GL_ONE};
    view->setBlendFunc(additive);
    view->loadSpriteTextureAddSuffix("_s", "", false);
    // Fatal on purpose: if the swap had not happened, the untouched blend would make the two
    // checks below pass for nothing.
    ASSERT_EQ(view->getSpriteFileName(), "img/red_s.png");
    EXPECT_EQ(view->getScale9Sprite()->getBlendFunc().src, additive.src);
    EXPECT_EQ(view->getScale9Sprite()->getBlendFunc().dst, additive.dst);
}

}  // namespace
