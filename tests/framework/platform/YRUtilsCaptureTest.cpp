// Captures of the running scene and of nodes, the last screenshot, and photo files.
#include <gtest/gtest.h>

#include <set>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "../fixtures/GLPackTest.h"
#include "../fixtures/RecordingDeviceBridge.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParallaxNode.h"
#include "engine/render/GLSceneRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/nodes/YRLayer.h"
#include "framework/platform/YRUtils.h"
#include "support/ScratchFolder.h"

using render_test::colorNear;

namespace {

const eng::Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255),
    kWhite(255, 255, 255, 255);

// A file that cannot be opened gives an empty string, not an error, so callers that compare
// contents must first rule out an empty source.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 64x32 design on the 128x128 test screen with no border: 4 pixels a unit,
// and only design x 16..48 shows. Red left half, green right half; a
// parallax layer shows a blue square at (20, 20)-(28, 28); a clipping layer
// lets white through only in (36, 2)-(44, 10).
class YRUtilsCapture : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        // IsSkipped() is set when the base fixture has skipped the test. Returning here leaves
        // director_ null, which TearDown uses to know there is nothing to undo.
        if (IsSkipped()) return;
        ASSERT_FALSE(folder_.empty());
        YRUtils::resetBridgeState();
        auto owned = std::make_unique<RecordingDeviceBridge>();
        bridge = owned.get();
        // Action 40 is the question for the temporary folder and 5 the one for the album folder.
        // Tests change these entries to send saves elsewhere.
        bridge->answers[40] = std::string(folder_);
        bridge->answers[5] = std::string(folder_) + "/album";
        ::mkdir((std::string(folder_) + "/album").c_str(), 0755);
        YRUtils::setDeviceBridge(std::move(owned));

        director_ = eng::Director::getInstance();
        director_->getView()->setFrameSize(128, 128);
        // The scale is the larger of 128/64 and 128/32, so 4. The design becomes 256 pixels wide,
        // of which 128 show: 32 units, with 16 cut off on either side.
        director_->getView()->setDesignResolutionSize(64, 32, eng::ResolutionPolicy::NoBorder);
        renderer_ = std::make_unique<eng::GLSceneRenderer>(render_test::sharedContext());
        // The director gets a plain pointer while renderer_ keeps ownership, so it must be
        // detached before renderer_ is destroyed.
        director_->setSceneRenderer(renderer_.get());

        eng::Scene* scene = robot.scene();
        // Later children are drawn over earlier ones, so the square and the clipped layer added
        // below cover these two halves.
        scene->addChild(eng::LayerColor::create(kRed, 32, 32));
        green_ = eng::LayerColor::create(kGreen, 32, 32);
        green_->setPosition(32, 0);
        scene->addChild(green_);

        eng::ParallaxNode* parallax = eng::ParallaxNode::create();
        // At ratio 0.5 the square does not move in step with its surroundings. A capture that
        // shifts the scene has to allow for that, or the square lands in the wrong place.
        parallax->addChild(eng::LayerColor::create(kBlue, 8, 8), 0, eng::Vec2(0.5f, 0.5f), eng::Vec2(20, 20));
        scene->addChild(parallax);

        YRLayer* clip = YRLayer::create();
        clip->setClipArea(eng::Rect(36, 2, 8, 8), false);
        // The white layer is as large as the whole design, so any failure to clip would paint over
        // the other colours.
        clip->addChild(eng::LayerColor::create(kWhite, 64, 32));
        scene->addChild(clip);

        robot.frame();  // drawn once on screen, as a player would see it before taking a photo
    }
    void TearDown() override {
        // Null when SetUp returned early. Otherwise the screenshot and renderer are let go before
        // the base class tears down its part, and the bridge state is cleared before the bridge is
        // removed.
        if (director_) {
            YRUtils::releaseLastScreenShot();
            director_->setSceneRenderer(nullptr);
            YRUtils::resetBridgeState();
            YRUtils::setDeviceBridge(nullptr);
        }
        GLPackTest::TearDown();
    }

    std::string folder() const { return folder_; }

    RecordingDeviceBridge* bridge = nullptr;
    eng::Director* director_ = nullptr;
    // Not owned: the scene holds the layer, so the pointer is good while it remains a child.
    eng::LayerColor* green_ = nullptr;

private:
    std::unique_ptr<eng::GLSceneRenderer> renderer_;
    // Must be declared before folder_, which is initialized from it.
    ScratchFolder scratch_;
    const std::string folder_ = scratch_.folder();
};

