// Layout files with hostile numbers and nesting: clamped or refused, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "../fixtures/GLPackTest.h"
#include "engine/text/Label.h"
#include "engine/scene/Scene.h"
#include "framework/layout/YRLayerJson1x.h"
#include "support/LogCapture.h"

namespace {

class LayoutLimits : public GLPackTest {
protected:
    // Both arguments are pasted into the file as raw JSON, so the tree has to be one complete node
    // and the animation either empty or a list of action objects. An empty animation gives an
    // empty actionlist. Each call overwrites the same file, and a refused layout comes back as
    // null.
    YRLayerJson1x* load(const std::string& tree, const std::string& animation = "") {
        writeText("game/json/hostile.json",
                  R"({"widgetTree": )" + tree + R"(, "animation": {"actionlist": [)" + animation + "]}}");
        return YRLayerJson1x::create("game/json/hostile.json");
    }
};

// `levels` panels, each the only child of the one before; the deepest is "deepest".
std::string nestedPanels(int levels) {
    std::string open, close;
    // The opening text grows from the outermost panel inwards while the closing text grows in
    // step, so the brackets match at any depth. For 2 levels the names are "p0" and then
    // "deepest". A loop lets the test build very deep input without deep recursion of its own.
    for (int i = 0; i < levels; ++i) {
        const std::string name = i == levels - 1 ? "deepest" : "p" + std::to_string(i);
        open += R"({"classname": "Panel", "options": {"name": ")" + name + R"("}, "children": [)";
        close += "]}";
    }
    return open + close;
}

TEST_F(LayoutLimits, NestingPastTheCapIsRefusedWithTheFileNamed) {
    {
        YRLayerJson1x* layout = load(nestedPanels(100));
        ASSERT_NE(layout, nullptr);
        EXPECT_NE(layout->getSubNode("deepest"), nullptr);
    }
    // Capturing starts after the accepted layout has loaded, so the single line expected below
    // belongs to the refused one.
    testing_support::LogCapture log;
    EXPECT_EQ(load(nestedPanels(100000)), nullptr);
    // This has to stop the test on failure, because the next checks index the first line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("game/json/hostile.json"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("nested deeper"), std::string::npos) << log.lines()[0];
}

TEST_F(LayoutLimits, LabelMeasuresBeyondTheirRangeAreClamped) {
    // Fractions are dropped, so 30.7 becomes 30. Font sizes are held to 0..1024 and box sides to
    // 0..4096. A value such as 3e9 is above the largest 32-bit int, 2147483647, so it has to be
    // limited before it is converted; converting first would be undefined.
    const struct {
        const char* name;
        const char* numbers;
        float fontSize, width, height;
    } kCases[] = {
        {"ordinary", R"("fontSize": 30.7, "areaWidth": 120.9, "areaHeight": 40)", 30, 120, 40},
        {"past int", R"("fontSize": 1e30, "areaWidth": 3e9, "areaHeight": 1e38)", 1024, 4096, 4096},
        {"far negative", R"("fontSize": -1e30, "areaWidth": -3e9, "areaHeight": -5)", 0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        YRLayerJson1x* layout = load(R"({"classname": "Panel", "options": {}, "children": [
            {"classname": "Label", "options": {"name": "label", "text": "Hi", )" + std::string(c.numbers) + "}}]}");
        ASSERT_NE(layout, nullptr);
        auto* label = dynamic_cast<eng::Label*>(layout->getSubNode("label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getTTFConfig().fontSize, c.fontSize);
        EXPECT_EQ(label->getDimensions().width, c.width);
        EXPECT_EQ(label->getDimensions().height, c.height);
    }
}

TEST_F(LayoutLimits, FrameIdsAtBothEndsOfIntGiveNoNegativeOrWrappedTime) {
    // The first step spans 4294967295 frame ids, more than a 32-bit int can hold, and at 0.1
    // seconds each lasts about 429 million seconds. The next goes back from the largest id to 5,
    // which by plain subtraction would be a negative time.
    const std::string animation = R"({"name": "jump", "unittime": 0.1, "actionnodelist": [
        {"name": "p", "actionframelist": [
          {"frameid": -2147483648, "positionx": 0},
          {"frameid": 2147483647, "positionx": 10},
          {"frameid": 5, "positionx": 20}]}]})";
    YRLayerJson1x* layout = load(R"({"classname": "Panel", "options": {}, "children": [
        {"classname": "Panel", "options": {"name": "p"}}]})", animation);
    ASSERT_NE(layout, nullptr);
    // The last frame id sets the duration; the steps between never wrap to a negative time.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("jump"), 0.5f);
    robot.scene()->addChild(layout);
    layout->playAnimation("jump");
    robot.advance(0.1f);
    EXPECT_TRUE(layout->isAnimationPlaying("jump")) << "the long middle step takes its 429 million seconds";
}

}  // namespace
