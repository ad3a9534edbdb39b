/*
 * Checks two snapshot views that show a picture in a frame: one given its buttons by calls and one
 * built from a JSON layout. The tests hand them plain textures or a picture path, then measure
 * bounding boxes and scales, or step the clock through the opening flash and watch when the
 * controls start to answer. Clicks, null events and touches that reach a sprite behind the layer
 * are recorded in the fixture. The back key's debounce and switch are process-wide, and the view
 * outlives a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../fixtures/GLPackTest.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/widgets/QVSnapshotLayer.h"
#include "framework/widgets/QVSnapshotLayerJson.h"
#include "framework/widgets/QVToolbar.h"

namespace {

// A frame picture of 1000 x 768 and buttons of known sizes; a click-able
// sprite covers the whole scene beneath the layer.
class SnapshotLayerTest : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        writePicture("snapshotBg.png", 1000, 768, eng::Color4B(250, 240, 220, 255));
        writePicture("snapshotEffect.png", 4, 4, eng::Color4B(255, 255, 255, 255));
        writePicture("button/close.png", 80, 80, eng::Color4B(200, 60, 60, 255));
        writePicture("button/share.png", 100, 100, eng::Color4B(60, 60, 200, 255));
        writePicture("beneath.png", 1363, 768, eng::Color4B(60, 200, 60, 255));
        QVToolbar::s_keyBackClickedTime = QVToolbar::s_keyMenuClickedTime = 0;
        QVToolbar::setBackKeyEnabled(true);
    }
    void TearDown() override {
        // The frame-shape test changes the view's sizes, so the standard landscape size is put
        // back before the base class tears down.
        eng::View* view = eng::Director::getInstance()->getView();
        view->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NoBorder);
        view->setFrameSize(1363, 768);
        GLPackTest::TearDown();
    }

    eng::Texture2D* texture(int w, int h) {
        // Four bytes per pixel, all set to 200. The cast comes first so the product is worked out
        // in size_t, not int; 400 x 200 gives 320000 bytes.
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 200);
        eng::Texture2D* made = eng::Texture2D::create();
        made->initWithData(pixels.data(), w, h, true);
        // The fixture keeps a reference, so a texture stays alive for the whole test even when a
        // layer has dropped it.
        textures.emplace_back(made);
        return made;
    }
    QVSnapshotLayer* makeLayer(int actionButtons) {
        QVSnapshotLayer* layer = QVSnapshotLayer::create([this](eng::Node* button, YRTouchEvent* event) {
            // A missing button is recorded as 0, which no button here uses as a tag. The check on
            // the event tells a report made by the back key from one made by a tap.
            clicks.push_back(button ? button->getTag() : 0);
            lastEventWasNull = event == nullptr;
        });
        // The close button has its own place and is not in getButtons(), so index 0 there is the
        // first action button, tag 101.
        layer->addButton("button/close.png", 3104, 1.0f, 0, 0, nullptr, nullptr, 0);
        for (int i = 0; i < actionButtons; ++i)
            layer->addButton("button/share.png", 101 + i, 0.8f, 0, 0, "_", "selected", 0);
        robot.scene()->addChild(layer, 9000);
        return layer;
    }
    void addSceneBeneath() {
        YRSprite* beneath = YRSprite::create("beneath.png", true);
        // With the anchor at its corner the sprite grows from the origin, so its 1363 x 768 pixels
        // match the screen; a centred anchor would leave three quarters of it outside.
        beneath->setAnchorPoint(eng::Vec2(0, 0));
        beneath->setOnClick([this](eng::Node*, YRTouchEvent*) { ++beneathClicks; });
        robot.scene()->addChild(beneath);
    }
    static eng::Vec2 middleOf(eng::Node* node) {
        // The bounding box is in the parent's space, and the layer may be scaled, so the middle
        // has to go through the parent to give a point the robot can tap. The node must have a
        // parent.
        const eng::Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMidY()));
    }
    static void backKey() {
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
    }

    std::vector<eng::RefPtr<eng::Texture2D>> textures;
    std::vector<int> clicks;
    // Starts as false, so the back key test can only see true if the callback really ran with a
    // null event.
    bool lastEventWasNull = false;
    int beneathClicks = 0;
};

// The frame takes the picture's shape and fills the screen's short way; the
// picture hangs in it; a frame too large for the screen shrinks the layer.
TEST_F(SnapshotLayerTest, FrameAndPictureFollowTheScreenAndThePicture) {
    struct Case {
        const char* name;
        float designW, designH, frameW, frameH;  // design resolution and device frame
        int tw, th;                              // picture pixels
    };
    const Case cases[] = {
        {"landscape, 2:1 picture", 1363, 768, 1363, 768, 400, 200},
        {"landscape, picture of the screen", 1363, 768, 1363, 768, 1363, 768},
        {"landscape 4:3 device, wide picture", 1363, 768, 1024, 768, 1363, 768},
        {"landscape 16:10 device, square picture", 1363, 768, 1280, 800, 300, 300},
        {"portrait, tall picture", 768, 1363, 768, 1363, 768, 1363},
        {"portrait, square picture", 768, 1363, 768, 1363, 500, 500},
        {"portrait 3:4 device, wide picture", 768, 1363, 900, 1200, 1363, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::View* view = eng::Director::getInstance()->getView();
        view->setFrameSize(c.frameW, c.frameH);
        view->setDesignResolutionSize(c.designW, c.designH, eng::ResolutionPolicy::NoBorder);
        // The two sizes can differ when the device is not shaped like the design: centres are
        // checked against the window, extents against the part that is visible.
        const eng::Size window = eng::Director::getInstance()->getWinSize();
        const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
        const bool portrait = window.height > window.width;

        QVSnapshotLayer* layer = makeLayer(1);
        layer->show(texture(c.tw, c.th), false);
        const eng::Rect f = layer->getFrameSprite()->getBoundingBox();  // in the layer, before the fit
        const eng::Rect p = layer->getSnapshotSprite()->getBoundingBox();
        const float aspect = static_cast<float>(c.tw) / static_cast<float>(c.th);

        EXPECT_NEAR(f.getMidX(), window.width * 0.5f, 0.5f);
        EXPECT_NEAR(f.getMidY(), window.height * 0.5f, 0.5f);
        EXPECT_NEAR(p.getMidX(), window.width * 0.5f, 0.5f);
        // Portrait fixes the width and derives the height; landscape does it the other way round.
        // On a 768 x 1363 screen a square picture gives a frame 768 wide and 768 - 15 = 753 high.
        // On a 1363 x 768 screen a 2:1 picture gives one 768 high and 768 * 2 - 20 = 1516 wide.
        if (portrait) {
            EXPECT_NEAR(f.size.width, visible.width, 0.5f);
            EXPECT_NEAR(f.size.height, visible.width / aspect - 15.0f, 0.5f);
            EXPECT_NEAR(p.size.width, visible.width * 0.8f, 0.5f);
        } else {
            EXPECT_NEAR(f.size.height, visible.height, 0.5f);
            EXPECT_NEAR(f.size.width, visible.height * aspect - 20.0f, 0.5f);
            EXPECT_NEAR(p.size.height, visible.height * 0.775f, 0.5f);
            // On a screen 768 high the picture is 595.2 high, which leaves 172.8 spare; 0.4 of
            // that, about 69, lies above it.
            EXPECT_NEAR((f.getMaxY() - p.getMaxY()) / (f.size.height - p.size.height), 0.4f, 0.01f)
                << "the picture hangs two fifths down the spare height";
        }
        // The fitted frame fits the screen across; nothing shrinks that already fits.
        const float expectedScale =
            visible.width < f.size.width ? visible.width / f.size.width
                                         : (f.size.height > visible.height ? visible.height / f.size.height : 1.0f);
        // Width is tried first, and height only when the width fits. The 1516 wide frame needs
        // 1363 / 1516, about 0.899. A picture shaped like the screen gives a frame 1343 wide, so
        // the scale stays 1.
        EXPECT_NEAR(layer->getScale(), expectedScale, 1e-4f);
        EXPECT_LE(f.size.width * layer->getScale(), visible.width + 0.5f);
        layer->removeFromParent();
    }
}

TEST_F(SnapshotLayerTest, ActionButtonsSitUnderThePicture) {
    struct Case { const char* name; int buttons; };
    const Case cases[] = {{"one button", 1}, {"three buttons", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVSnapshotLayer* layer = makeLayer(c.buttons);
        layer->show(texture(1363, 768), false);
        const eng::Rect f = layer->getFrameSprite()->getBoundingBox();
        const eng::Rect p = layer->getSnapshotSprite()->getBoundingBox();
        const float rowY = (p.getMinY() + f.getMinY() + layer->getFrameSprite()->getScaleY() * 34.0f) * 0.5f;
        std::vector<eng::Rect> boxes;
        // The boxes are compared in list order below, so the list has to run from left to right.
        for (const auto& button : layer->getButtons()) {
            boxes.push_back(button->getBoundingBox());
            EXPECT_NEAR(boxes.back().getMidY(), rowY, 0.5f);
        }
        // A lone button is not centred: its right edge stays 20 inside the picture's right edge.
        if (c.buttons == 1) {
            EXPECT_NEAR(boxes[0].getMaxX(), p.getMaxX() - 20.0f, 0.5f);
        } else {
            // Equal gaps: picture edge, buttons, picture edge.
            const float gap = boxes[0].getMinX() - p.getMinX();
            EXPECT_GT(gap, 0.0f);
            for (size_t i = 1; i < boxes.size(); ++i)
                EXPECT_NEAR(boxes[i].getMinX() - boxes[i - 1].getMaxX(), gap, 0.5f);
            EXPECT_NEAR(p.getMaxX() - boxes.back().getMaxX(), gap, 0.5f);
        }
        // Landscape: the close button's centre sits 66 x 42 scaled units inside the frame's corner.
        const eng::Rect close = layer->getCloseButton()->getBoundingBox();
        // The frame sprite is stretched unevenly, so each offset takes the scale of its own axis.
        // The 1000 wide frame picture is shown 1343 wide here, so 66 becomes about 88.6, while 42
        // stays 42 at full height.
        EXPECT_NEAR(close.getMidX(), f.getMaxX() - layer->getFrameSprite()->getScaleX() * 66.0f, 0.5f);
        EXPECT_NEAR(close.getMidY(), f.getMaxY() - layer->getFrameSprite()->getScaleY() * 42.0f, 0.5f);
        layer->removeFromParent();
    }
}

TEST_F(SnapshotLayerTest, APictureThatFitsIsNotLeftShrunk) {
    QVSnapshotLayer* layer = makeLayer(1);
    layer->show(texture(400, 200), false);  // too wide: shrinks
    EXPECT_LT(layer->getScale(), 1.0f);
    layer->hide(false);
    // The same layer is shown again, so the scale of about 0.899 left by the first picture has to
    // be undone, not kept or multiplied.
    layer->show(texture(1363, 768), false);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
}

TEST_F(SnapshotLayerTest, NoPictureStillShowsWorkingControls) {
    QVSnapshotLayer* layer = makeLayer(1);
    // No picture can be loaded from this path, yet the layer has to open with its controls on, or
    // its close button could not be used to leave it.
    layer->snapShow("missing/photo.png", false);
    EXPECT_EQ(layer->getSnapshotSprite(), nullptr);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(layer->getButtons()[0]->isEnabled());
    robot.tap(middleOf(layer->getCloseButton()));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(clicks, std::vector<int>{3104});
}

// The flash hides the controls; nothing beneath gets a touch while the layer shows.
TEST_F(SnapshotLayerTest, TouchesStopAtTheLayerWhileItShows) {
    addSceneBeneath();
    QVSnapshotLayer* layer = makeLayer(1);
    const eng::Vec2 corner(20, 20);  // outside the frame, over the scene
    struct Step { const char* name; float after; bool showing; bool controls; };
    // The waits add up: the checks fall about 0.1, 0.35 and 0.75 s after show. The steps share one
    // layer and cannot be reordered.
    const Step steps[] = {
        {"during the fade of the flash", 0.1f, true, false},
        {"between the flash and the controls", 0.25f, true, false},
        {"with the controls on", 0.4f, true, true},
    };
    layer->show(texture(1363, 768), true);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        robot.advance(s.after);
        EXPECT_EQ(layer->isVisible(), s.showing);
        EXPECT_EQ(layer->getButtons()[0]->isEnabled(), s.controls);
        EXPECT_EQ(layer->getCloseButton()->isVisible(), s.controls);
        robot.tap(corner);
        // The button is tapped in each step, but the click list is compared only after the loop; a
        // single 101 there proves the two earlier taps were ignored.
        robot.tap(middleOf(layer->getButtons()[0].get()));
        EXPECT_EQ(beneathClicks, 0);
    }
    EXPECT_EQ(clicks, std::vector<int>{101}) << "the action button works once the controls are on";
    // No time passes between hiding and the next tap, so the layer must let go of touches at once.
    layer->hide(false);
    robot.tap(corner);
    EXPECT_EQ(beneathClicks, 1) << "hidden, it lets touches through";
}

TEST_F(SnapshotLayerTest, BackKeyHidesAndReportsTheCloseButtonOnce) {
    QVSnapshotLayer* layer = makeLayer(1);
    // A new layer starts out hidden, so this press comes before any show.
    backKey();
    EXPECT_TRUE(clicks.empty()) << "a hidden layer ignores the back key";
    // Without this reset the next press could fall inside the repeat window of the one above and
    // be dropped.
    QVToolbar::s_keyBackClickedTime = 0;
    layer->show(texture(1363, 768), true);
    robot.advance(0.1f);
    backKey();  // during the flash
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(clicks, std::vector<int>{3104});
    // A key press has no touch behind it, so the callback gets the close button with a null event.
    EXPECT_TRUE(lastEventWasNull);
    // Another second goes well past the 0.75 s by which an undisturbed flash has the controls on.
    robot.advance(1.0f);
    EXPECT_FALSE(layer->getCloseButton()->isEnabled()) << "the stopped flash does not switch the controls back on";
}

// A photo layout: a 900 x 600 card holding a 400 x 300 picture area, a close
// mark and one button; fading animations of 0.2 s (flash), 0.5 s (show) and 0.3 s (close).
const char* kPhotoLayout = R"({"textures": [], "texturesPng": [],
  "widgetTree": {"classname": "Panel", "options": {"name": "root", "width": 1363, "height": 768,
      "anchorPointX": 0, "anchorPointY": 0},
    "children": [{"classname": "Panel", "options": {"name": "mainLayer", "x": 681.5, "y": 384, "width": 900,
        "height": 600, "anchorPointX": 0.5, "anchorPointY": 0.5},
      "children": [
        {"classname": "ImageView", "options": {"name": "bg", "x": 0, "y": 0, "fileNameData": {"path": "card.png"}}},
        {"classname": "Panel", "options": {"name": "pic", "x": -200, "y": -100, "width": 400, "height": 300,
            "anchorPointX": 0, "anchorPointY": 0},
          "children": [{"classname": "ImageView", "options": {"name": "placeholder", "fileNameData": {"path": "button/share.png"}}}]},
        {"classname": "ImageView", "options": {"name": "close", "x": 400, "y": 250, "fileNameData": {"path": "button/close.png"}}},
        {"classname": "ImageView", "options": {"name": "buttonShare", "x": 0, "y": -230, "fileNameData": {"path": "button/share.png"}}}]}]},
  "animation": {"actionlist": [
    {"name": "aniFlash", "unittime": 0.1, "actionnodelist": [{"name": "mainLayer", "ActionTag": 11, "actionframelist": [
      {"frameid": 0, "opacity": 255, "tweenType": 0}, {"frameid": 2, "opacity": 255, "tweenType": 0}]}]},
    {"name": "aniShow", "unittime": 0.1, "actionnodelist": [{"name": "mainLayer", "ActionTag": 12, "actionframelist": [
      {"frameid": 0, "opacity": 0, "tweenType": 0}, {"frameid": 5, "opacity": 255, "tweenType": 0}]}]},
    {"name": "aniClose", "unittime": 0.1, "actionnodelist": [{"name": "mainLayer", "ActionTag": 13, "actionframelist": [
      {"frameid": 0, "opacity": 255, "tweenType": 0}, {"frameid": 3, "opacity": 0, "tweenType": 0}]}]}]}})";

// One photo goes through the whole life of the layout form: sizing on creation, flash, show
// animation, a tap on close, close animation and removal. Each stage builds on the clock time
// already spent.
TEST_F(SnapshotLayerTest, LayoutFormKeepsThePhotoShapeOpensInStepsAndReportsItsClose) {
    writePicture("card.png", 900, 600, eng::Color4B(250, 240, 220, 255));
    writeText("photo.json", kPhotoLayout);
    eng::Node* clickedButton = nullptr;
    int reports = 0;
    QVSnapshotLayerJson* dialog = QVSnapshotLayerJson::snapShow("photo.json", texture(800, 300), robot.scene(), 50);
    ASSERT_NE(dialog, nullptr);
    // The dialog goes away by itself after closing, which leaves the raw pointers here unusable;
    // the weak reference is what can still be asked.
    eng::WeakRef<QVSnapshotLayerJson> watched(dialog);
    // The callback is set after snapShow has already started the dialog. That is soon enough,
    // since the report comes with the tap on close.
    dialog->setOnButtonClick([&](eng::Node* button, YRTouchEvent*) {
        clickedButton = button;
        ++reports;
    });
    YRLayerJson1x* layout = dialog->getLayerJson();
    eng::Node* mainLayer = layout->getSubNode("mainLayer");
    eng::Sprite* picture = dialog->getPictureSprite();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(layout->getSubLayer("pic")->getChildrenCount(), 1) << "the placeholder made way";
    // On screen the photo has its own 8:3 shape.
    const float shownW = 800 * picture->getScaleX() * mainLayer->getScaleX();
    const float shownH = 300 * picture->getScaleY() * mainLayer->getScaleY();
    // The picture area is 400 x 300, or 4:3, and the photo is 8:3, so the card is stretched to
    // twice its width, 1800. Shrinking by 1363 / 1800, about 0.757, then gives an area of about
    // 606 x 227, which is still 8:3.
    EXPECT_NEAR(shownW / shownH, 8.0f / 3.0f, 0.01f);
    // The stretched card (1800 wide) is shrunk to the screen's width.
    EXPECT_NEAR(900 * mainLayer->getScaleX(), 1363.0f, 0.5f);
    eng::Node* share = layout->getSubNode("buttonShare");
    // The card's x and y scales differ, so the button's own scale has to cancel the difference; it
    // is the products that must be equal.
    EXPECT_NEAR(share->getScaleX() * mainLayer->getScaleX(), share->getScaleY() * mainLayer->getScaleY(), 1e-4f)
        << "buttons keep their shape";

    // The flash lasts two units of 0.1 s, so 0.15 s is still inside it and the mask has not begun
    // to show.
    robot.advance(0.15f);
    EXPECT_FALSE(dialog->isShown()) << "still flashing";
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 0);
    // That makes 0.75 s in all, past the 0.2 s flash and the 0.5 s show animation.
    robot.advance(0.6f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), dialog->getMaskOpacity());

    eng::Node* close = layout->getSubNode("close");
    // The layout text sets no tag on this node; the dialog gives it 3104 itself.
    EXPECT_EQ(close->getTag(), 3104);
    robot.tap(middleOf(close));
    // The report arrives with the tap, before aniClose has had time to run, while the button still
    // exists.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(clickedButton, close);
    // aniClose takes 0.3 s, so the dialog has to be gone by the end of this wait.
    robot.advance(0.5f);
    EXPECT_EQ(watched.get(), nullptr) << "removed after aniClose";
}

}  // namespace