TEST_F(YRUtilsCapture, FrameSizeCaptureOfTheSceneMatchesTheScreen) {
    eng::Image* screen = eng::Image::create();
    // Read before the capture, so it holds the frame drawn by SetUp and cannot be affected by what
    // the capture does.
    ASSERT_TRUE(render_test::sharedContext()->readScreen(screen));
    eng::Scene* scene = robot.scene();
    // A capture may move and scale the scene while drawing, so its transform is noted here and
    // compared afterwards.
    const eng::Vec2 position = scene->getPosition(), anchor = scene->getAnchorPoint();
    const float scaleX = scene->getScaleX(), scaleY = scene->getScaleY();

    // With true, the visible 32 by 32 units are captured at the screen's 4 pixels a unit, hence
    // 128 by 128.
    ASSERT_NE(YRUtils::captureScreen(scene, true), nullptr);
    eng::Image* capture = YRUtils::getLastScreenShotImage();
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->getWidth(), 128);
    ASSERT_EQ(capture->getHeight(), 128);
    // Every pixel: the parallax square and the clip box must land where the screen has them.
    int differing = 0;
    // Mismatches are counted and checked once, so a misplaced part gives one number instead of
    // thousands of failures.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (!colorNear(capture->getPixel(x, y), screen->getPixel(x, y), 2)) ++differing;
    EXPECT_EQ(differing, 0);

    EXPECT_EQ(scene->getPosition(), position);
    EXPECT_EQ(scene->getAnchorPoint(), anchor);
    EXPECT_EQ(scene->getScaleX(), scaleX);
    EXPECT_EQ(scene->getScaleY(), scaleY);
    // The capture flag and the parallax offset are static and reach beyond this scene. Left set,
    // they would carry over into later frames.
    EXPECT_FALSE(YRUtils::s_isCaptureScreen);
    EXPECT_EQ(eng::ParallaxNode::getVisitPositionOffset(), eng::Vec2(0, 0));
}

TEST_F(YRUtilsCapture, DesignUnitCaptureShowsEachPartWhereItIsDrawn) {
    struct Probe { const char* name; float x, y; eng::Color4B color; };
    // Positions are in design units, y upwards. The two green probes beside the clip lie 2 units
    // outside its box, left of x 36 and above y 10, so a slightly shifted clip is noticed.
    const Probe probes[] = {
        {"red half", 20, 16, kRed},
        {"green half", 46, 16, kGreen},
        {"parallax square", 24, 24, kBlue},
        {"inside the clip", 40, 6, kWhite},
        {"left of the clip", 34, 6, kGreen},
        {"above the clip", 40, 12, kGreen},
    };
    ASSERT_NE(YRUtils::captureScreen(robot.scene(), false), nullptr);
    eng::Image* capture = YRUtils::getLastScreenShotImage();
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->getWidth(), 32);  // the visible area, design x 16..48
    ASSERT_EQ(capture->getHeight(), 32);
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        // Turns design units into image pixels: the visible area starts at x 16, and row 0 is the
        // top. The probe at (40, 6) is read at column 24, row 25.
        EXPECT_TRUE(colorNear(capture->getPixel(int(p.x) - 16, 31 - int(p.y)), p.color, 2));
    }
}

