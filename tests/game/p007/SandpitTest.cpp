/*
 * Drives the sandpit game through simulated touches and checks how its scene, tools and dialogs
 * respond. A fixture opens the scene with a fixed random seed, looks nodes up by name in the
 * game's layout and offers helpers that each play one stage. The stages build on each other: the
 * intro must pass, then the rope has to catch the girl and the button presses pull her out, before
 * the tools slide in and can be dragged. Simulated time moves through the robot, so the waits
 * after a touch are part of each helper's contract. Two further tests call the static choosing and
 * dealing functions directly, with no scene open.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../support/PackSceneTest.h"
#include "Classes/game/P007_Sandpit/P007_Sandpit.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"
#include "Classes/common/AppDelegate.h"

namespace {

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself

// A node's position is given in its parent's space, so the parent does the conversion; the node
// must therefore already have a parent. The result is the point the robot touches.
eng::Vec2 at(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

eng::Vec2 middle(const eng::Rect& rect) { return eng::Vec2(rect.getMidX(), rect.getMidY()); }

class Sandpit : public PackSceneTest {
protected:
    // The seed has to be set before createScene, so that random choices made while the scene is
    // built repeat from run to run. Calling it again within a test replaces the game that the
    // helpers work on.
    P007_Sandpit* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P007_Sandpit>(P007_Sandpit::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    eng::Node* node(const char* name) const { return layout()->getSubNode(name); }
    YRSprite* sprite(const char* name) const { return layout()->getSubSprite(name); }
    YRSprite* rope() const { return sprite("rope"); }

    bool ropeIsUp() const { return at(rope()).y >= game->getRopeTopY() - 2; }
    // Compared in world space, because the rope's own position is relative to the panel it hangs
    // in. The tolerance is half a unit here, against the 2 units below the top that ropeIsUp still
    // accepts.
    bool ropeIsAtTop() const { return std::fabs(at(rope()).y - game->getRopeTopY()) < 0.5f; }
    // Over her means less than 40 units to either side of rope_H, measured horizontally; the
    // height plays no part.
    bool ropeIsOverHer() const { return std::fabs(at(rope()).x - at(node("rope_H")).x) < 40; }

    // Waits for the rope to hang over her and drops it.
    void hook() {
        // Three things must hold in the same frame: the rope is at rest at the top, it is over
        // her, and the button's world y is above 0, so that a tap can reach it. The helper returns
        // void because gtest's ASSERT macros leave a function with a bare return.
        ASSERT_TRUE(robot.waitUntil([&] { return ropeIsAtTop() && ropeIsOverHer() && at(node("downButton")).y > 0; }, 12.0f));
        robot.tap(at(node("downButton")));
        robot.advance(0.8f);
        // The visibility of rope_H is the sign of a catch: it shows after a hit and stays hidden
        // after a miss.
        ASSERT_TRUE(node("rope_H")->isVisible()) << "the rope caught her";
    }
    void pullOut() {
        YRButton* up = layout()->getSubButton("upButton");
        ASSERT_NE(up, nullptr);
        // The presses are spaced 0.35 s apart, a calm pace; a separate test covers presses that
        // come faster.
        for (int press = 0; press < P007_Sandpit::kPullPresses; ++press) {
            robot.tap(at(up));
            robot.advance(0.35f);
        }
        robot.advance(1.5f);  // the pit sinks, the tools slide in
    }
    void rescue() {
        robot.advance(kIntroSeconds);
        hook();
        pullOut();
        ASSERT_TRUE(toolsAreIn());
    }
    // Slid in means that tool_left has reached local x 0, give or take half a unit. This is the
    // condition that rescue() leaves behind for the tool helpers.
    bool toolsAreIn() const { return std::fabs(node("tool_left")->getPositionX()) < 0.5f; }

    // Holds the drier with its nozzle on `patch` and blows `moves` times there.
    // Returns where the finger is.
    eng::Vec2 blowOn(YRSprite* patch, int moves, bool lift = true) {
        YRSprite* drier = sprite("drier");
        eng::Node* nozzle = drier->getChildByTag(P007_Sandpit::kTagDrierNozzle);
        const eng::Vec2 grip = at(drier);
        // The nozzle child is optional. Without it the drier's own position stands in as the
        // blowing point, so over becomes simply the middle of the patch.
        const eng::Vec2 blowFrom = nozzle ? middle(YRBase::convertToYRBase(nozzle)->getContentRectInWorld()) : grip;
        // The finger holds the grip, not the nozzle, so the grip is shifted by the distance from
        // nozzle to patch. With the nozzle 100 units left of the grip and the patch centred at
        // (500, 300), the finger goes to (600, 300).
        const eng::Vec2 over = grip + (middle(patch->getContentRectInWorld()) - blowFrom);
        robot.press(grip);
        // Ten small steps carry the drier over as a dragging finger would. The last step has i /
        // 10 equal to 1, so the finger ends exactly on over, even when moves is 0.
        for (int i = 1; i <= 10; ++i) robot.move(eng::Vec2::lerp(grip, over, i / 10.0f));
        // To and fro by a unit: every move is one blow.
        for (int i = 0; i < moves; ++i) robot.move(over + eng::Vec2(i % 2 ? 0.0f : 1.0f, 0));
        // With lift false the finger stays down at the returned point, and the caller goes on
        // moving it from there.
        if (lift) {
            robot.release(over);
            robot.advance(0.5f);
        }
        return over;
    }
    void blowAllSand() {
        // The front patch is fetched anew on each pass, since a finished patch leaves the list.
        // The 260 moves are more than the 206 blows one patch takes, and the size check ends the
        // loop if a pass removes nothing.
        while (!game->getSandPatches().empty()) {
            const size_t before = game->getSandPatches().size();
            blowOn(game->getSandPatches().front(), 260);
            ASSERT_LT(game->getSandPatches().size(), before);
        }
    }
    void coolAllSwellings() {
        // Works like the sand loop: one drag of the ice bag must take one swelling off the list,
        // or the assertion stops the loop. The bag has to be back home before the next pass reads
        // its position.
        while (!game->getSwellings().empty()) {
            const size_t before = game->getSwellings().size();
            YRSprite* bag = sprite("icebag");
            robot.drag(at(bag), middle(game->getSwellings().front()->getContentRectInWorld()), 12);
            robot.advance(2.3f);  // cooled, then home
            ASSERT_LT(game->getSwellings().size(), before);
        }
    }

    // The puzzle's layer for the hairpin being mended.
    eng::Node* chipLayer() const {
        // If the dialog has no layout, content is null, each lookup gives null and the method
        // returns null, which its callers assert against. Otherwise the first visible chip layer
        // is the one in play.
        YRLayerJson1x* content = layoutIn(game->getPuzzleDialog());
        for (int set = 1; set <= P007_Sandpit::kChipSets; ++set) {
            eng::Node* layer = content ? content->getSubNode("chip" + std::to_string(set) + "_layer") : nullptr;
            if (layer && layer->isVisible()) return layer;
        }
        return nullptr;
    }
    std::vector<YRSprite*> spritesOf(eng::Node* layer, const char* name) const {
        // Copies the pointers into a list of its own, so callers can drag pieces about without
        // walking the layer's live child list. Children that are not sprites are skipped.
        std::vector<YRSprite*> list;
        for (eng::Node* child : layer->getChildByName(name)->getChildren())
            if (auto* s = dynamic_cast<YRSprite*>(child)) list.push_back(s);
        return list;
    }
    static std::string held(std::string picture) {
        // A loose piece and its target share a picture name except for the ending: chip3_1.png
        // becomes chip3_2.png. Both endings are 6 characters long, which is the count replaced. A
        // name without the _1.png ending comes back unchanged.
        const size_t where = picture.rfind("_1.png");
        if (where != std::string::npos) picture.replace(where, 6, "_2.png");
        return picture;
    }
    // Taps the broken hairpin and lays every right chip on its place.
    void mendHairpin() {
        robot.tap(at(sprite("debris")));
        robot.advance(1.0f);
        eng::Node* layer = chipLayer();
        ASSERT_NE(layer, nullptr);
        // For each target the tray is read again and the first visible piece that still carries
        // the "debris" mark and has the matching picture is dragged there. The break keeps a
        // second matching piece from being laid on the same target.
        for (YRSprite* target : spritesOf(layer, "ori_layer"))
            for (YRSprite* piece : spritesOf(layer, "tool_layer"))
                if (piece->isVisible() && piece->getUserString() == "debris" &&
                    held(piece->getSpriteFileName()) == target->getSpriteFileName()) {
                    robot.drag(at(piece), at(target), 10);
                    robot.advance(0.5f);
                    break;
                }
        robot.advance(1.0f);
    }
    void putHairpinOn() {
        YRSprite* pin = sprite("debris");
        // The drop point is the sister's hairpin bone in world space, read at the moment of the
        // drag.
        robot.drag(at(pin), game->getSister()->getBoneWorldPosition("hairpin"), 15);
        robot.advance(0.5f);
    }
    YRLayerJson1x* shoes() const { return layoutIn(game->getShoesDialog()); }
    // Leaves the dialog open with the four piles carried to the bucket. For each pile the shovel
    // is picked up twice: once to scoop, once to tip.
    void emptyShoes() {
        robot.tap(at(sprite("shovel")));
        robot.advance(1.0f);
        ASSERT_NE(shoes(), nullptr);
        YRSkeletonAnimation* shovel = shoes()->getSubSkeleton("shovelAni");
        for (const char* name : {"sandL1", "sandL2", "sandR1", "sandR2"}) {
            SCOPED_TRACE(name);
            const eng::Vec2 grip = at(shovel);
            robot.press(grip);
            robot.advance(0.3f);  // it jumps to the finger first
            // The finger lets go 30 units right of and 80 above the pile's position, not on the
            // position itself.
            const eng::Vec2 onPile = at(shoes()->getSubSprite(name)) + eng::Vec2(30, 80);
            for (int i = 1; i <= 12; ++i) robot.move(eng::Vec2::lerp(grip, onPile, i / 12.0f));
            robot.release(onPile);
            // Checked directly after the release, before any time passes: a user tag of 1 means
            // the shovel took sand from this pile. Without that the trip to the bucket would prove
            // nothing.
            ASSERT_EQ(shovel->getUserTag(), 1) << "loaded";
            robot.advance(1.0f);  // scooped; the bucket comes
            // The shovel has moved since it was first gripped, so its place is read again before
            // the second press.
            const eng::Vec2 from = at(shovel);
            robot.press(from);
            robot.advance(0.3f);
            // The bucket slides in after the scoop, so its rectangle is measured here, once it has
            // had time to arrive.
            const eng::Vec2 bucket = middle(shoes()->getSubSprite("bucket")->getContentRectInWorld());
            for (int i = 1; i <= 12; ++i) robot.move(eng::Vec2::lerp(from, bucket, i / 12.0f));
            robot.release(bucket);
            robot.advance(2.0f);  // tipped into the bucket, which slides out again
        }
    }

    // Set by open(), which must run before a helper that reads the scene.
    P007_Sandpit* game = nullptr;
};

// Plays the stages in one go and checks the task count on the way: sand and swellings make 2, the
// hairpin 3, the shoes 4. The fourth task does not finish the game at once; that takes up to
// another second, and the map request follows later still.
TEST_F(Sandpit, PlayedByTouchToTheEndItFinishesAndAsksForTheMap) {
    ASSERT_NE(open(3), nullptr);
    rescue();
    blowAllSand();
    coolAllSwellings();
    EXPECT_EQ(game->getFinishedTasks(), 2);
    mendHairpin();
    ASSERT_TRUE(game->isHairpinRepaired());
    putHairpinOn();
    EXPECT_EQ(game->getFinishedTasks(), 3);
    emptyShoes();
    EXPECT_TRUE(node("shoes")->isVisible() && node("shoes_1")->isVisible()) << "clean shoes by her feet";
    EXPECT_EQ(game->getFinishedTasks(), 4);
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(1.0f);  // her thanks, then the finish
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 7);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(2.1f);
    EXPECT_TRUE(Loading::s_isLoading) << "the map is asked for 2 s after the finish";
}

// The number chosen is the smaller of 3 and the number of children, so an empty layer gives an
// empty list. Two seeds guard against a result that holds for one random order alone.
TEST_F(Sandpit, ThreeDistinctPatchesAreChosenFromAnyLayerAndFewerFromASmallOne) {
    struct Case {
        int children;
        size_t chosen;
    };
    const Case cases[] = {{0, 0}, {2, 2}, {3, 3}, {10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        for (long seed : {1L, 8L}) {
            YRUtils::setFixedRandomSeed(seed);
            eng::RefPtr<YRLayer> layer(YRLayer::create());
            for (int i = 0; i < c.children; ++i) {
                YRSprite* patch = YRSprite::create();
                // Patches start hidden, so a visible one afterwards must have been shown by
                // chooseSandPatches.
                patch->setVisible(false);
                layer->addChild(patch);
            }
            const std::vector<YRSprite*> chosen = P007_Sandpit::chooseSandPatches(layer.get());
            EXPECT_EQ(chosen.size(), c.chosen);
            // A set drops repeated pointers, so equal sizes mean that no patch was picked twice.
            EXPECT_EQ(std::set<YRSprite*>(chosen.begin(), chosen.end()).size(), chosen.size()) << "distinct";
            int marked = 0;
            for (eng::Node* child : layer->getChildren()) {
                auto* patch = static_cast<YRSprite*>(child);
                const bool isChosen = std::find(chosen.begin(), chosen.end(), patch) != chosen.end();
                EXPECT_EQ(patch->getUserTag(), isChosen ? 1 : 0);
                EXPECT_EQ(patch->isVisible(), isChosen);
                marked += isChosen;
            }
            // Counts the layer's children found among the chosen. A pointer from outside the layer
            // would leave this count short.
            EXPECT_EQ(static_cast<size_t>(marked), c.chosen);
        }
    }
}

// Covers equal numbers, spare holders, spare candidates and no candidates. With 6 holders and 10
// candidates, 6 pieces are dealt and 4 candidates remain in the list; with 12 holders and 10
// candidates, 2 holders stay hidden.
TEST_F(Sandpit, PiecesAreDealtToAsManyHoldersAsThereAreCandidates) {
    struct Case {
        int holders, candidates;
        int dealt, leftOver;
    };
    const Case cases[] = {{10, 10, 10, 0}, {12, 10, 10, 0}, {6, 10, 6, 4}, {3, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.holders) + " holders, " + std::to_string(c.candidates) + " candidates");
        YRUtils::setFixedRandomSeed(5);
        // The reference-counted list keeps the sprites alive; holders has plain pointers to the
        // same sprites, in the form dealPieces takes.
        std::vector<eng::RefPtr<YRSprite>> owned;
        std::vector<YRSprite*> holders;
        for (int i = 0; i < c.holders; ++i) {
            owned.emplace_back(YRSprite::create());
            holders.push_back(owned.back().get());
        }
        std::vector<eng::RefPtr<YRSprite>> candidates;
        std::set<std::string> pictures;
        for (int i = 0; i < c.candidates; ++i) {
            // Six pictures to a folder: i = 0 gives chip1/chip1_2.png and i = 7 gives
            // chip2/chip2_2.png. The ten names are all different, which the count of dealt
            // pictures relies on.
            const std::string picture = "game/p007/chip/chip" + std::to_string(i / 6 + 1) + "/chip" +
                                        std::to_string(i % 6 + 1) + "_2.png";
            candidates.emplace_back(YRSprite::spriteWithoutLoad(picture.c_str()));
            pictures.insert(picture);
        }
        P007_Sandpit::dealPieces(holders, candidates);
        std::set<std::string> dealt;
        for (YRSprite* holder : holders) {
            // The "debris" mark is what tells a holder in play from a spare one; mendHairpin picks
            // its pieces by the same mark.
            if (holder->getUserString() != "debris") {
                EXPECT_FALSE(holder->isVisible()) << "a spare holder stays out of the game";
                continue;
            }
            EXPECT_TRUE(pictures.count(holder->getSpriteFileName())) << holder->getSpriteFileName();
            dealt.insert(holder->getSpriteFileName());
        }
        // The set holds picture names, so a candidate dealt twice would make it smaller than
        // expected. The second check shows that dealt candidates are taken out of the list passed
        // in.
        EXPECT_EQ(static_cast<int>(dealt.size()), c.dealt) << "each candidate once";
        EXPECT_EQ(static_cast<int>(candidates.size()), c.leftOver);
    }
}

TEST_F(Sandpit, TheRopeRisesToTheTopInWorldSpaceAndOnlyDropsFromThere) {
    ASSERT_NE(open(4), nullptr);
    // The rope hangs in a panel of its own, raised above the layout's origin.
    ASSERT_NE(rope()->getParent()->getPositionY(), 0.0f);
    robot.advance(kIntroSeconds);
    ASSERT_TRUE(robot.waitUntil([&] { return ropeIsAtTop(); }, 3.0f)) << "it comes to hang at the height of pos1";
    robot.advance(0.5f);
    EXPECT_NEAR(at(rope()).y, game->getRopeTopY(), 0.5f) << "and stays there";

    // This time the rope must not be over her, so that the drop misses and the way back up can be
    // watched.
    ASSERT_TRUE(robot.waitUntil([&] { return ropeIsAtTop() && !ropeIsOverHer() && at(node("downButton")).y > 0; }, 8.0f));
    robot.tap(at(node("downButton")));
    robot.advance(0.5f);
    EXPECT_NEAR(at(rope()).y, game->getRopeTopY() - P007_Sandpit::kRopeDrop, 1.0f) << "dropped";
    robot.advance(0.2f);
    EXPECT_FALSE(node("rope_H")->isVisible()) << "missed her";
    ASSERT_FALSE(ropeIsUp()) << "rising again";
    // The height just before the second tap. If that tap started a new drop, the rope would be
    // lower than this 0.1 s later, not higher.
    const float rising = at(rope()).y;
    robot.tap(at(node("downButton")));
    robot.advance(0.1f);
    EXPECT_GT(at(rope()).y, rising) << "a tap while it rises does nothing";
    robot.advance(0.4f);
    EXPECT_NEAR(at(rope()).y, game->getRopeTopY(), 0.5f) << "back at the top half a second after it began to rise";
    // A miss costs nothing lasting: the rope can be dropped again and still catch her.
    hook();
}

TEST_F(Sandpit, TenPressesPullHerOutAndTheEleventhIsRefused) {
    ASSERT_NE(open(6), nullptr);
    robot.advance(kIntroSeconds);
    hook();
    YRButton* up = layout()->getSubButton("upButton");
    // Quick presses land during the pit's shake and still count.
    for (int press = 1; press <= P007_Sandpit::kPullPresses; ++press) {
        robot.tap(at(up));
        robot.advance(0.05f);
        EXPECT_EQ(game->getUpPresses(), press);
    }
    // One press too many leaves the counter at kPullPresses, and the tools still come in.
    robot.tap(at(up));
    EXPECT_EQ(game->getUpPresses(), P007_Sandpit::kPullPresses);
    robot.advance(1.5f);
    EXPECT_TRUE(toolsAreIn());
}

// The pit sinks by its own distance wherever the background stands: a layout
// whose background ends higher still brings the tools.
TEST_F(Sandpit, TheToolsComeWhereverTheBackgroundEndsItsSink) {
    for (float raise : {0.0f, 600.0f}) {
        SCOPED_TRACE(raise);
        ASSERT_NE(open(2), nullptr);
        // Raised before the intro has passed, so the whole sink starts from the new height. The
        // pass with 0 is the unchanged layout, for comparison.
        node("bg")->setPositionY(node("bg")->getPositionY() + raise);
        robot.advance(kIntroSeconds);
        hook();
        pullOut();
        EXPECT_TRUE(toolsAreIn());
        EXPECT_FALSE(node("rope_H")->isVisible());
    }
}

TEST_F(Sandpit, ASandPatchGoesAtItsTwoHundredAndSixthBlow) {
    ASSERT_NE(open(3), nullptr);
    rescue();
    YRSprite* patch = game->getSandPatches().front();
    ASSERT_EQ(patch->getOpacity(), 255);
    const eng::Vec2 finger = blowOn(patch, 0, false);  // held on it; the way there may have blown a little
    // Each blow takes one off the opacity, so the loss from 255 is the number of blows so far. At
    // opacity 250, 5 have landed and the loop below adds blows 6 to 205, which leaves opacity 50.
    const int blown = 255 - patch->getOpacity();
    ASSERT_LT(blown, 20);
    for (int blow = blown + 1; blow <= 205; ++blow) robot.move(finger + eng::Vec2(blow % 2 ? 1.0f : 0.0f, 0));
    EXPECT_TRUE(patch->isVisible()) << "205 blows leave it";
    EXPECT_EQ(patch->getOpacity(), 255 - 205);
    // Half a unit lies between the two points used by the loop, so this counts as a real move and
    // gives the 206th blow.
    robot.move(finger + eng::Vec2(0.5f, 0));
    EXPECT_FALSE(patch->isVisible()) << "the 206th takes it";
    EXPECT_EQ(game->getSandPatches().size(), 2u);
}

TEST_F(Sandpit, AFinishedToolStaysStarredAndStill) {
    ASSERT_NE(open(3), nullptr);
    rescue();
    blowAllSand();
    robot.advance(1.0f);
    YRSprite* drier = sprite("drier");
    EXPECT_EQ(game->getFinishedTasks(), 1);
    // The second's wait before this gives the drier time to fly home; a finished tool must still
    // be disabled when it gets there.
    EXPECT_FALSE(drier->isEnabled()) << "its flight home does not wake it again";
    const eng::Vec2 home = at(drier);
    robot.drag(home, home + eng::Vec2(300, 0), 10);
    robot.advance(0.1f);
    EXPECT_LT(at(drier).distance(home), 1.0f);
}

TEST_F(Sandpit, ADrierWithoutItsNozzleAreaStillBlows) {
    ASSERT_NE(open(3), nullptr);
    rescue();
    // Takes the nozzle child away so that both the game and blowOn have to use the drier itself.
    sprite("drier")->removeChildByTag(P007_Sandpit::kTagDrierNozzle);
    YRSprite* patch = game->getSandPatches().front();
    blowOn(patch, 30);
    EXPECT_LT(patch->getOpacity(), 255) << "the whole drier blows";
    blowAllSand();
    EXPECT_TRUE(game->getSandPatches().empty());
}

TEST_F(Sandpit, TheMendedHairpinIsSavedAndOtherToolsWaitTillItIsOn) {
    ASSERT_NE(open(9), nullptr);
    rescue();
    mendHairpin();
    ASSERT_TRUE(game->isHairpinRepaired());
    // The hairpin's kind sits in the sprite's user tag and runs from 1 to 3. The saved value and
    // the picture must agree with it: kind 2 is saved as 2 and shown as hairpin2_1.png.
    const int kind = static_cast<int>(sprite("debris")->getUserTag());
    EXPECT_GE(kind, 1);
    EXPECT_LE(kind, 3);
    EXPECT_EQ(GameManager::getInstance()->getGirlHairpin(), kind);
    EXPECT_EQ(sprite("debris")->getSpriteFileName(), "game/p007/hairpin" + std::to_string(kind) + "_1.png");
    EXPECT_FALSE(game->getPuzzleDialog()->isShowing()) << "the puzzle closed itself";

    // While the finger shows the way to her hair, the drier stays put.
    YRSprite* drier = sprite("drier");
    const eng::Vec2 home = at(drier);
    robot.drag(home, home + eng::Vec2(300, 0), 10);
    EXPECT_LT(at(drier).distance(home), 1.0f);

    putHairpinOn();
    EXPECT_EQ(game->getFinishedTasks(), 1);
    robot.drag(home, home + eng::Vec2(300, 0), 10);
    // Measured straight after the drag, with no further wait, because a released tool goes back
    // home.
    EXPECT_GT(at(drier).distance(home), 100.0f) << "afterwards the tools work again";
}

TEST_F(Sandpit, AChipOfAnotherHairpinGoesBackToTheTray) {
    ASSERT_NE(open(9), nullptr);
    rescue();
    robot.tap(at(sprite("debris")));
    robot.advance(1.0f);
    eng::Node* layer = chipLayer();
    ASSERT_NE(layer, nullptr);
    const std::vector<YRSprite*> targets = spritesOf(layer, "ori_layer");
    // Becomes a tray piece whose picture, in its _2 form, matches none of the targets. If several
    // qualify, the last one is kept.
    YRSprite* stranger = nullptr;
    for (YRSprite* piece : spritesOf(layer, "tool_layer")) {
        bool fits = false;
        for (YRSprite* target : targets) fits |= held(piece->getSpriteFileName()) == target->getSpriteFileName();
        if (!fits) stranger = piece;
    }
    ASSERT_NE(stranger, nullptr) << "the tray holds chips of the other hairpins";
    const eng::Vec2 home = at(stranger);
    robot.drag(home, at(targets.front()), 10);
    // The mark is still there, so the piece stays in play. The unchanged number of targets below
    // shows that it was not added to the hairpin.
    EXPECT_EQ(stranger->getUserString(), "debris");
    robot.advance(0.5f);
    EXPECT_LT(at(stranger).distance(home), 0.5f);
    EXPECT_EQ(spritesOf(layer, "ori_layer").size(), targets.size());

    // Closed and opened again, the puzzle is as it was.
    robot.tap(at(layoutIn(game->getPuzzleDialog())->getSubButton("close")));
    robot.advance(1.0f);
    robot.tap(at(sprite("debris")));
    robot.advance(1.0f);
    // The same layer pointer means that reopening did not pick another hairpin.
    EXPECT_EQ(chipLayer(), layer);
    EXPECT_LT(at(stranger).distance(home), 0.5f);
}

TEST_F(Sandpit, ClosingTheShoesDialogAnyWayGivesTheShovelBack) {
    struct Case {
        const char* how;
        bool outside;
    };
    const Case cases[] = {{"its close button", false}, {"a tap outside", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_NE(open(3), nullptr);
        rescue();
        robot.tap(at(sprite("shovel")));
        robot.advance(1.0f);
        ASSERT_TRUE(game->getShoesDialog() && game->getShoesDialog()->isShown());
        // The shovel in the scene is hidden while the dialog is up, so each way of closing has to
        // show it again; otherwise the shoes task could not be started a second time.
        EXPECT_FALSE(sprite("shovel")->isVisible());
        // The point (20, 20) lies near a corner of the window, clear of the dialog. The close
        // button is looked up just in the other case.
        robot.tap(c.outside ? eng::Vec2(20, 20) : at(shoes()->getSubButton("close")));
        robot.advance(1.0f);
        EXPECT_FALSE(game->getShoesDialog()->isShowing());
        EXPECT_TRUE(sprite("shovel")->isVisible()) << "the shoes can still be cleaned";
    }
}

}  // namespace

namespace {

// A frame half or twice the design size changes the device pixel ratio; the
// dialogs still fill the window as drawn.
TEST_F(Sandpit, TheDialogsFitTheWindowWhateverTheFrameSize) {
    const float saved = TO_SCALE_HEIGHT;
    for (float ratio : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(ratio);
        // Set before the scene is opened, so that the scene and the dialog are both built with
        // this ratio.
        TO_SCALE_HEIGHT = ratio;
        ASSERT_NE(open(3), nullptr);
        rescue();
        robot.tap(at(sprite("shovel")));
        robot.advance(1.0f);
        ASSERT_NE(shoes(), nullptr);
        const eng::Rect board = shoes()->getSubSprite("board")->getContentRectInWorld();
        const eng::Size window = eng::Director::getInstance()->getWinSize();
        EXPECT_GE(board.getMinX(), 0);
        EXPECT_LE(board.getMaxX(), window.width);
        EXPECT_GE(board.getMinY(), 0);
        EXPECT_LE(board.getMaxY(), window.height);
    }
    TO_SCALE_HEIGHT = saved;
}

}  // namespace
