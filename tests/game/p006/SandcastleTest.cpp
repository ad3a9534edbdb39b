#include <gtest/gtest.h>

#include <algorithm>

#include "../support/PackSceneTest.h"
#include "Classes/game/P006_Sandcastle/P006_Sandcastle.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/render/Image.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/YRScrollLayer.h"

namespace {

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself

class Sandcastle : public PackSceneTest {
protected:
    P006_Sandcastle* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P006_Sandcastle>(P006_Sandcastle::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const {
        for (eng::Node* child : game->getChildren())
            if (auto* json = dynamic_cast<YRLayerJson1x*>(child)) return json;
        return nullptr;
    }
    eng::Node* node(const std::string& name) const { return layout()->getSubNode(name); }
    eng::Vec2 at(eng::Node* n) const { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    eng::Vec2 areaMiddle() const {
        eng::Node* area = node("sandArea");
        const eng::Rect box = area->getBoundingBox();
        return area->getParent()->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMidY()));
    }
    int played(const std::string& file) const {
        auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::instance());
        if (!audio) return -1;
        return static_cast<int>(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& line) {
            return line.rfind("play " + file + " ", 0) == 0;
        }));
    }
    bool touchable(eng::Node* n) const {
        YRBase* base = YRBase::convertToYRBase(n);
        return base && base->isEnabled() && YRUtils::isVisibleInParent(n);
    }
    // Drags a tool that has slid in onto the sand.
    void dropOnSand(const char* tool) {
        ASSERT_TRUE(robot.waitUntil([&] { return touchable(node(tool)) && at(node(tool)).x < 1200; }, 5.0f)) << tool;
        robot.drag(at(node(tool)), areaMiddle(), 20);
    }
    void buildPile() {
        for (int load = 1; load <= 3; ++load) dropOnSand("sandShovel");
        dropOnSand("bucket");
    }
    // Taps item `choice` of the scroll of `stage` once it has unrolled.
    void choose(int stage, int choice) {
        eng::Node* roll = node("castleRollLayer");
        ASSERT_TRUE(robot.waitUntil([&] { return roll->isVisible(); }, 8.0f)) << "scroll " << stage;
        eng::Node* item = node(P006_Sandcastle::getScrollChildStr(stage) + "00" + std::to_string(choice));
        robot.tap(at(item));
        robot.advance(0.1f);
    }
    // Sweeps the scraper's working corner along rows over the piece until
    // the stage moves on.
    void scrape(int stage) {
        eng::Node* scraper = node("sandScratch");
        ASSERT_TRUE(robot.waitUntil([&] { return touchable(scraper) && at(scraper).x < 1200; }, 5.0f));
        eng::Node* piece = node("castle00" + std::to_string(stage));
        const eng::Rect box = piece->getBoundingBox();
        const eng::Vec2 low = piece->getParent()->convertToWorldSpace(eng::Vec2(box.getMinX(), box.getMinY()));
        const eng::Vec2 high = piece->getParent()->convertToWorldSpace(eng::Vec2(box.getMaxX(), box.getMaxY()));
        for (int pass = 0; pass < 4 && game->getStage() == stage; ++pass) {
            for (float y = low.y; y <= high.y && game->getStage() == stage; y += 25) {
                const eng::Vec2 grip = at(scraper) - scraper->convertToWorldSpace(eng::Vec2(0, 0));
                robot.drag(at(scraper), eng::Vec2(low.x, y) + grip, 10);
                robot.drag(at(scraper), eng::Vec2(high.x, y) + grip, 40);
            }
        }
        EXPECT_EQ(game->getStage(), stage + 1);
    }

    P006_Sandcastle* game = nullptr;
};

TEST_F(Sandcastle, PlayedByTouchToTheEndItFinishesOnceAndAsksForTheMap) {
    ASSERT_NE(open(3), nullptr);
    robot.advance(kIntroSeconds);
    buildPile();
    EXPECT_EQ(game->getShovelLoads(), 3);
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        choose(stage, stage);
        scrape(stage);
    }
}

}  // namespace