TEST_F(YRUtilsCapture, CaptureOfANodeOrAreaTakesTheRectangle) {
    struct Case {
        const char* name; bool scene; eng::Rect rect; bool frameSize;
        int width, height; int leftX, rightX; eng::Color4B left, right;
    };
    // Red meets green at design x 32, which is 8 units into the area. At one pixel a unit the seam
    // is at column 8, between samples 2 and 13; at 4 pixels a unit it is at column 32, between
    // samples 4 and 60.
    const Case cases[] = {
        // Design x 24..40, y 12..20 of the scene (clear of the clip box and the square): red then green.
        {"area of the scene", true, {24, 12, 16, 8}, false, 16, 8, 2, 13, kRed, kGreen},
        {"area at the screen's pixels", true, {24, 12, 16, 8}, true, 64, 32, 4, 60, kRed, kGreen},
        // The node is drawn from its own origin, whatever its position.
        {"a node alone", false, {0, 0, 8, 8}, false, 8, 8, 1, 6, kGreen, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both branches a common type, since Scene and LayerColor pointers do not
        // convert to each other.
        eng::Node* node = c.scene ? static_cast<eng::Node*>(robot.scene()) : green_;
        ASSERT_NE(YRUtils::captureScreen(node, c.rect, c.frameSize), nullptr);
        eng::Image* capture = YRUtils::getLastScreenShotImage();
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(capture->getWidth(), c.width);
        EXPECT_EQ(capture->getHeight(), c.height);
        EXPECT_TRUE(colorNear(capture->getPixel(c.leftX, c.height / 2), c.left, 2));
        EXPECT_TRUE(colorNear(capture->getPixel(c.rightX, c.height / 2), c.right, 2));
    }
    // The layer was captured from its own origin although it stands at (32, 0), so any move made
    // for the capture must have been undone.
    EXPECT_EQ(green_->getPosition(), eng::Vec2(32, 0));
}

TEST_F(YRUtilsCapture, SecondCaptureReplacesTheCachedTexture) {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    // Deliberately 8 units wide, so the width of 32 checked below can only come from the second
    // capture.
    ASSERT_NE(YRUtils::captureScreen(robot.scene(), eng::Rect(16, 0, 8, 8), false), nullptr);
    const size_t count = cache->getTextureCount();
    eng::Texture2D* second = YRUtils::captureScreen(robot.scene(), false);
    ASSERT_NE(second, nullptr);
    // The count is unchanged because both captures use one cache key: the new texture takes the
    // old one's place instead of joining it.
    EXPECT_EQ(cache->getTextureCount(), count);
    EXPECT_EQ(cache->getTextureForKey("_K_YR_SC"), second);
    EXPECT_EQ(second->getPixelsWide(), 32);
    EXPECT_EQ(YRUtils::getLastScreenShotTexture(), second);
}

TEST_F(YRUtilsCapture, TextureComesBackAfterALowMemoryPurge) {
    ASSERT_NE(YRUtils::captureScreen(robot.scene(), false), nullptr);
    // The autorelease pool may still hold references from the capture. Until they are gone the
    // texture counts as used and the purge would keep it.
    eng::AutoreleasePool::current().drain();
    YRUtils::releaseUnusedTextures();  // only the cache held it
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("_K_YR_SC"), nullptr);
    // Nothing is captured again here. The texture is rebuilt from the picture YRUtils keeps apart
    // from it, then cached under the same key, so callers should ask for it each time and not
    // store the pointer.
    eng::Texture2D* texture = YRUtils::getLastScreenShotTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 32);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("_K_YR_SC"), texture);
}

TEST_F(YRUtilsCapture, ReleaseFreesTheScreenshotAndItsTexture) {
    writePicture("photo/pic.png", 4, 4, kBlue);
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    struct Case { const char* name; bool fromFile; };
    // A rendered screenshot has an image in memory, while one from a file has only a texture and
    // leaves getLastScreenShotImage() null. Code that needs pixels must handle both.
    const Case cases[] = {{"rendered", false}, {"from a file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Texture2D* texture = c.fromFile ? YRUtils::captureScreenFromFile("photo/pic.png")
                                             : YRUtils::captureScreen(robot.scene(), false);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(YRUtils::getLastScreenShotTexture(), texture);
        EXPECT_EQ(YRUtils::getLastScreenShotImage() != nullptr, !c.fromFile);
        // Taken just before the release, so the difference of one is the screenshot's texture
        // alone and unrelated textures must survive.
        const size_t count = cache->getTextureCount();
        YRUtils::releaseLastScreenShot();
        EXPECT_EQ(cache->getTextureCount(), count - 1);
        EXPECT_EQ(YRUtils::getLastScreenShotImage(), nullptr);
        EXPECT_EQ(YRUtils::getLastScreenShotTexture(), nullptr);
        EXPECT_EQ(YRUtils::getLastScreenShotFileName(), "");
    }
}

TEST_F(YRUtilsCapture, RenderedScreenshotSavesToTheTemporaryFolder) {
    struct Case { const char* name; bool jpg; const char* file; bool alpha; };
    const Case cases[] = {
        {"jpeg", true, "/screenshot.jpg", false},
        {"png", false, "/screenshot.png", true},
    };
    ASSERT_NE(YRUtils::captureScreen(robot.scene(), false), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This overload picks the file itself: the folder comes from the device's answer to action
        // 40, and the path is returned, or empty text on failure.
        const std::string path = YRUtils::saveLastScreenShot(c.jpg, false);
        EXPECT_EQ(path, folder() + c.file);
        eng::RefPtr<eng::Image> saved(eng::Image::createFromFile(path));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->getWidth(), 32);
        EXPECT_EQ(saved->hasAlpha(), c.alpha);
        // Columns 4 and 30 are design x 20 and 46, well inside the red and green halves. The
        // allowance of 12 leaves room for JPEG loss.
        EXPECT_TRUE(colorNear(saved->getPixel(4, 16), kRed, 12));
        EXPECT_TRUE(colorNear(saved->getPixel(30, 16), kGreen, 12));
    }
}

