/*
 * Checks the beach game's plain rules for glass codes, place draws and push direction, then plays
 * the scene by touch. The fixture opens a seeded scene and offers one helper per job: sweeping,
 * wiping, mending windows, netting and picking up. The helpers look at what is still lying about,
 * wait for the tool to be ready and drag it, so they work with whatever the draw has placed.
 * Mending goes through a separate dialog that the scene hands out and that has to go when the
 * scene does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "../support/PackSceneTest.h"
#include "Classes/game/P010_Beach/P010_Beach.h"
#include "Classes/game/P010_Beach/P010_Dialog.h"
#include "engine/base/WeakRef.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"

namespace {

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself

// Pads the number to three digits, so named("yachtWindow", 2) gives "yachtWindow002".
std::string named(const char* prefix, int n) { return YRUtils::stringAddInt(prefix, n, 3); }

TEST(BeachRules, GlassCodesReadBackAsWindowCutAndPiece) {
    struct Case {
        int window, pieces, piece, code;
    };
    // The hundreds hold the window, the tens the number of pieces less 2, and the units the piece.
    // Window 2 cut into 5 with piece 1 gives 2, 3, 1, so 231, and the picture path below takes its
    // glass3 from that middle digit.
    const Case cases[] = {
        {1, 3, 1, 111}, {1, 3, 3, 113}, {1, 5, 5, 135}, {2, 4, 2, 222}, {2, 5, 1, 231}, {3, 3, 2, 312}, {3, 5, 5, 335},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(P010_Dialog::pieceCode(c.window, c.pieces, c.piece), c.code);
        EXPECT_EQ(P010_Dialog::codeWindow(c.code), c.window);
        EXPECT_EQ(P010_Dialog::codeVariant(c.code), c.pieces - 2);
        EXPECT_EQ(P010_Dialog::codePiece(c.code), c.piece);
    }
    EXPECT_EQ(P010_Dialog::piecePicture(231), "game/p010/window2/glass3/glass1.png");
}

TEST(BeachRules, EveryDrawOfPlacesIsDistinctAndInRangeWhateverCameBefore) {
    struct Case {
        int count, of;
    };
    const Case cases[] = {{6, 10}, {6, 10}, {5, 5}};  // rubbish, then garbage from a fresh list, then floating
    // Each seed is set once for all three draws, so the second and third start from wherever the
    // one before left the generator.
    for (long seed = 1; seed <= 300; ++seed) {
        srand48(seed);
        for (const Case& c : cases) {
            const std::vector<int> places = P010_Beach::drawPlaces(c.count, c.of);
            ASSERT_EQ(static_cast<int>(places.size()), c.count) << "seed " << seed;
            // A set drops duplicates, so equal sizes prove that the places differ. For the draw of
            // 5 out of 5 this means that each place comes up once.
            EXPECT_EQ(std::set<int>(places.begin(), places.end()).size(), places.size()) << "seed " << seed;
            for (int place : places) EXPECT_TRUE(place >= 1 && place <= c.of) << "seed " << seed << ": " << place;
        }
    }
}

TEST(BeachRules, APushHeadsForTheHeapAndIsFlatWhenBothStandAtOneX) {
    struct Case {
        eng::Vec2 place, deposit;
        float rise;
    };
    // The rise belongs to a push of 100 sideways: the height difference times 100, divided by the
    // sideways distance. From (380, 230) to (120, 40) that is -190 over 260, about -73.1, and from
    // (400, 20) it is 20 over 280, about 7.1.
    const Case cases[] = {
        {{380, 230}, {120, 40}, -100.0f * 190 / 260},  // down towards the heap
        {{560, 40}, {120, 40}, 0.0f},                  // level with it
        {{400, 20}, {120, 40}, 100.0f * 20 / 280},     // up towards it
        {{120, 200}, {120, 40}, 0.0f},                 // the same x: no division by zero
    };
    for (const Case& c : cases) {
        const float rise = P010_Beach::pushRise(c.place, c.deposit);
        EXPECT_TRUE(std::isfinite(rise));
        EXPECT_NEAR(rise, c.rise, 1e-3f);
    }
}

// Fixture for one running beach scene. Its helpers read `game` on each call, so open() has to come
// first, and pointers to nodes are good just as long as that scene is.
class Beach : public PackSceneTest {
protected:
    P010_Beach* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P010_Beach>(P010_Beach::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    eng::Node* node(const std::string& name) const { return layout()->getSubNode(name); }
    // Tools go by number: 1 sweeps, 2 wipes, 3 mends the windows, 4 nets and 5 picks up.
    YRSprite* tool(int tag) const { return layout()->getSubSprite(named("scrollProp", tag).c_str()); }
    YRBase* base(eng::Node* n) const { return YRBase::convertToYRBase(n); }
    static eng::Vec2 at(eng::Node* n) { return worldOf(n); }
    static eng::Vec2 middle(eng::Node* n) {
        // The bounding box is given in the parent's coordinates, so the parent does the
        // conversion. Using the box gives the visible middle wherever the anchor is.
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace(box.center());
    }
    // A finger's stroke through the points, 12 units a frame, as a child drags.
    void stroke(eng::Vec2 from, const std::vector<eng::Vec2>& points) {
        robot.press(from);
        robot.frame();
        eng::Vec2 now = from;
        for (const eng::Vec2& to : points) {
            // A leg of 100 units takes 9 moves, since 100 / 12 is 8.33 and is rounded up. Even a
            // tiny leg gets 2, so the scene still sees movement. Short steps matter because tools
            // act on what they pass over.
            const int moves = std::max(2, int(std::ceil(now.distance(to) / 12.0f)));
            for (int i = 1; i <= moves; ++i) {
                robot.move(now + (to - now) * (float(i) / moves));
                robot.frame();
            }
            robot.move(to);
            robot.frame();
            now = to;
        }
        robot.release(now);
        robot.frame();
    }
    void drag(eng::Node* n, eng::Vec2 to) { stroke(middle(n), {to}); }
    // A node that is no YRBase has no enabled state and counts as disabled.
    bool enabled(eng::Node* n) const { return base(n) && base(n)->isEnabled(); }
    bool waitEnabled(eng::Node* n) {
        // Being enabled is not enough: a tool on its way home still has actions running, and a
        // drag begins where the tool stands at that moment.
        return robot.waitUntil([&] { return enabled(n) && n->getNumberOfRunningActions() == 0; }, 3.0f);
    }
    bool dialogShown() const {
        P010_Dialog* dialog = game->getGlassDialog();
        // The dialog's parent is taken to be the modal frame around it. Without a parent it cannot
        // be on screen, so that is checked before the frame is asked.
        return dialog && dialog->getParent() && static_cast<QVModalDialog*>(dialog->getParent())->isShown();
    }

    // ---- the jobs, by touch ----
    void sweepAll() {
        // One stroke pushes rubbish towards the heap without necessarily getting it there, so
        // strokes repeat until the heap has formed. The limit of 80 ends the loop if nothing moves
        // on, and the assertion after it tells the two endings apart.
        for (int guard = 0; guard < 80 && !game->isHeapFormed(); ++guard) {
            ASSERT_TRUE(waitEnabled(tool(1)));
            eng::Node* piece = nullptr;
            // Takes the first place that still holds a child with tag 1, which is how a piece of
            // rubbish is recognised. Swept pieces are gone from their places, so the search moves
            // on by itself.
            for (int p = 1; p <= 10 && !piece; ++p)
                if (eng::Node* c = node(named("garbagePoint", p))->getChildByTag(1)) piece = c;
            ASSERT_NE(piece, nullptr);
            drag(tool(1), at(piece));
            robot.advance(0.3f);
        }
        ASSERT_TRUE(game->isHeapFormed());
    }
    void binTheHeap() {
        robot.advance(0.3f);
        // The heap itself is dragged here, not a tool. It has to be formed first, which is what
        // sweepAll() makes sure of.
        drag(node("garbageDeposit"), middle(node("trash")));
        robot.advance(1.0f);
    }
    void wipeAll() {
        eng::Node* surface = node("yachtSurface");
        // The box is in the coordinates of the surface's parent. The loops below stay in that
        // space, and each point is converted to the world just before the drag.
        const eng::Rect box = surface->getBoundingBox();
        // Three passes over a grid of 50 are the limit, and each loop stops once the job is done.
        for (int guard = 0; guard < 3 && !game->isJobDone(2); ++guard)
            for (float y = box.getMinY() + 25; y < box.getMaxY() && !game->isJobDone(2); y += 50)
                for (float x = box.getMinX() + 25; x < box.getMaxX() && !game->isJobDone(2); x += 50) {
                    // Gives up quietly if the wiper does not come back within 3 s. The caller's
                    // check of job 2 then reports it.
                    if (!waitEnabled(tool(2))) return;
                    drag(tool(2), surface->getParent()->convertToWorldSpace(eng::Vec2(x, y)));
                }
    }
    void openGlassDialog() {
        ASSERT_TRUE(waitEnabled(tool(3)));
        // The drag has to end on the window whose turn it is, so the current one is asked for each
        // time instead of being remembered.
        drag(tool(3), middle(node(named("yachtWindow", game->getCurrentWindow()))));
        ASSERT_TRUE(robot.waitUntil([&] { return dialogShown(); }, 3.0f));
    }
    // Fits the dialog's pieces of the shown window; `limit` of them at most.
    int fitPieces(int limit = 10) {
        P010_Dialog* dialog = game->getGlassDialog();
        int fitted = 0;
        for (int i = 1; i <= P010_Dialog::kMaxPieces && fitted < limit; ++i) {
            YRSprite* piece = dialog->getSubSprite(("Image_" + std::to_string(i)).c_str());
            // Leaves out pieces that are hidden, as fitted ones are, or that cannot be taken.
            if (!piece || !piece->isVisible() || !enabled(piece)) continue;
            // The tray holds pieces of both broken windows, and those of the other one would be
            // sent back.
            if (P010_Dialog::codeWindow(piece->getTag()) != dialog->getShownWindow()) continue;
            // Slots are tagged with the piece number alone, since the slot group belongs to the
            // shown window. A piece with code 231 goes to the slot with tag 1.
            eng::Node* slot = dialog->getSlotGroup()->getChildByTag(P010_Dialog::codePiece(piece->getTag()));
            drag(piece, at(slot));
            robot.advance(0.3f);
            ++fitted;
        }
        return fitted;
    }
    // The net, too, takes the first thing it passes over.
    void netAll() {
        for (int guard = 0; guard < 10 && game->getNettedCount() < 5; ++guard) {
            eng::Node* piece = nullptr;
            for (int p = 1; p <= 5 && !piece; ++p) piece = node(named("floatingPoint", p))->getChildByTag(1);
            ASSERT_NE(piece, nullptr);
            ASSERT_TRUE(waitEnabled(tool(4)));
            // One stroke does both halves of the job: it passes over the piece to catch it and
            // goes on to the bin without letting go. Aiming 37 up and to the right of the piece
            // brings the net over it.
            stroke(middle(tool(4)), {middle(piece) + eng::Vec2(37, 37), middle(node("trash"))});
            robot.advance(0.8f);
        }
    }
    // The picker takes the first thing its jaw passes over on the way.
    void clampAll() {
        for (int p = 1; p <= 10; ++p) {
            eng::Node* place = node(named("trashPoint", p));
            // A hidden place is treated as empty, so it is skipped along with places that were
            // given no rubbish.
            eng::Node* piece = place->isVisible() ? place->getChildByTag(1) : nullptr;
            if (!piece) continue;
            ASSERT_TRUE(waitEnabled(tool(5)));
            // Picking up takes two drags: this one catches a piece and the next carries it to the
            // bin. Both are aimed up and to the right, because the jaw is not in the middle of the
            // picker's picture.
            drag(tool(5), middle(piece) + eng::Vec2(40, 80));
            // A caught piece hangs under clickLater with its own tag. Without this check a miss
            // would show up only later, as a wrong count.
            ASSERT_NE(node("clickLater")->getChildByTag(P010_Beach::kTagCatch), nullptr) << "on the way to place " << p;
            drag(tool(5), middle(node("trash")) + eng::Vec2(90, 50));
            robot.advance(0.8f);
            // If the jaw caught something else on the way, this place still shows its piece.
            // Stepping back makes the loop's increment land on the same place again.
            if (place->isVisible()) --p;  // another one was taken: this one again
        }
        EXPECT_EQ(game->getClampedCount(), 6);
    }

    P010_Beach* game = nullptr;
};

TEST_F(Beach, TheSetUpPlacesEverythingApartAndBreaksExactlyTwoWindowsInTheCycle) {
    std::set<int> firstWindows;
    for (long seed : {1L, 2L, 3L, 5L, 8L, 13L, 21L, 34L}) {
        SCOPED_TRACE(seed);
        ASSERT_NE(open(seed), nullptr);
        struct Draw {
            // Held by reference, so a Draw must not outlive the scene opened in this round of the
            // loop.
            const std::vector<int>& places;
            size_t count;
            int of;
        };
        const Draw draws[] = {{game->getRubbishPlaces(), 6, 10}, {game->getGarbagePlaces(), 6, 10},
                              {game->getFloatingPlaces(), 5, 5}};
        for (const Draw& d : draws) {
            EXPECT_EQ(d.places.size(), d.count);
            EXPECT_EQ(std::set<int>(d.places.begin(), d.places.end()).size(), d.count);
            for (int place : d.places) EXPECT_TRUE(place >= 1 && place <= d.of) << place;
        }
        const int first = game->getFirstWindow();
        firstWindows.insert(first);
        // A window node is visible while the window is broken, so the broken ones are read from
        // the layout and then compared with what the game reports.
        std::set<int> broken;
        for (int w = 1; w <= 3; ++w)
            if (node(named("yachtWindow", w))->isVisible()) broken.insert(w);
        EXPECT_EQ(broken, (std::set<int>{first, P010_Beach::nextWindow(first)}));
        ASSERT_EQ(game->getPieceCounts().size(), 3u);
        size_t pieces = 0;
        for (int w : broken) {
            // Windows count from 1 and the vector from 0. A broken window is cut into 3 to 5
            // pieces.
            const int n = game->getPieceCounts()[w - 1];
            EXPECT_TRUE(n >= 3 && n <= 5) << n;
            pieces += n;
        }
        EXPECT_EQ(game->getGlassCodes().size(), pieces);
        for (int code : game->getGlassCodes()) EXPECT_EQ(broken.count(P010_Dialog::codeWindow(code)), 1u) << code;
        EXPECT_GT(game->getWindowCellTotal(), 10) << "the yacht has dirt to wipe";
    }
    // A set with more than one entry after eight seeds means that the first window is not a fixed
    // choice.
    EXPECT_GT(firstWindows.size(), 1u) << "the first broken window is drawn";
}

TEST_F(Beach, OnlyAPieceOfTheShownWindowFitsAndOnlyOnItsOwnSlot) {
    ASSERT_NE(open(4), nullptr);
    robot.advance(kIntroSeconds);
    openGlassDialog();
    robot.advance(1.0f);
    P010_Dialog* dialog = game->getGlassDialog();
    YRSprite* own = nullptr;
    YRSprite* other = nullptr;
    for (int i = 1; i <= P010_Dialog::kMaxPieces; ++i) {
        YRSprite* piece = dialog->getSubSprite(("Image_" + std::to_string(i)).c_str());
        if (!piece->isVisible()) continue;
        if (P010_Dialog::codeWindow(piece->getTag()) == dialog->getShownWindow()) {
            // Piece 1 is picked for both windows, so that in the first case the window alone is
            // wrong and the piece number is right.
            if (!own && P010_Dialog::codePiece(piece->getTag()) == 1) own = piece;
        } else if (!other && P010_Dialog::codePiece(piece->getTag()) == 1) {
            other = piece;
        }
    }
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    eng::Node* slot1 = dialog->getSlotGroup()->getChildByTag(1);
    eng::Node* slot2 = dialog->getSlotGroup()->getChildByTag(2);
    struct Case {
        const char* name;
        YRSprite* piece;
        eng::Vec2 to;
        bool fits;
    };
    // The order matters: a miss sends the piece back and leaves it usable, while the fit hides
    // both piece and slot and so has to come last. The offset (30, -30) is about 42.4 away in a
    // straight line and still has to fit, so the 40 points are not a radius.
    const Case cases[] = {
        {"the other window's piece 1 on slot 1", other, at(slot1), false},
        {"piece 1 on slot 2", own, at(slot2), false},
        {"piece 1 just beyond 40 points of slot 1", own, at(slot1) + eng::Vec2(45, 0), false},
        {"piece 1 within 40 points of slot 1", own, at(slot1) + eng::Vec2(30, -30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::Vec2 home = at(c.piece);
        drag(c.piece, c.to);
        robot.advance(0.4f);
        // A fit hides the slot as well as the piece, so both must change together or not at all.
        EXPECT_EQ(!slot1->isVisible(), c.fits);
        EXPECT_EQ(!c.piece->isVisible(), c.fits);
        if (!c.fits) EXPECT_LT(at(c.piece).distance(home), 1.0f) << "back in the tray";
    }
}

TEST_F(Beach, CloseRepairsNothingKeepsWhatFitsAndReopensTheSameWindow) {
    ASSERT_NE(open(6), nullptr);
    robot.advance(kIntroSeconds);
    const int window = game->getCurrentWindow();
    openGlassDialog();
    robot.advance(1.0f);
    // Fitting a single piece leaves the window unfinished, since it has at least 3. This is the
    // state that closing must preserve.
    ASSERT_EQ(fitPieces(1), 1);
    P010_Dialog* dialog = game->getGlassDialog();
    int hidden = 0;
    // A hidden slot stands for a fitted piece, so the number of hidden ones measures the progress.
    for (eng::Node* slot : dialog->getSlotGroup()->getChildren()) hidden += slot->isVisible() ? 0 : 1;
    ASSERT_EQ(hidden, 1);

    robot.tap(middle(dialog->getSubButton("close")));
    robot.advance(1.0f);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_EQ(game->getCurrentWindow(), window);
    EXPECT_TRUE(node(named("yachtWindow", window))->isVisible()) << "still broken";
    EXPECT_FALSE(game->isJobDone(3));

    // Opened again by the same drag of the tool, so the test also shows that closing leaves the
    // tool usable.
    openGlassDialog();
    EXPECT_EQ(dialog->getShownWindow(), window);
    hidden = 0;
    for (eng::Node* slot : dialog->getSlotGroup()->getChildren()) hidden += slot->isVisible() ? 0 : 1;
    EXPECT_EQ(hidden, 1) << "the fitted piece stays fitted";
}

TEST_F(Beach, TheWindowJobEndsAfterExactlyTheTwoBrokenWindows) {
    ASSERT_NE(open(10), nullptr);
    robot.advance(kIntroSeconds);
    const int first = game->getFirstWindow();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(game->isJobDone(3));
        const int window = game->getCurrentWindow();
        // The second round has to move on to the next window in the cycle, which is the other
        // broken one.
        EXPECT_EQ(window, round == 0 ? first : P010_Beach::nextWindow(first));
        openGlassDialog();
        robot.advance(1.0f);
        // The count of pieces dragged must match the cut of this window, so none was missing from
        // the tray or offered twice.
        EXPECT_EQ(fitPieces(), game->getPieceCounts()[window - 1]);
        robot.advance(1.0f);
        EXPECT_FALSE(node(named("yachtWindow", window))->isVisible()) << "mended";
    }
    EXPECT_TRUE(game->isJobDone(3));
    EXPECT_FALSE(enabled(tool(3)));
    for (int w = 1; w <= 3; ++w) EXPECT_FALSE(node(named("yachtWindow", w))->isVisible());
}

TEST_F(Beach, AfterTheHeapFormsAnEmptyPickerReleaseLeavesTheBroomAndHeapAlone) {
    ASSERT_NE(open(12), nullptr);
    robot.advance(kIntroSeconds);
    sweepAll();
    robot.advance(0.5f);
    EXPECT_FALSE(enabled(tool(1)));
    const int swept = game->getSweptCount();
    // Taken as a baseline, because the waiting heap already has its own action running. A second
    // one started by the empty release would raise the number.
    const size_t heapActions = node("garbageDeposit")->getNumberOfRunningActions();

    ASSERT_TRUE(waitEnabled(tool(5)));
    // Up the right edge, clear of everything on the sand: nothing to pick.
    stroke(middle(tool(5)), {eng::Vec2(1330, 230), eng::Vec2(1345, 700)});
    robot.advance(0.5f);
    EXPECT_FALSE(enabled(tool(1))) << "the broom stays put away";
    EXPECT_TRUE(enabled(tool(2)));
    EXPECT_EQ(game->getSweptCount(), swept);
    EXPECT_EQ(node("garbageDeposit")->getNumberOfRunningActions(), heapActions) << "one pulse, not two";

    binTheHeap();
    EXPECT_TRUE(game->isJobDone(1));
    EXPECT_FALSE(node("garbageDeposit")->isVisible());
}

TEST_F(Beach, WhileThePickerHoldsAPieceTheOtherToolsWait) {
    ASSERT_NE(open(14), nullptr);
    robot.advance(kIntroSeconds);
    eng::Node* piece = nullptr;
    // The first filled place will do, as it does not matter which piece the picker holds.
    for (int p = 1; p <= 10 && !piece; ++p) piece = node(named("trashPoint", p))->getChildByTag(1);
    ASSERT_NE(piece, nullptr);
    drag(tool(5), middle(piece) + eng::Vec2(40, 80));
    // Letting go away from the bin does not drop the piece: the picker keeps it, and tools 1 to 4
    // stay disabled until the piece is in the bin.
    robot.advance(0.3f);
    for (int t = 1; t <= 4; ++t) EXPECT_FALSE(enabled(tool(t))) << t;
    drag(tool(5), middle(node("trash")) + eng::Vec2(90, 50));
    robot.advance(0.8f);
    EXPECT_EQ(game->getClampedCount(), 1);
    for (int t = 1; t <= 4; ++t) EXPECT_TRUE(enabled(tool(t))) << t;
}

TEST_F(Beach, PlayedByTouchToTheEndTheYachtSailsFromItsOwnPlaceAndTheMapIsAskedFor) {
    ASSERT_NE(open(7), nullptr);
    robot.advance(kIntroSeconds);
    // The picking comes first in this play and the netting last, so it is the netting that
    // completes the set and sends the yacht off.
    clampAll();
    EXPECT_TRUE(game->isJobDone(5));
    sweepAll();
    binTheHeap();
    EXPECT_TRUE(game->isJobDone(1));
    wipeAll();
    EXPECT_TRUE(game->isJobDone(2));
    // Multiplying avoids a rounded division: with 120 cells in all, at most 12 may be left.
    EXPECT_LE(game->getWindowCellsLeft() * 10, static_cast<size_t>(game->getWindowCellTotal()));
    for (int round = 0; round < 2; ++round) {
        openGlassDialog();
        robot.advance(1.0f);
        fitPieces();
        robot.advance(1.0f);
    }
    EXPECT_TRUE(game->isJobDone(3));
    netAll();
    EXPECT_EQ(game->getNettedCount(), 5);
    ASSERT_TRUE(game->isJobDone(4));

    // Read at once, while the yacht is still the reference, since the ship that takes its place
    // starts from this box and soon moves away.
    const eng::Rect yachtBox = node("yacht")->getBoundingBox();
    robot.frame();
    YRSkeletonAnimation* ship = nullptr;
    for (eng::Node* child : layout()->getChildren())
        if (auto* s = dynamic_cast<YRSkeletonAnimation*>(child); s && s->getLocalZOrder() == 9) ship = s;
    // The ship has no name to look up, so it is found as the skeleton animation at depth 9 among
    // the layout's children.
    ASSERT_NE(ship, nullptr);
    EXPECT_GE(ship->getPositionX(), yachtBox.getMidX() - 1) << "sails off to the right";
    // It sails level: its y is where it set off.
    EXPECT_NEAR(ship->getPositionY(), yachtBox.getMinY() - 50, 1.0f) << "from the yacht's foot, not from an x";
    EXPECT_FALSE(node("yacht")->isVisible());
    // The last job is done but the game is not finished until the ship has sailed. The wait below
    // covers that time with 0.2 s to spare.
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(P010_Beach::kShipSeconds + 0.2f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 10);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
    EXPECT_EQ(game->getGlassDialog(), nullptr);
}

TEST_F(Beach, LeavingEarlyFreesTheGlassDialog) {
    ASSERT_NE(open(3), nullptr);
    robot.advance(kIntroSeconds);
    // A weak reference watches the dialog without keeping it alive. A strong one would itself
    // prevent the release this test looks for.
    eng::WeakRef<P010_Dialog> dialog(game->getGlassDialog());
    ASSERT_NE(dialog.get(), nullptr);
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    // The scene behind this pointer goes away with the replacement, so it is cleared before
    // anything can use it. The half second after it lets the change of scene take place.
    game = nullptr;
    robot.advance(0.5f);
    EXPECT_EQ(dialog.get(), nullptr) << "the dialog goes with the scene";
}

}  // namespace

