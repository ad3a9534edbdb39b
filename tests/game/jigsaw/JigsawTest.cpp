/*
 * Plays the jigsaw board through a robot finger and checks what ends up on screen, in the progress
 * records and in the audio log. Won and placed pieces are written to GameManager first, then a
 * scene is opened on a picture number and virtual time is advanced before each check. The board
 * reads and writes the same records, so a second visit within a test continues from the first. Two
 * static helpers for dealing and spreading are also checked directly with numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/PackSceneTest.h"
#include "Classes/game/P006_Sandcastle/P006_Photo.h"
#include "Classes/game/P012_Jigsaw/JigsawMenuLayer.h"
#include "Classes/game/P012_Jigsaw/P012_Jigsaw.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"

namespace {

// Fixture for one board at a time. `jigsaw` points at the scene opened last, and the lookup
// helpers go through it, so a scene must be open before they are called.
class Jigsaw : public PackSceneTest {
protected:
    void winAll(int picture) {
        for (int piece = 0; piece < P012_Jigsaw::kPieceCount; ++piece)
            GameManager::getInstance()->setJigsawStatus(picture, piece);
    }
    // Writes just the placed record. A finished board needs both records, so the tests call winAll
    // with it, and both must come before open.
    void placeAll(int picture) {
        for (int piece = 0; piece < P012_Jigsaw::kPieceCount; ++piece)
            GameManager::getInstance()->setJigsawPlacedStatus(picture, piece);
    }
    // The picture number travels as a pointer to a heap float. Opening again replaces `jigsaw`, so
    // nodes taken from an earlier visit must be fetched anew.
    P012_Jigsaw* open(int picture) {
        jigsaw = enter<P012_Jigsaw>(P012_Jigsaw::createScene(new float(static_cast<float>(picture))));
        return jigsaw;
    }
    YRLayerJson1x* layout() const { return layoutIn(jigsaw); }
    eng::Node* find(const std::string& name) const { return layout()->getSubNode(name); }
    YRSprite* trayPiece(int piece) const { return jigsaw->getMenuLayer()->getPieceSprite(piece); }
    // A node's position is given in its parent's space, so the parent does the conversion. The
    // node must therefore be attached.
    eng::Vec2 world(eng::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // Place markers share one name pattern whatever the picture: the piece index is appended with
    // two digits, so piece 9 belongs at "jigsaw1009".
    eng::Vec2 target(int piece) const { return world(find(YRUtils::stringAddInt("jigsaw10", piece, 2))); }
    eng::Vec2 centreOf(eng::Node* node) const {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    // Drags a tray piece so that its centre ends `offset` away from its place.
    void dragPiece(int piece, eng::Vec2 offset) {
        YRSprite* sprite = trayPiece(piece);
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // a drag still run.
        ASSERT_NE(sprite, nullptr) << "piece " << piece;
        const eng::Vec2 from = world(sprite);
        robot.drag(from, target(piece) + offset, 6);
    }
    // The piece lying on top of the others: a finger on it picks it up.
    int topPiece() const {
        // Overlapping pieces make this necessary: dragging a covered piece would pick up the one
        // above it. On equal z-orders the earlier child stays the choice. An empty tray gives -1,
        // otherwise the tag is the piece index.
        eng::Node* top = nullptr;
        for (eng::Node* piece : jigsaw->getMenuLayer()->getChildren())
            if (!top || piece->getLocalZOrder() > top->getLocalZOrder()) top = piece;
        return top ? top->getTag() : -1;
    }
    // Counts from the start of the audio log. The space after the file name makes the whole name
    // match, so a longer name with the same beginning is not counted.
    int played(const std::string& file) const {
        auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::instance());
        return static_cast<int>(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& c) {
            return c.rfind("play " + file + " ", 0) == 0;
        }));
    }
    // Tells a missing tray (-1) from an existing but empty one (0). A finished board has no tray,
    // while a board without won pieces has an empty one.
    int trayCount() const { return jigsaw->getMenuLayer() ? static_cast<int>(jigsaw->getMenuLayer()->getChildren().size()) : -1; }

    P012_Jigsaw* jigsaw = nullptr;
};

// Follows one picture through its whole life: 42 placements, the finished view, a second visit and
// the restore button. The three parts build on each other's records, so their order matters.
TEST_F(Jigsaw, EveryWonPieceDraggedIntoPlaceCompletesThePictureAndRestoreTakesItApart) {
    winAll(2);
    ASSERT_NE(open(2), nullptr);
    robot.advance(0.5f);
    YRButton* restore = layout()->getSubButton("restore");
    YRButton* camera = layout()->getSubButton("camera");
    EXPECT_FALSE(restore->isVisible());
    EXPECT_FALSE(camera->isVisible());
    ASSERT_EQ(trayCount(), 42);

    for (int placed = 1; placed <= 42; ++placed) {
        // Asked anew each round, because the piece just placed has left the tray and another now
        // lies on top.
        const int piece = topPiece();
        dragPiece(piece, eng::Vec2(0, 0));
        robot.advance(0.2f);
        // An ASSERT, since one missed snap would shift each later count and bury the real cause
        // under follow-up failures.
        ASSERT_EQ(jigsaw->getPlacedCount(), placed) << "piece " << piece;
        EXPECT_TRUE(GameManager::getInstance()->getJigsawPlacedStatus(2, piece));
        // One placed piece is enough to offer the restore button. The camera has to wait for the
        // full picture.
        if (placed == 1) EXPECT_TRUE(restore->isVisible());
    }
    EXPECT_TRUE(find("final002")->isVisible());
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished()) << "the jigsaw is not a mini-game";
    robot.advance(1.4f);  // 1.6 s since the last snap
    EXPECT_FALSE(camera->isEnabled());
    // Now 2.0 s after the last snap, so the buttons have to wake somewhere between 1.6 s and 2.0
    // s.
    robot.advance(0.4f);
    EXPECT_TRUE(camera->isEnabled());
    EXPECT_TRUE(restore->isEnabled());
    // The single finished image has taken over, and the 42 separate sprites are gone from the work
    // layer.
    EXPECT_TRUE(find("work_layer")->getChildren().empty());

    // The next visit shows the finished picture, without a tray.
    ASSERT_NE(open(2), nullptr);
    robot.advance(0.5f);
    EXPECT_TRUE(find("final002")->isVisible());
    EXPECT_FALSE(find("hint")->isVisible());
    EXPECT_FALSE(find("menu")->isVisible());
    EXPECT_EQ(jigsaw->getMenuLayer(), nullptr);
    EXPECT_TRUE(layout()->getSubButton("camera")->isVisible());

    robot.tap(world(layout()->getSubButton("restore")));
    // One frame is enough to start the fade but not to get far, which is why the opacity is
    // expected below 60 and not at exactly 0.
    robot.frame();
    // The hidden tray comes back faded out, then fades in.
    EXPECT_TRUE(find("menu")->isVisible());
    EXPECT_LT(find("menu")->getOpacity(), 60);
    robot.advance(0.7f);
    EXPECT_EQ(find("menu")->getOpacity(), 255);
    EXPECT_EQ(trayCount(), 42);
    EXPECT_TRUE(find("hint")->isVisible());
    EXPECT_FALSE(find("final002")->isVisible());
    // Restoring clears the placed record alone. If it cleared the won record too, the child would
    // have to earn the pieces again.
    EXPECT_TRUE(GameManager::getInstance()->getPlacedJigsawList(2).empty());
    EXPECT_EQ(GameManager::getInstance()->getJigsawList(2).size(), 42u) << "the pieces stay won";
}

// The snap distance is 35 and the comparison is strict: 34 snaps, 35 does not. The offset is
// purely vertical, so the case's number is the exact distance between the piece and its place.
TEST_F(Jigsaw, APieceSnapsOnlyCloserThanItsDistanceAndOtherwiseFliesBackUnlifted) {
    struct Case { float distance; bool snaps; };
    const Case cases[] = {{0, true}, {34, true}, {35, false}, {36, false}, {80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        // A case that snaps leaves piece 9 recorded as placed. Without clearing this, the next
        // round would not find the piece in the tray.
        GameManager::getInstance()->clearJigsawPlacedStatus(1);
        GameManager::getInstance()->setJigsawStatus(1, 9);
        ASSERT_NE(open(1), nullptr);
        robot.advance(0.2f);
        YRSprite* piece = trayPiece(9);
        ASSERT_NE(piece, nullptr);
        // Position and tilt are noted before the touch, because the deal is shuffled and they
        // cannot be known beforehand.
        const eng::Vec2 home = piece->getPosition();
        const float tilt = piece->getRotation();
        const eng::Vec2 from = world(piece);
        const eng::Vec2 to = target(9) + eng::Vec2(0, c.distance);
        robot.press(from);
        // The halfway stop is still far from the target, so the lifted image can be seen before a
        // snap takes it away.
        robot.move(eng::Vec2::lerp(from, to, 0.5f));
        EXPECT_NE(piece->getSpriteFileName().find("jigsaw10_1.png"), std::string::npos) << "lifted while held";
        robot.move(to);
        // A snap happens during the move, before the finger lifts.
        EXPECT_EQ(GameManager::getInstance()->getJigsawPlacedStatus(1, 9), c.snaps);
        robot.release(to);
        // Longer than the 0.5 s flight home, so a refused piece has landed before its position is
        // compared.
        robot.advance(0.6f);
        EXPECT_EQ(piece->getSpriteFileName(), "game/puzzle/jigsaw/jigsaw1/jigsaw10.png") << "the lifted look is undone";
        if (c.snaps) {
            // A snap moves the same sprite to another parent. Its local position changes meaning
            // with that, so the distance is measured in world space.
            EXPECT_EQ(piece->getParent(), find("work_layer"));
            EXPECT_LT(world(piece).distance(target(9)), 0.5f);
            EXPECT_FLOAT_EQ(piece->getRotation(), 0.0f);
        } else {
            // A refused piece keeps its parent, so here local positions can be compared directly.
            EXPECT_EQ(piece->getParent(), jigsaw->getMenuLayer());
            EXPECT_LT(piece->getPosition().distance(home), 0.5f);
            EXPECT_NEAR(piece->getRotation(), tilt, 0.01f);
        }
    }
}

// A child taps a piece and at once drags it: the piece is still flying back
// from the tap and must follow the finger all the same.
TEST_F(Jigsaw, APieceCaughtOnItsWayBackFollowsTheFingerAndSnaps) {
    // Just one piece is won, so it lies alone in the tray and nothing can cover it.
    GameManager::getInstance()->setJigsawStatus(1, 9);
    ASSERT_NE(open(1), nullptr);
    robot.advance(0.2f);
    YRSprite* piece = trayPiece(9);
    ASSERT_NE(piece, nullptr);
    robot.tap(world(piece));
    robot.advance(0.1f);  // its 0.5 s flight home is under way
    // dragPiece reads the sprite's current position, so the finger lands on the piece in
    // mid-flight and not on its old spot.
    dragPiece(9, eng::Vec2(0, 0));
    robot.advance(0.2f);
    EXPECT_TRUE(GameManager::getInstance()->getJigsawPlacedStatus(1, 9));
    EXPECT_EQ(piece->getParent(), find("work_layer"));
    EXPECT_LT(world(piece).distance(target(9)), 0.5f);
}

TEST_F(Jigsaw, PiecesAreDealtToTheTrayQuartersInTurn) {
    const eng::Size tray(200, 400);
    struct Case { int quadrant; eng::Vec2 expected; };
    // The low bit of the quadrant picks the right half and the next bit the upper half. With a 200
    // by 400 tray, quadrant 3 turns (10, 20) into (10 + 100, 20 + 200) = (110, 220).
    const Case cases[] = {{0, {10, 20}}, {1, {110, 20}}, {2, {10, 220}}, {3, {110, 220}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("quadrant " + std::to_string(c.quadrant));
        EXPECT_EQ(JigsawMenuLayer::quadrantPosition(tray, c.quadrant, 10, 20), c.expected);
    }
    // The spread is zero up to a width of 1024 and then grows evenly: 1193.5 lies halfway between
    // 1024 and 1363 and gets 32.5, half of 65.
    struct Spread { float width; float each; };
    for (const Spread& s : {Spread{1363, 65}, Spread{1024, 0}, Spread{900, 0}, Spread{1193.5f, 32.5f}})
        EXPECT_FLOAT_EQ(P012_Jigsaw::componentSpread(s.width), s.each) << s.width;

    winAll(3);
    ASSERT_NE(open(3), nullptr);
    const eng::Size size = jigsaw->getMenuLayer()->getContentSize();
    for (eng::Node* piece : jigsaw->getMenuLayer()->getChildren()) {
        // Z-orders start at 1, slots at 0. Slot 5, for example, gives 5 % 4 = 1 and must lie in
        // the lower right quarter.
        const int slot = piece->getLocalZOrder() - 1;  // its place in the shuffled order
        const eng::Vec2 p = piece->getPosition();
        EXPECT_EQ(p.x >= size.width / 2, slot % 4 == 1 || slot % 4 == 3) << "slot " << slot;
        EXPECT_EQ(p.y >= size.height / 2, slot % 4 >= 2) << "slot " << slot;
        // The tilt is random, so just its bound of 20 degrees either way can be checked.
        EXPECT_LE(std::abs(piece->getRotation()), 20.0f);
    }
}

TEST_F(Jigsaw, TheIdleVoiceComesAfterFiveSecondsThenEveryEight) {
    GameManager::getInstance()->setJigsawStatus(1, 3);
    ASSERT_NE(open(1), nullptr);
    struct Step { float at; int voices; };
    // The voice is due at 5, 13 and 21 s. Each due time is checked from both sides or shortly
    // after, which leaves a little room for frame steps.
    const Step steps[] = {{4.9f, 0}, {5.2f, 1}, {12.9f, 1}, {13.3f, 2}, {21.4f, 3}};
    float now = 0;
    for (const Step& s : steps) {
        // Steps hold absolute times, so just the difference to the previous one is advanced.
        robot.advance(s.at - now);
        now = s.at;
        EXPECT_EQ(played("sound/voice_puzzle_put.mp3"), s.voices) << "at " << s.at;
    }
}

TEST_F(Jigsaw, ABoardCompleteOnEntryIsSilent) {
    winAll(1);
    placeAll(1);
    ASSERT_NE(open(1), nullptr);
    // Long enough for three idle voices at 5, 13 and 21 s, had the timer been running.
    robot.advance(25.0f);
    EXPECT_EQ(played("sound/voice_puzzle_put.mp3"), 0);
    EXPECT_EQ(played("sound/voice_puzzle_no.mp3"), 0);
    EXPECT_FALSE(jigsaw->isTipTimingOn());
}

TEST_F(Jigsaw, ANullParameterIsPictureZeroAndAnUnknownPictureGoesBackToTheMap) {
    jigsaw = enter<P012_Jigsaw>(P012_Jigsaw::createScene(nullptr));
    ASSERT_NE(jigsaw, nullptr);
    EXPECT_EQ(jigsaw->getPicture(), 0);
    robot.advance(1.0f);
    // Zero and not -1: the tray exists, but no piece of picture 0 has been won.
    EXPECT_EQ(trayCount(), 0);

    // One number too high, one negative and one that is not whole. The scene is still created for
    // each and leaves for the map afterwards.
    for (float bad : {4.0f, -1.0f, 1.5f}) {
        SCOPED_TRACE(bad);
        // The previous round left this flag set. Without the reset the check below would pass even
        // if nothing happened.
        Loading::s_isLoading = false;
        jigsaw = enter<P012_Jigsaw>(P012_Jigsaw::createScene(new float(bad)));
        ASSERT_NE(jigsaw, nullptr);
        robot.advance(0.1f);
        EXPECT_TRUE(Loading::s_isLoading) << "the map is on its way";
    }
}

TEST_F(Jigsaw, TheCameraFramesTheFinishedPictureAndComesBackAfterThePhoto) {
    winAll(3);
    placeAll(3);
    ASSERT_NE(open(3), nullptr);
    robot.advance(0.5f);
    YRButton* camera = layout()->getSubButton("camera");
    robot.tap(world(camera));
    EXPECT_FALSE(camera->isEnabled());
    // The dialog appears with a delay after the tap, so it is searched for after this wait.
    robot.advance(1.2f);
    P006_Photo* photo = nullptr;
    // The photo is not a direct child of the scene. It sits as content inside a modal wrapper, so
    // the search goes through the wrapper.
    for (eng::Node* child : jigsaw->getChildren())
        if (auto* modal = dynamic_cast<QVModalDialog*>(child)) photo = dynamic_cast<P006_Photo*>(modal->getContentNode());
    ASSERT_NE(photo, nullptr);
    // Every frame holds the finished picture, filling its window.
    YRSprite* large = photo->getSubSprite("frameBoxBg");
    ASSERT_FALSE(large->getChildren().empty());
    auto* copy = dynamic_cast<YRSprite*>(large->getChildren().front());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSpriteFileName(), "game/puzzle/jigsaw/jigsaw3_final.png");
    // Compared after scaling, because the picture is fitted to the 998 wide window of the frame
    // whatever its own size is.
    EXPECT_NEAR(copy->getContentSize().width * copy->getScale(), 998.0f, 0.5f);

    // The close handler is called directly and the camera must be usable straight away, with no
    // time advanced between.
    photo->onCloseClick(nullptr, nullptr);
    EXPECT_TRUE(camera->isEnabled());
}

}  // namespace