TEST_F(YRUtilsCapture, UnblendUndoesPremultipliedAlphaOnce) {
    // Alpha 128 stores red as 255 * 128 / 255 = 128 when premultiplied. Unblending gives 128 * 255
    // / 128 = 255.
    eng::LayerColor* half = eng::LayerColor::create(eng::Color4B(255, 0, 0, 128), 8, 8);
    robot.scene()->addChild(half);
    struct Case { const char* name; bool unblend; int red; };
    // The order matters: all rows save the same screenshot, so the premultiplied one has to come
    // before any unblending.
    const Case cases[] = {
        {"kept premultiplied", false, 128},
        {"unblended", true, 255},
        {"unblended again", true, 255},  // a second save must not divide twice
    };
    ASSERT_NE(YRUtils::captureScreen(half, eng::Rect(0, 0, 8, 8), false), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder() + "/half.png";
        ASSERT_TRUE(YRUtils::saveLastScreenShot(path, false, c.unblend));
        eng::RefPtr<eng::Image> saved(eng::Image::create());
        // The false keeps the loader from multiplying by alpha. Otherwise a stored 255 would read
        // as 128 and the cases would look alike.
        ASSERT_TRUE(saved->initWithFile(path, false));
        EXPECT_TRUE(colorNear(saved->getPixel(4, 4), eng::Color4B(c.red, 0, 0, 128), 3));
    }
}

TEST_F(YRUtilsCapture, FileScreenshotIsReencodedForJpegOrCopied) {
    writePicture("photo/pic.png", 4, 4, eng::Color4B(10, 200, 30, 255));
    const std::string source = readBytes(eng::FileUtils::getInstance()->fullPathForFilename("photo/pic.png"));
    // Two unreadable files would both give empty text and compare as equal.
    ASSERT_FALSE(source.empty());
    struct Case { const char* name; bool jpg; const char* file; bool sameBytes; };
    // Asking for PNG from a PNG copies the file byte for byte, whereas JPEG has to be encoded
    // anew, which changes the bytes and drops the alpha channel.
    const Case cases[] = {
        {"jpeg from a png", true, "/out.jpg", false},
        {"png copied", false, "/out.png", true},
    };
    ASSERT_NE(YRUtils::captureScreenFromFile("photo/pic.png"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder() + c.file;
        ASSERT_TRUE(YRUtils::saveLastScreenShot(path, c.jpg, false));
        const std::string bytes = readBytes(path);
        EXPECT_EQ(bytes == source, c.sameBytes);
        eng::RefPtr<eng::Image> saved(eng::Image::createFromFile(path));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->hasAlpha(), !c.jpg);
        EXPECT_TRUE(colorNear(saved->getPixel(1, 1), eng::Color4B(10, 200, 30, 255), 12));
    }
}

