/*
 * Plays the shopping game by touch: a list of six goods, a shop wider than the screen, a trolley,
 * and a payment dialog with a signature and a photo. Goods are found by the number in their tag
 * and scrolled into view before the finger takes them to the basket. A copy is dragged in place of
 * the shelf good, so the helpers tell copies over the shelves from those in the trolley by their
 * parent node. Taking the sixth listed good leads to the till and the dialog, and confirming there
 * finishes the game. Some tests skip the shopping and open the dialog directly, or check the
 * static calculations without a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../support/PackSceneTest.h"
#include "Classes/game/P002_Shopping/P002_Dialog.h"
#include "Classes/game/P002_Shopping/P002_Shopping.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRPen.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"

namespace {

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself

class Shopping : public PackSceneTest {
protected:
    P002_Shopping* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P002_Shopping>(P002_Shopping::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    // Looks a good up by its tag, which holds its number from 1 to 12. Gives null when no child
    // carries that number.
    YRSprite* good(int number) const {
        for (eng::Node* child : layout()->getSubLayer("commodity")->getChildren())
            if (child->getTag() == number) return dynamic_cast<YRSprite*>(child);
        return nullptr;
    }
    YRSprite* entry(int n) const { return layout()->getSubSprite("Image_26_" + std::to_string(n)); }
    eng::Node* trolley() const { return layout()->getSubLayer("peopleAndCart"); }
    eng::Vec2 at(eng::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // Worked out anew at each call, so it is right for wherever the basket area is at that moment.
    eng::Vec2 basket() const {
        const eng::Rect area = layout()->getSubLayer("buyShoppingArea")->getContentRectInWorld();
        return eng::Vec2(area.getMidX(), area.getMidY());
    }
    // Matches the file name with the space that follows it, so a longer name does not count. Gives
    // -1 without the recording engine.
    int played(const std::string& file) const {
        auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::instance());
        if (!audio) return -1;
        return static_cast<int>(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& line) {
            return line.rfind("play " + file + " ", 0) == 0;
        }));
    }
    // Scrolls the shop by the finger until the good is well on screen.
    void bringIntoView(YRSprite* item) {
        // The position is read again on each round because the drag moves the shelves. A good
        // beyond x = 1200 needs a pull to the left, from 700 to 200; one too far left needs the
        // opposite. After six pulls it gives up without a failure, and the caller's own checks
        // show the miss.
        for (int tries = 0; tries < 6; ++tries) {
            const float x = at(item).x;
            if (x > 250 && x < 1200) return;
            const float by = x >= 1200 ? -500.0f : 500.0f;
            robot.drag(eng::Vec2(700, 450), eng::Vec2(700 + by, 450), 10);
            // Lets the scrolling settle before the position is read again.
            robot.advance(0.5f);
        }
    }
    // The copies of goods that lie in the trolley.
    std::vector<eng::Node*> inTrolley() const {
        std::vector<eng::Node*> found;
        // The trolley has other children too, so goods are picked out by their file name. They
        // come in child order, which the playthrough relies on to find the newest copy at the
        // back.
        for (eng::Node* child : trolley()->getChildren())
            if (auto* sprite = dynamic_cast<YRSprite*>(child))
                if (sprite->getSpriteFileName().find("commodity_") != std::string::npos) found.push_back(child);
        return found;
    }
    // The copies of goods above the shelves (one only while a good is held).
    int copiesOverShelves() const {
        int count = 0;
        // Looks at direct children only. The goods on the shelves are children of the "commodity"
        // layer and so do not count.
        for (eng::Node* child : layout()->getChildren())
            if (auto* sprite = dynamic_cast<YRSprite*>(child))
                if (sprite->getSpriteFileName().find("commodity_") != std::string::npos) ++count;
        return count;
    }

    P002_Shopping* game = nullptr;
};

TEST_F(Shopping, TheListShowsSixDifferentGoodsDrawnFromTheTwelve) {
    std::set<std::vector<int>> lists;
    for (long seed : {1L, 5L, 7L, 2024L, 31337L}) {
        SCOPED_TRACE(seed);
        ASSERT_NE(open(seed), nullptr);
        const std::vector<int> wanted = game->getWantedGoods();
        ASSERT_EQ(wanted.size(), 6u);
        EXPECT_EQ(std::set<int>(wanted.begin(), wanted.end()).size(), 6u) << "no good twice";
        for (int n = 1; n <= 6; ++n) {
            EXPECT_GE(wanted[n - 1], 1);
            EXPECT_LE(wanted[n - 1], 12);
            // The tag links a list entry to its good, and the picture must belong to the same
            // number.
            EXPECT_EQ(entry(n)->getTag(), wanted[n - 1]);
            EXPECT_EQ(entry(n)->getSpriteFileName(), P002_Shopping::goodsPicture(wanted[n - 1]));
        }
        lists.insert(wanted);
    }
    // At least four of the five seeds must give a list of their own; one coincidence is tolerated.
    EXPECT_GT(lists.size(), 3u) << "the list differs from seed to seed";
}

TEST_F(Shopping, GoodsLandOnTheDropPointsInTurn) {
    struct Drop {
        int drop;
        eng::Vec2 lands;
    };
    const Drop table[] = {
        {1, {220, 0}}, {2, {270, 0}}, {3, {220, 40}}, {4, {270, 0}}, {5, {240, 20}}, {6, {300, 20}},
    };
    // The same point is handed on from drop to drop, so the rows have to run in order and a
    // landing can depend on those before it.
    eng::Vec2 running(220, 0);
    for (const Drop& d : table) {
        SCOPED_TRACE(d.drop);
        const eng::Vec2 lands = P002_Shopping::dropPoint(d.drop, &running);
        EXPECT_FLOAT_EQ(lands.x, d.lands.x);
        EXPECT_FLOAT_EQ(lands.y, d.lands.y);
    }
}

TEST_F(Shopping, PlayedByTouchToTheEndTheListedGoodsStayInTheTrolleyAndPayingUnsignedFinishes) {
    ASSERT_NE(open(5), nullptr);
    robot.advance(kIntroSeconds);
    // A copy taken at the start, since the scene's own list shrinks as goods are taken and is
    // empty at the end.
    const std::vector<int> wanted = game->getWantedGoods();
    // The landing points of the drop table above, in the trolley's own coordinates, which is why
    // they are compared with getPosition and not with a world position.
    const eng::Vec2 drops[] = {{220, 0}, {270, 0}, {220, 40}, {270, 0}, {240, 20}, {300, 20}};
    for (int taken = 0; taken < 6; ++taken) {
        SCOPED_TRACE(taken);
        YRSprite* item = good(wanted[taken]);
        bringIntoView(item);
        robot.drag(at(item), basket(), 12);
        robot.advance(0.5f);
        EXPECT_EQ(game->getGoodsTaken(), taken + 1);
        EXPECT_FALSE(item->isVisible()) << "its copy lies in the trolley, not on the shelf";
        EXPECT_FALSE(item->isMoveAble());
        ASSERT_EQ(inTrolley().size(), static_cast<size_t>(taken + 1)) << "every taken good stays in the trolley";
        const eng::Vec2 landed = inTrolley().back()->getPosition();
        EXPECT_LT(landed.distance(drops[taken]), 0.5f);
        // The dragged copy must have moved into the trolley, not left a second one behind over the
        // shelves.
        EXPECT_EQ(copiesOverShelves(), 0);
        // Picked again, a taken good does nothing.
        robot.drag(at(item), eng::Vec2(700, 300), 6);
        robot.advance(0.3f);
        EXPECT_EQ(inTrolley().size(), static_cast<size_t>(taken + 1));
    }
    EXPECT_TRUE(game->getWantedGoods().empty());
    for (int n = 1; n <= 6; ++n) EXPECT_FALSE(entry(n)->isEnabled()) << "entry " << n << " is starred";

    // Nothing is touched here: the sixth good alone must bring up the dialog.
    ASSERT_TRUE(robot.waitUntil([&] { return game->getPaymentDialog() != nullptr; }, 2.0f));
    // Scrolling moves the layout to the left, so the far right end of the shop is a negative
    // position.
    EXPECT_FLOAT_EQ(layout()->getPositionX(), -game->getScrollLimit());
    for (const char* name : {"cashRegister", "cardMachine", "salesclerk"}) {
        const eng::Vec2 where = at(layout()->getSubNode(name));
        EXPECT_GT(where.x, 0) << name << " is on screen at the till";
        EXPECT_LT(where.x, 1363) << name;
    }
    robot.advance(1.2f);  // the dialog spins in
    P002_Dialog* dialog = game->getPaymentDialog();
    // Confirms without a stroke in the signature box; signing is not a condition for paying.
    robot.tap(at(dialog->getSubNode("sure")));
    robot.frame();
    EXPECT_FALSE(dialog->isVisible()) << "\"sure\" closes the dialog without a close animation";
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    // The two waits close in on the moment of the finish: not yet after 1.9 s, but done 0.2 s
    // later.
    robot.advance(1.9f);  // the card is swiped, the doors open
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(0.2f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 2);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(2.2f);
    EXPECT_TRUE(Loading::s_isLoading) << "back to the map";
}

TEST_F(Shopping, AGoodNotOnTheListGoesHomeWhenLetGoInTheTrolleyAndItsCopyIsRemoved) {
    ASSERT_NE(open(7), nullptr);
    robot.advance(kIntroSeconds);
    const std::vector<int> wanted = game->getWantedGoods();
    // Finds the lowest number not on the list. Six of the twelve are listed, so it ends at 7 at
    // the latest, as with a list of 1 to 6.
    int unlisted = 1;
    while (std::find(wanted.begin(), wanted.end(), unlisted) != wanted.end()) ++unlisted;
    YRSprite* item = good(unlisted);
    bringIntoView(item);
    // Relative to the good's parent, like the position compared later, so scrolling the shop does
    // not affect the comparison.
    const eng::Vec2 home = item->getSavedPosition();
    // Press, move and release are separate here so that the copy can be counted while the good is
    // still held.
    robot.press(at(item));
    robot.frame();
    EXPECT_EQ(copiesOverShelves(), 1) << "the child drags a copy above the shelves";
    robot.move(basket());
    robot.frame();
    robot.release(basket());
    robot.frame();
    EXPECT_EQ(copiesOverShelves(), 0) << "the copy is gone";
    robot.advance(0.3f);
    EXPECT_LT(item->getPosition().distance(home), 0.5f);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(game->getGoodsTaken(), 0);
    EXPECT_EQ(game->getWantedGoods().size(), 6u);
    EXPECT_TRUE(inTrolley().empty());
}

TEST_F(Shopping, OnlyTheFirstStrokeAfterAColourOrAClearPlaysTheSigningSound) {
    ASSERT_NE(open(3), nullptr);
    robot.advance(kIntroSeconds);
    // Opens the dialog straight away, without filling the trolley first.
    game->showPaymentDialog();
    robot.advance(1.2f);
    P002_Dialog* dialog = game->getPaymentDialog();
    ASSERT_NE(dialog, nullptr);
    const eng::Rect box = dialog->getSubLayer("signatureBox")->getContentRectInWorld();
    // The stroke runs from side to side, 40 units inside the box, so that both ends count as
    // writing on the receipt.
    const eng::Vec2 a(box.getMinX() + 40, box.getMidY()), b(box.getMaxX() - 40, box.getMidY() + 20);
    const std::string sign = "sound/P002_sign.mp3";
    struct Step {
        const char* what;
        const char* tapFirst;  // null: just a stroke
        // A running total since the dialog was opened, not the sounds of this step alone.
        int soundsAfter;
    };
    // The sound comes with the first stroke and is then held back until a colour or the bin is
    // tapped. The second and fourth strokes therefore leave the total at 1 and 2, while the three
    // taps raise it to 2, 3 and 4.
    const Step steps[] = {
        {"first stroke", nullptr, 1},     {"second stroke", nullptr, 1}, {"after a colour", "colours1_4", 2},
        {"again", nullptr, 2},            {"after the bin", "ashbin", 3}, {"after another colour", "colours1_7", 4},
    };
    const int before = played(sign);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.tapFirst) {
            robot.tap(at(dialog->getSubNode(s.tapFirst)));
            robot.advance(0.3f);
        }
        robot.drag(a, b, 8);
        robot.advance(0.1f);
        EXPECT_EQ(played(sign) - before, s.soundsAfter);
    }
    // The last swatch tapped was number 7, and clearing the receipt before that must not have
    // reset the choice.
    EXPECT_EQ(dialog->getPen()->getPenColor(), P002_Dialog::penColourFor(7));
    robot.drag(eng::Vec2(60, 60), eng::Vec2(200, 60), 6);  // outside the receipt: silent
    EXPECT_EQ(played(sign) - before, 4);
}

TEST_F(Shopping, ThePhotoFromTheAlbumShowsOnTheCardAsItsMiddleSquare) {
    ASSERT_NE(open(3), nullptr);
    robot.advance(kIntroSeconds);
    game->showPaymentDialog();
    robot.advance(1.2f);
    P002_Dialog* dialog = game->getPaymentDialog();
    ASSERT_NE(dialog, nullptr);
    YRSprite* photo = dialog->getSubSprite("Image_5_0");
    // Taken before the picture is replaced, as the new picture brings a size of its own.
    const float height = photo->getContentSize().height;
    robot.tap(at(photo));
    robot.frame();
    eng::Node* popup = dialog->getSubNode("photo_popup");
    ASSERT_TRUE(popup->isVisible());
    robot.tap(at(dialog->getSubNode("photo_album")));
    robot.frame();
    EXPECT_FALSE(popup->isVisible());
    const std::string asked = bridge->last();
    ASSERT_EQ(asked.rfind("callback ", 0), 0u) << asked;
    EXPECT_NE(asked.find(" 111 "), std::string::npos) << asked;
    // Skips the nine characters of "callback " and reads the number after it. The answer has to
    // carry this same number so that it reaches the request made by the dialog.
    const int action = std::stoi(asked.substr(9));
    // A wide picture (2726 x 768): its middle square is 768 wide from x = 979.
    YRUtils::onDeviceCallback(1, "game/p002/shop_bg.png", action);
    robot.frame();
    robot.frame();
    EXPECT_EQ(photo->getSpriteFileName(), "game/p002/shop_bg.png");
    const eng::Rect square = photo->getTextureRect();
    // Half of what is left over in width: (2726 - 768) / 2 = 979.
    EXPECT_FLOAT_EQ(square.origin.x, 979.0f);
    EXPECT_FLOAT_EQ(square.size.width, 768.0f);
    EXPECT_FLOAT_EQ(square.size.height, 768.0f);
    // The square is scaled to the old height, so the card keeps its look whatever the size of the
    // picture chosen.
    EXPECT_NEAR(photo->getScaleY() * 768.0f, height, 0.5f) << "as high as the card's photo was";
}

TEST_F(Shopping, TheShopScrollsToItsRightEndWhateverWidthItsLayoutSays) {
    struct Shop {
        float ownWidth;
        std::vector<float> childRights;  // each child from x = 0
        float limit;
    };
    // The limit is the farthest right edge of a child less the screen width of 1363, and not below
    // 0: 3000 - 1363 = 1637, while 800 - 1363 is negative and gives 0.
    const Shop table[] = {
        {1363, {2726, 500}, 1363},  // one screen wide, holding two: the till at the far end
        {2726, {2726}, 1363},       // as wide as it holds: not twice that
        {1000, {3000, 1200}, 1637}, // narrower than a screen, holding more
        {1363, {800}, 0},           // nothing beyond the first screen
    };
    for (const Shop& t : table) {
        SCOPED_TRACE(t.ownWidth);
        // No scene holds this node, so the RefPtr keeps it alive until the limit has been worked
        // out.
        eng::RefPtr<eng::Node> shop(eng::Node::create());
        shop->setContentSize(eng::Size(t.ownWidth, 768));
        for (float right : t.childRights) {
            eng::Node* child = eng::Node::create();
            child->setContentSize(eng::Size(right, 100));
            shop->addChild(child);
        }
        EXPECT_FLOAT_EQ(P002_Shopping::scrollLimitFor(shop.get(), 1363, 0), t.limit);
    }
}

TEST_F(Shopping, ThePenColoursFollowTheSwatchTags) {
    struct Colour {
        int tag;
        eng::Color3B colour;
    };
    // Number 7 is the swatch the signing test taps last, which compares the pen with the same
    // function.
    const Colour table[] = {{1, {255, 0, 0}},   {2, {255, 100, 0}}, {3, {255, 255, 0}}, {4, {0, 255, 100}},
                            {5, {0, 190, 255}}, {6, {0, 55, 255}},  {7, {255, 0, 255}}};
    for (const Colour& c : table) EXPECT_EQ(P002_Dialog::penColourFor(c.tag), c.colour) << c.tag;
}

TEST_F(Shopping, TheIdleTipRepeatsEveryTenSecondsUntilTheFirstTouch) {
    const std::string tip = "sound/voice_P002_tip.mp3";
    ASSERT_NE(open(4), nullptr);
    robot.advance(kIntroSeconds);
    const int before = played(tip);
    // Just past the first interval; the next wait ends at 20.1 s, just past the second.
    robot.advance(10.1f);
    EXPECT_EQ(played(tip) - before, 1);
    robot.advance(10.0f);
    EXPECT_EQ(played(tip) - before, 2);
    // A scroll counts as a touch, even though no good is picked up.
    robot.drag(eng::Vec2(700, 450), eng::Vec2(600, 450), 4);
    // Long enough for two more tips if the timer were still running.
    robot.advance(25.0f);
    EXPECT_EQ(played(tip) - before, 2) << "never again after the shop was touched";
}

}  // namespace
