/*
 * Drives the photo frame dialog that the camera button opens over a finished jigsaw. SetUp
 * completes picture 1 and enters its scene, then each test opens the dialog with a tap and looks
 * at the numbered calls recorded by the platform bridge. Shares, album saves and mails are told
 * apart by the number in those records. The dialog's answer is counted and passed on to the scene,
 * so the board underneath reacts as it does in play.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/PackSceneTest.h"
#include "Classes/game/P006_Sandcastle/P006_Photo.h"
#include "Classes/game/P012_Jigsaw/P012_Jigsaw.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"
#include "framework/widgets/QVToolbar.h"

namespace {

// The photo frame dialog over a finished jigsaw, the way the camera opens it.
class PhotoDialog : public PackSceneTest {
protected:
    void SetUp() override {
        PackSceneTest::SetUp();
        // A skip raised in the base SetUp leaves just that function. Without this check the scene
        // would be entered although the test is already skipped.
        if (IsSkipped()) return;
        // Both records must be complete before the scene is entered, because the camera button
        // belongs to the finished board.
        for (int piece = 0; piece < P012_Jigsaw::kPieceCount; ++piece) {
            GameManager::getInstance()->setJigsawStatus(1, piece);
            GameManager::getInstance()->setJigsawPlacedStatus(1, piece);
        }
        scene = enter<P012_Jigsaw>(P012_Jigsaw::createScene(new float(1)));
        ASSERT_NE(scene, nullptr);
        robot.advance(0.5f);
    }
    YRLayerJson1x* layout() const { return layoutIn(scene); }
    eng::Vec2 world(eng::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // Taps the camera and waits until the dialog is up. Returns null when none appeared, so
    // callers assert on the result first.
    P006_Photo* openPhoto() {
        robot.tap(world(layout()->getSubButton("camera")));
        robot.advance(1.1f);
        for (eng::Node* child : scene->getChildren())
            if (auto* modal = dynamic_cast<QVModalDialog*>(child))
                if (auto* photo = dynamic_cast<P006_Photo*>(modal->getContentNode())) {
                    // This takes over the answer callback, so it has to forward to the scene by
                    // itself. Without the forwarding the camera would stay disabled after closing.
                    photo->setOnYesButtonCallBack([this](TipDialog* d) {
                        ++answers;
                        scene->onPhotoDialogCallback(d);
                    });
                    return photo;
                }
        return nullptr;
    }
    // Prefixes end in a space so that a number matches as a whole: "void 8 " does not count a
    // record that begins with "void 80".
    int count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(bridge->calls.begin(), bridge->calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    int shares() const { return count("void 8 "); }
    int albumSaves() const { return count("void 17 "); }
    void tapToolbar(P006_Photo* photo, int tag) { robot.tap(world(photo->getToolbar()->getButtonByTag(tag))); }

    P012_Jigsaw* scene = nullptr;
    int answers = 0;
};

// Rendering is cached. Two album saves and a share all use one render, and a change of frame marks
// the picture as outdated until the next use.
TEST_F(PhotoDialog, ThePhotoIsRenderedAgainOnlyAfterTheFrameChanges) {
    P006_Photo* photo = openPhoto();
    ASSERT_NE(photo, nullptr);
    photo->savePhotoToSystemAlbum();
    photo->savePhotoToSystemAlbum();
    EXPECT_EQ(photo->getRenderCount(), 1);
    EXPECT_EQ(albumSaves(), 2);
    tapToolbar(photo, P006_Photo::kTagShare);
    EXPECT_EQ(shares(), 1);
    EXPECT_EQ(photo->getRenderCount(), 1);

    robot.tap(world(photo->getSubSprite("frameBox003")));
    EXPECT_TRUE(photo->isRenderNeeded());
    EXPECT_EQ(photo->getSubSprite("frameBoxBg")->getSpriteFileName(), "game/p006/frame3.png");
    // Waits past the one-second click limit, or the second share would be swallowed and the counts
    // below would stay at 1.
    robot.waitMilliseconds(1100);
    tapToolbar(photo, P006_Photo::kTagShare);
    EXPECT_EQ(shares(), 2);
    EXPECT_EQ(photo->getRenderCount(), 2);
    const eng::Image* saved = YRUtils::getLastScreenShotImage();
    ASSERT_NE(saved, nullptr);
}

TEST_F(PhotoDialog, TheToolbarTakesOneClickASecond) {
    P006_Photo* photo = openPhoto();
    ASSERT_NE(photo, nullptr);
    struct Step { int64_t waitMs; int shares; };
    // Waits add up: the second tap comes 500 ms after the accepted one and is refused, the third
    // comes at 1100 ms and counts. It is just 600 ms after the refused tap, so a refused tap must
    // not restart the second.
    const Step steps[] = {{0, 1}, {500, 1}, {600, 2}};
    for (const Step& s : steps) {
        robot.waitMilliseconds(s.waitMs);
        tapToolbar(photo, P006_Photo::kTagShare);
        EXPECT_EQ(shares(), s.shares) << "after " << s.waitMs << " ms more";
    }
}

// Each way of leaving must produce exactly one answer, however many taps follow. An album save
// happens for "yes" and for the album button, not for a plain close.
TEST_F(PhotoDialog, ClosingOrSavingAnswersYesOnceAndOnlySavingSaves) {
    struct Case { const char* how; int saves; };
    const Case cases[] = {{"close", 0}, {"yes", 1}, {"album", 1}, {"back key then close", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The four cases share one fixture, so the recorded calls, the answer count and the click
        // limit must start afresh or one case would leak into the next.
        bridge->calls.clear();
        answers = 0;
        YRUtils::resetClickThrottle();
        P006_Photo* photo = openPhoto();
        ASSERT_NE(photo, nullptr);
        const std::string how = c.how;
        // Both positions are read while the dialog stands still. Once it zooms away, the buttons
        // move with it.
        const eng::Vec2 close = world(photo->getSubButton("close"));
        const eng::Vec2 yes = world(photo->getSubButton("yes"));
        if (how == "close") robot.tap(close);
        if (how == "yes") robot.tap(yes);
        if (how == "album") tapToolbar(photo, P006_Photo::kTagAlbum);
        if (how == "back key then close") {
            // Takes the route of the back key through the modal wrapper. The tap on close after it
            // must not add a second answer.
            dynamic_cast<QVModalDialog*>(photo->getParent())->invokeOrClose();
            robot.tap(close);
        }
        // A second tap while the dialog zooms away does nothing.
        robot.tap(how == "yes" ? yes : close);
        // A third attempt that bypasses touch handling. It comes before time is advanced, while
        // the closing dialog still exists.
        photo->onCloseClick(nullptr, nullptr);
        robot.advance(1.0f);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(albumSaves(), c.saves);
        // Also a condition for the next round, which opens the dialog through this same button.
        EXPECT_TRUE(layout()->getSubButton("camera")->isEnabled());
    }
}

TEST_F(PhotoDialog, NothingBeneathIsTouchedWhileTheDialogIsComing) {
    const int placed = static_cast<int>(GameManager::getInstance()->getPlacedJigsawList(1).size());
    robot.tap(world(layout()->getSubButton("camera")));
    robot.advance(0.7f);  // the flash is over, the dialog not yet shown
    // Had this tap got through, restore would have cleared the placed pieces and the list would
    // drop to zero.
    robot.tap(world(layout()->getSubButton("restore")));
    robot.advance(0.1f);
    EXPECT_EQ(static_cast<int>(GameManager::getInstance()->getPlacedJigsawList(1).size()), placed);
}

TEST_F(PhotoDialog, TheEmailCarriesTheFixedTextAndThePhoto) {
    P006_Photo* photo = openPhoto();
    ASSERT_NE(photo, nullptr);
    tapToolbar(photo, P006_Photo::kTagEmail);
    ASSERT_EQ(count("void 2 "), 1);
    std::string mail;
    // "void 2 " is seven characters long, so the text starts at index 7. The count was asserted to
    // be 1 before, so there is no doubt about which record is meant.
    for (const std::string& c : bridge->calls)
        if (c.rfind("void 2 ", 0) == 0) mail = c.substr(7);
    // The fields are divided by vertical bars, with an empty one in front. The photo's path
    // follows directly after the last bar.
    const std::string head =
        "|Pelmora!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
        "Here is a link to Pelmora in the App Store: https://play.google.com/store/apps/details?id=com.pelmora.seasidetrip|";
    ASSERT_EQ(mail.substr(0, head.size()), head);
    EXPECT_GT(mail.size(), head.size()) << "the photo's path";
    // The text builder is checked with a known path as well, since the path in the recorded mail
    // is merely required to be there.
    EXPECT_EQ(P006_Photo::makeEmailText("/tmp/p.jpg"), head + "/tmp/p.jpg");
}

// The size stays 998 by 742 and just the origin follows the window: (1363 - 998) / 2 = 182.5 and
// (768 - 742) / 2 = 13. No scene is needed, hence the plain TEST.
TEST(PhotoCapture, TheCapturedRectangleIsTheCentreOfTheWindow) {
    struct Case { eng::Size window; eng::Rect expected; };
    const Case cases[] = {{{1363, 768}, {182.5f, 13, 998, 742}}, {{1024, 768}, {13, 13, 998, 742}}};
    for (const Case& c : cases) {
        const eng::Rect r = P006_Photo::captureRect(c.window);
        EXPECT_FLOAT_EQ(r.origin.x, c.expected.origin.x);
        EXPECT_FLOAT_EQ(r.origin.y, c.expected.origin.y);
        EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height);
    }
}

}  // namespace