// Accepts the start, exactly 14 digits and the extension, with nothing between or after. The size
// test comes first because the comparisons and the digit loop rely on it to stay inside the name.
bool isAlbumName(const std::string& name, const std::string& start, const std::string& extension) {
    if (name.size() != start.size() + 14 + extension.size()) return false;
    if (name.compare(0, start.size(), start) != 0) return false;
    for (size_t i = start.size(); i < start.size() + 14; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

TEST_F(YRUtilsCapture, AlbumFileIsNamedByPrefixAndTimeThenAnnounced) {
    struct Case { const char* name; const char* prefix; const char* answerEnd; bool jpg; const char* start; const char* ext; };
    // The slash in "a/b" is dropped so that the prefix does not name a subfolder, giving "ab". A
    // folder answer is joined with a single slash whether or not it already ends in one.
    const Case cases[] = {
        {"prefix with a slash, answer without", "a/b", "", true, "/album/ab", ".jpg"},
        {"no prefix, answer with a slash", nullptr, "/", false, "/album/", ".png"},
    };
    ASSERT_NE(YRUtils::captureScreen(robot.scene(), false), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->answers[5] = folder() + "/album" + c.answerEnd;
        // Drops what earlier rounds recorded, so the count of calls below belongs to this save
        // alone.
        bridge->calls.clear();
        const std::string path = YRUtils::saveLastScreenShotToSystemAlbum(c.prefix, c.jpg, true);
        EXPECT_TRUE(isAlbumName(path, folder() + c.start, c.ext)) << path;
        eng::RefPtr<eng::Image> saved(eng::Image::createFromFile(path));
        EXPECT_TRUE(saved);
        ASSERT_EQ(bridge->calls.size(), 3u);
        // The device is asked for the folder with the prefix as given, slash included, and a null
        // prefix goes out as empty text. Only after the file is written is its path announced with
        // action 17, followed by 34.
        EXPECT_EQ(bridge->calls[0], std::string("retstring 5 ") + (c.prefix ? c.prefix : ""));
        EXPECT_EQ(bridge->calls[1], "void 17 " + path);
        EXPECT_EQ(bridge->calls[2], "void 34 ");
    }
}

TEST_F(YRUtilsCapture, AlbumPhotosWithinOneSecondEachKeepTheirOwnFile) {
    ASSERT_NE(YRUtils::captureScreen(robot.scene(), false), nullptr);
    bridge->answers[5] = folder() + "/album";
    std::set<std::string> paths;
    // Saves in a row usually fall within the same second, so the time alone would give equal names
    // and each photo would overwrite the one before.
    for (int i = 0; i < 3; ++i) {
        const std::string path = YRUtils::saveLastScreenShotToSystemAlbum("p", false, false);
        ASSERT_FALSE(path.empty());
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 3u) << "three photos, three files";
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        eng::RefPtr<eng::Image> saved(eng::Image::createFromFile(path));
        EXPECT_TRUE(saved);
        // Takes off the four characters of ".png".
        const std::string stem = path.substr(0, path.size() - 4);
        const size_t under = stem.rfind('_');
        // A name that was already taken gets an underscore and a suffix, which is cut off here. An
        // underscore counts only after the last slash, since one in the folder's path is not part
        // of the name. The npos test is needed because npos is greater than any position.
        const std::string plain = under != std::string::npos && under > stem.rfind('/') ? stem.substr(0, under) : stem;
        EXPECT_TRUE(isAlbumName(plain + ".png", folder() + "/album/p", ".png")) << "the time stays in the name";
    }
}

TEST_F(YRUtilsCapture, NothingToSaveIsReportedAndNothingAnnounced) {
    writePicture("photo/pic.png", 4, 4, kBlue);
    struct Case { const char* name; const char* capture; const char* temporary; };
    const Case cases[] = {
        {"no screenshot", nullptr, nullptr},
        {"a file that does not load", "photo/missing.png", nullptr},
        {"temporary folder cannot be written", "photo/pic.png", "/nonexistent-pelmora/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous round's screenshot, so a case that captures nothing, or fails to,
        // has nothing left over to save.
        YRUtils::releaseLastScreenShot();
        if (c.capture) YRUtils::captureScreenFromFile(c.capture);
        // The folders named here do not exist, so even the loadable picture cannot be stored.
        bridge->answers[40] = c.temporary ? c.temporary : folder() + "/missing-folder";
        bridge->answers[5] = folder() + "/missing-album";
        bridge->calls.clear();
        EXPECT_EQ(YRUtils::saveLastScreenShot(true, false), "");
        EXPECT_EQ(YRUtils::saveLastScreenShotToSystemAlbum("p", true, false), "");
        // Questions to the device are allowed, as the folder has to be asked for. A call of kind
        // void would announce a photo that was never written.
        for (const std::string& call : bridge->calls) EXPECT_EQ(call.rfind("void", 0), std::string::npos) << call;
    }
    // The overload that takes a path reports failure as false, and a null node gives a null
    // texture.
    YRUtils::releaseLastScreenShot();
    EXPECT_FALSE(YRUtils::saveLastScreenShot(folder() + "/x.png", false, false));
    EXPECT_EQ(YRUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_EQ(YRUtils::captureScreen(nullptr, false), nullptr);
}

TEST_F(YRUtilsCapture, ScreenshotFromARenderTargetIsHeldUpright) {
    eng::RefPtr<eng::RenderTarget> target(eng::RenderTarget::create(8, 8));
    ASSERT_TRUE(target);
    // Covers only the upper half, y 4 to 8, of a target cleared to red below. A flipped picture
    // would swap the two colours.
    eng::LayerColor* top = eng::LayerColor::create(kBlue, 8, 4);
    top->setPosition(0, 4);
    eng::RefPtr<eng::Node> holder(eng::Node::create());
    holder->addChild(top);
    target->beginWithClear(1, 0, 0, 1);
    // The holder is in no scene, so it is visited by hand; visiting it and not the layer keeps the
    // layer's position relative to a parent.
    holder->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
    target->end();
    // Carries out the queued drawing. It has to run before the capture, which needs the finished
    // pixels.
    eng::Renderer::getInstance()->render();
    eng::Texture2D* texture = YRUtils::captureScreenFromRender(target.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("_K_YR_SC"), texture);
    eng::Image* image = YRUtils::getLastScreenShotImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(colorNear(image->getPixel(3, 1), kBlue, 2));  // row 0 is the top
    EXPECT_TRUE(colorNear(image->getPixel(3, 6), kRed, 2));
}

}  // namespace
