/*
 * Loads small layout files, written by each test, and checks the tree, the name registry and the
 * animations built from them. The fixture wraps a test's child nodes and actions in a fixed 400 x
 * 300 root panel, writes the file and creates the layout, and the test then reads nodes back by
 * name through the general or the typed look-ups. Tests that play an animation must first add the
 * layout to the robot's scene and then advance time. Broken input is written directly, without the
 * wrapper, and must give null.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "../fixtures/GLPackTest.h"
#include "engine/actions/Action.h"
#include "engine/scene/Scene.h"
#include "framework/layout/YRLayerJson.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/YRScrollLayer.h"
#include "support/LogCapture.h"

namespace {

// The pictures differ in colour, and the blue one serves as a button's pressed image. Nodes that
// name them without a size of their own start from 20 x 20.
class LayoutTest : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        writePicture("ui/red.png", 20, 20, eng::Color4B(255, 0, 0, 255));
        writePicture("ui/red_p.png", 20, 20, eng::Color4B(0, 0, 255, 255));
    }

    // A layout whose root panel (400 x 300, anchor from the arguments) holds `children`.
    YRLayerJson1x* load(const std::string& children, const std::string& animation = "",
                        const std::string& rootAnchor = "\"anchorPointX\": 0, \"anchorPointY\": 0") {
        // The children and animation texts go in unchecked between square brackets, so several
        // entries need commas between them and an empty string gives an empty list. With the
        // root's anchor at (0, 0), no offset is added to the positions of its direct children.
        const std::string text = R"({"widgetTree": {"classname": "Panel", "options": {"width": 400, "height": 300, )" +
                                 rootAnchor + R"(}, "children": [)" + children + R"(]}, "animation": {"actionlist": [)" +
                                 animation + "]}}";
        writeText("game/json/test.json", text);
        return YRLayerJson1x::create("game/json/test.json");
    }
};

// The extra text follows directly after the height, so it has to start with a comma or be empty.
// The children text is the inside of an array and takes no leading comma.
std::string panel(const std::string& name, const std::string& extra, const std::string& children = "") {
    return R"({"classname": "Panel", "options": {"name": ")" + name + R"(", "width": 200, "height": 100)" + extra +
           R"(}, "children": [)" + children + "]}";
}

TEST_F(LayoutTest, ChildPositionsAreRelativeToTheParentsAnchor) {
    struct Case { const char* name; const char* anchor; eng::Vec2 expected; };
    // The parent is 200 x 100, so an anchor of 0.5 adds 100 and 50 to the child's (10, 20), giving
    // (110, 70). An anchor of 0 adds nothing.
    const Case cases[] = {
        {"centred parent", R"(, "anchorPointX": 0.5, "anchorPointY": 0.5)", {110, 70}},
        {"bottom-left parent", R"(, "anchorPointX": 0, "anchorPointY": 0)", {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string child = R"({"classname": "Panel", "options": {"name": "child", "x": 10, "y": 20}})";
        YRLayerJson1x* layout = load(panel("parent", c.anchor, child));
        ASSERT_NE(layout, nullptr);
        ASSERT_NE(layout->getSubNode("child"), nullptr);
        EXPECT_EQ(layout->getSubNode("child")->getPosition(), c.expected);
        EXPECT_EQ(layout->getSubLayer("child")->getSavedPosition(), c.expected) << "the position is saved";
    }
}

TEST_F(LayoutTest, OnlyTheLiteralTrueCountsAsTrue) {
    struct Case { const char* value; bool visible; };
    // Numbers, strings and null count as false even though the default for a missing key is true,
    // so a present value of the wrong type hides the node.
    const Case cases[] = {{"true", true}, {"false", false}, {"1", false}, {"\"true\"", false}, {"null", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        YRLayerJson1x* layout = load(panel("p", std::string(R"(, "visible": )") + c.value));
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->getSubNode("p")->isVisible(), c.visible);
    }
    YRLayerJson1x* layout = load(panel("p", ""));
    EXPECT_TRUE(layout->getSubNode("p")->isVisible()) << "a missing key takes its default";
}

TEST_F(LayoutTest, NodeKindsAndTheirOptions) {
    const std::string children =
        R"({"classname": "ImageView", "options": {"name": "img", "fileNameData": {"path": "ui/red.png"},
             "colorR": 10, "opacity": 128, "flipX": true, "ignoreSize": false, "width": 50, "height": 40, "tag": 7}},
           {"classname": "Button", "options": {"name": "btn", "normalData": {"path": "ui/red.png"},
             "pressedData": {"path": "ui/red_p.png"}}},
           {"classname": "Button", "options": {"name": "plain", "normalData": {"path": "ui/red.png"}}},
           {"classname": "Mystery", "options": {"name": "skipped"}, "children": [
             {"classname": "Panel", "options": {"name": "skippedChild"}}]})";
    YRLayerJson1x* layout = load(children);
    ASSERT_NE(layout, nullptr);
    YRSprite* image = layout->getSubSprite("img");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getSpriteFileName(), "ui/red.png");
    // The file sets only the red channel; the two that are missing stay at 255.
    EXPECT_EQ(image->getColor(), eng::Color3B(10, 255, 255));
    EXPECT_EQ(image->getOpacity(), 128);
    EXPECT_TRUE(image->isFlippedX());
    // With ignoreSize false, the size in the file wins over the picture's own 20 x 20.
    EXPECT_EQ(image->getContentSize(), eng::Size(50, 40));
    EXPECT_EQ(image->getTag(), 7);
    EXPECT_EQ(image->getName(), "img");

    YRButton* pressedImage = layout->getSubButton("btn");
    YRButton* tinted = layout->getSubButton("plain");
    ASSERT_NE(pressedImage, nullptr);
    ASSERT_NE(tinted, nullptr);
    EXPECT_FALSE(pressedImage->getEffectColorEnabled()) << "a pressed image replaces the tint";
    EXPECT_TRUE(tinted->getEffectColorEnabled());
    EXPECT_EQ(layout->getSubButton("img"), nullptr) << "typed look-ups check the type";

    EXPECT_EQ(layout->getSubNode("skipped"), nullptr);
    EXPECT_EQ(layout->getSubNode("skippedChild"), nullptr) << "an unknown kind skips its subtree";
}

TEST_F(LayoutTest, RegistryFirstNameWinsAndReplaceAndRemove) {
    YRLayerJson1x* layout = load(panel("dup", R"(, "tag": 1)") + "," + panel("dup", R"(, "tag": 2)") + "," +
                                 panel("other", R"(, "tag": 3, "x": 5, "y": 6)"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubNode("dup")->getTag(), 1);
    // The second "dup" can't be reached by name but still holds an entry, so the count is 3 and
    // "other" sits at index 2.
    EXPECT_EQ(layout->getSubNodeCount(), 3);

    YRLayer* fresh = YRLayer::create();
    eng::Node* old = layout->getSubNode("other");
    // Copied before the replacement, because the old node is taken out there and may no longer
    // exist when the positions are compared.
    const eng::Vec2 oldPosition = old->getPosition();
    // The result is the zero-based index of the replaced entry, or -1 when the name is unknown.
    // The new node takes over the old one's parent, tag and position, as the checks below show.
    EXPECT_EQ(layout->replaceSubNode("other", fresh, true), 2);
    EXPECT_EQ(layout->getSubNode("other"), fresh);
    EXPECT_EQ(fresh->getParent(), layout);
    EXPECT_EQ(fresh->getTag(), 3);
    EXPECT_EQ(fresh->getPosition(), oldPosition);
    EXPECT_EQ(layout->replaceSubNode("nobody", fresh, true), -1);

    layout->removeSubNode("other", true);
    EXPECT_EQ(layout->getSubNode("other"), nullptr);
    EXPECT_EQ(layout->getSubNodeCount(), 2);
}

TEST_F(LayoutTest, NodeRemovedByOtherMeansReadsAsNull) {
    // The layout is never added to a scene, so without this reference the frame below would
    // release it along with the removed node.
    eng::RefPtr<YRLayerJson1x> layout(load(panel("gone", "")));  // outlives the frame below
    ASSERT_NE(layout, nullptr);
    layout->getSubNode("gone")->removeFromParent();
    robot.frame();  // the pool lets go
    EXPECT_EQ(layout->getSubNode("gone"), nullptr);
    // The entry keeps its name and index after its node has gone, so a look-up by index can give a
    // key whose node reads as null.
    EXPECT_EQ(layout->getSubKeyByIndex(0), std::string("gone"));
}

TEST_F(LayoutTest, AnimationSegmentsTimeAndEase) {
    const std::string animation = R"({"name": "wave", "unittime": 0.1, "actionnodelist": [
        {"name": "p", "ActionTag": 77, "actionframelist": [
          {"frameid": 0, "positionx": 0, "positiony": 0},
          {"frameid": 10, "positionx": 100, "positiony": 0, "tweenType": 4}]}]},
        {"name": "empty", "actionnodelist": [{"name": "p", "actionframelist": []}]},
        {"name": "loops", "loop": true, "actionnodelist": [{"name": "p", "ActionTag": 5, "actionframelist": [
          {"frameid": 5, "positionx": 50, "positiony": 0}]}]})";
    YRLayerJson1x* layout = load(panel("p", ""), animation);
    ASSERT_NE(layout, nullptr);
    // The last key is at frame 10, and 10 x 0.1 gives 1 second.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("wave"), 1.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("empty"), 0.0f) << "no track: not stored";
    EXPECT_FALSE(layout->isAnimationLoop("wave"));
    EXPECT_TRUE(layout->isAnimationLoop("loops"));

    robot.scene()->addChild(layout);
    eng::Node* node = layout->getSubNode("p");
    layout->playAnimation("wave");
    EXPECT_TRUE(layout->isAnimationPlaying("wave"));
    // The ActionTag from the file becomes the tag of the running action, which is how it can be
    // found on the node.
    ASSERT_NE(node->getActionByTag(77), nullptr);
    robot.advance(0.5f);
    // Quadratic in: halfway through the time is a quarter of the way.
    EXPECT_NEAR(node->getPositionX(), 25.0f, 2.0f);
    // This brings the total to 1.1 seconds, just past the end, so the exact last position and the
    // stopped state can be checked.
    robot.advance(0.6f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_FALSE(layout->isAnimationPlaying("wave"));

    layout->playAnimation("wave");  // the same action object plays again
    robot.advance(1.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    layout->playAnimation("nobody");  // unknown names do nothing
    EXPECT_FALSE(layout->isAnimationPlaying("nobody"));
}

TEST_F(LayoutTest, BrokenFilesGiveNullAndOneLine) {
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        {"truncated", R"({"widgetTree": {"classname": "Panel")"},
        {"not json", "hello"},
        {"no widget tree", R"({"nodeTree": {}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText("game/json/broken.json", c.text);
        // Made anew for each case, so the count covers that case's lines alone. The third case is
        // valid JSON without a widgetTree, and it is refused just like text that can't be parsed.
        testing_support::LogCapture log;
        EXPECT_EQ(YRLayerJson::create("game/json/broken.json"), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(YRLayerJson1x::create("game/json/missing.json"), nullptr);
}

}  // namespace

namespace {

// Unnamed namespaces in one source file are the same namespace, so the fixture from the block
// above can be used here.
TEST_F(LayoutTest, ScrollKindsBecomeScrollLayersThatTakeTheirItems) {
    // This is a printf pattern: the name and the two whole-number coordinates are filled in by
    // itemAt, in that order, so a literal percent sign would have to be doubled.
    const std::string item = R"({"classname": "ImageView", "options": {"name": "%s", "fileNameData": {"path": "ui/red.png"},
        "x": %d, "y": %d}})";
    auto itemAt = [&](const char* name, int x, int y) {
        char buffer[512];
        // Text longer than the buffer would be cut off, giving broken JSON and a null layout, so a
        // longer pattern needs a larger buffer.
        std::snprintf(buffer, sizeof buffer, item.c_str(), name, x, y);
        return std::string(buffer);
    };
    // The second page item stands at x 350, which is 50 + 300, the same place one page width
    // further on.
    const std::string children =
        R"({"classname": "ListView", "options": {"name": "list", "direction": 1, "width": 200, "height": 300,
            "editorClipAble": true, "anchorPointX": 0, "anchorPointY": 0}, "children": [)" +
        itemAt("l0", 100, 280) + "," + itemAt("l1", 100, 150) + R"(]},
           {"classname": "PageView", "options": {"name": "pages", "width": 300, "height": 100,
            "anchorPointX": 0, "anchorPointY": 0}, "children": [)" +
        itemAt("p0", 50, 50) + "," + itemAt("p1", 350, 50) + "]}";
    YRLayerJson1x* layout = load(children);
    ASSERT_NE(layout, nullptr);
    YRScrollLayer* list = layout->getSubScrollLayer("list");
    YRScrollLayer* pages = layout->getSubScrollLayer("pages");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(pages, nullptr);
    // Both kinds become the same scroll class, and page mode is what tells a PageView from a
    // ListView.
    EXPECT_FALSE(list->isPageMode());
    EXPECT_TRUE(pages->isPageMode());
    EXPECT_EQ(list->getItemCount(), 2);
    EXPECT_EQ(pages->getItemCount(), 2);
    // Clipping follows the editorClipAble option, which the file sets on the list.
    EXPECT_TRUE(list->isClipAreaEnabled());
    EXPECT_EQ(layout->getSubScrollLayer("l0"), nullptr);
}

}  // namespace
