/*
 * Builds small 2.x layout files out of string fragments, loads them through the ordinary factory
 * and checks the nodes, timelines and maps that come out. The helpers nest: object, sprite and
 * positionTrack produce JSON pieces, file wraps them in the outer envelope, and load writes the
 * result to disk before creating the layout from it. Timeline tests put the layout into the
 * robot's scene and move time on with advance, so their expected positions come from 60 frames a
 * second. Most tests walk a table of cases and name the current one with SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fixtures/GLPackTest.h"
#include "engine/text/Label.h"
#include "engine/nodes/TMXTiledMap.h"
#include "engine/scene/Scene.h"
#include "framework/layout/Json2xRead.h"
#include "framework/layout/YRActionTimeline.h"
#include "framework/layout/YRLayerJson.h"
#include "framework/layout/YRLayerJson2x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "support/LogCapture.h"

namespace {

using eng::timeline::Track;

// A node object of the 2.x format.
std::string object(const std::string& ctype, const std::string& name, const std::string& extra = "",
                   const std::string& children = "") {
    // Nothing is escaped or checked here: extra must be complete key/value pairs without a comma
    // at either end, and children must be objects already joined by commas. Empty arguments drop
    // their key altogether, so object("A", "n") gives {"ctype": "A", "Name": "n"}, which lets a
    // test exercise a missing key.
    std::string text = R"({"ctype": ")" + ctype + R"(", "Name": ")" + name + "\"";
    if (!extra.empty()) text += ", " + extra;
    if (!children.empty()) text += R"(, "Children": [)" + children + "]";
    return text + "}";
}

// Uses the red picture that SetUp writes, so it loads only in tests built on the fixture. Extra
// keys follow FileData.
std::string sprite(const std::string& name, const std::string& extra = "") {
    std::string fields = R"("FileData": {"Path": "ui/red.png"})";
    if (!extra.empty()) fields += ", " + extra;
    return object("SpriteObjectData", name, fields);
}

// A position track of `tag` with key frames at `frames` (x = frame index).
std::string positionTrack(int tag, const std::vector<int>& frames) {
    // Because X equals the frame index, a node's X tells directly which frame is showing: 30 means
    // frame 30. Y stays 0, so a node that this track moves also loses any other Y it had.
    std::string text = R"({"ActionTag": )" + std::to_string(tag) + R"(, "Property": "Position", "Frames": [)";
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i) text += ", ";
        text += R"({"FrameIndex": )" + std::to_string(frames[i]) + R"(, "X": )" + std::to_string(frames[i]) +
                R"(, "Y": 0})";
    }
    return text + "]}";
}

// Gives each test the two pictures that the fragments refer to, and the steps from fragment to
// loaded layout.
class Layout2xTest : public GLPackTest {
protected:
    // A skip raised inside the base SetUp ends only that function, not this one, so the state has
    // to be asked for before any picture is written.
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        writePicture("ui/red.png", 20, 20, eng::Color4B(255, 0, 0, 255));
        writePicture("ui/blue.png", 20, 20, eng::Color4B(0, 0, 255, 255));
    }

    // ObjectData, Animation and AnimationList are siblings inside the inner Content object. That
    // object is left open while the optional parts are appended, and the three braces at the end
    // close it, the outer Content and the root. An empty animation or ranges leaves its key out
    // rather than writing an empty value.
    static std::string file(const std::string& children, const std::string& animation = "",
                            const std::string& ranges = "") {
        std::string content = R"({"ObjectData": {"ctype": "GameNodeObjectData", "Name": "Scene", "Children": [)" +
                              children + "]}";
        if (!animation.empty()) content += R"(, "Animation": )" + animation;
        if (!ranges.empty()) content += R"(, "AnimationList": [)" + ranges + "]";
        return R"({"Content": {"Content": )" + content + "}}}";
    }

    // Null means either that creation failed or that the factory chose another reader, since the
    // cast fails then too; callers assert on it before using the layout. The default name is
    // reused by each call, so loops over cases depend on the rewritten file being read again.
    YRLayerJson2x* load(const std::string& text, const std::string& name = "game/json/test2x.json") {
        writeText(name, text);
        return dynamic_cast<YRLayerJson2x*>(YRLayerJson::create(name.c_str()));
    }
};

// The unknown type sits second in the file but takes no place in the stacking: a gets 10, b gets
// 20 and not 30, and c gets 30. Sprites also have to be reachable by name through getSubSprite as
// well as getSubNode.
TEST_F(Layout2xTest, CreatePicksThisReaderAndChildrenStackBy10InFileOrder) {
    YRLayerJson2x* layout = load(file(sprite("a") + "," + object("NoSuchObjectData", "skipped") + "," + sprite("b") +
                                      "," + sprite("c")));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubNode("skipped"), nullptr);
    const int expected[] = {10, 20, 30};
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(layout->getSubSprite(names[i]), nullptr);
        EXPECT_EQ(layout->getSubNode(names[i])->getLocalZOrder(), expected[i]);
        EXPECT_EQ(layout->getSubNode(names[i])->getName(), names[i]);
    }
}

// The plain Rotation key has no effect of its own; only the two skew keys turn the node. When the
// skews differ by less than a quarter of a degree, Y takes the value of X, so 30 and 30.2 both
// become 30.
TEST_F(Layout2xTest, RotationIsTheSkewAndNearlyEqualSkewsSnapTogether) {
    struct Case { const char* name; const char* keys; float x; float y; };
    // The last row pins the limit itself. A difference of exactly 0.25 is not snapped, and both 30
    // and 30.25 are exact in binary, so rounding can't blur the comparison.
    const Case cases[] = {
        {"rotation alone", R"("Rotation": 30)", 0, 0},
        {"skews 0.2 apart", R"("Rotation": 30, "RotationSkewX": 30, "RotationSkewY": 30.2)", 30, 30},
        {"skews 1 apart", R"("RotationSkewX": 30, "RotationSkewY": 31)", 30, 31},
        {"skews 0.25 apart", R"("RotationSkewX": 30, "RotationSkewY": 30.25)", 30, 30.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRLayerJson2x* layout = load(file(sprite("s", c.keys)));
        ASSERT_NE(layout, nullptr);
        eng::Node* node = layout->getSubNode("s");
        EXPECT_FLOAT_EQ(node->getRotationSkewX(), c.x);
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), c.y);
    }
}

// Covers both the helper and its use while a layout loads. The cut goes toward zero on either
// side, so -0.999 becomes -0.99 and not -1.0.
TEST_F(Layout2xTest, NumbersAreCutTowardZeroToTwoDecimals) {
    struct Case { double in; double out; };
    // Plain truncation of value * 100 would miss some of these: 0.29 * 100 is 28.999999999999996
    // in double and would give 0.28, and 0.57 has the same trouble. The helper therefore has to
    // forgive tiny errors, yet 4.999999 must still end as 4.99, which limits how much it may
    // forgive.
    const Case cases[] = {{12.349, 12.34}, {-0.999, -0.99}, {0.29, 0.29}, {1.005, 1.0}, {0.57, 0.57},
                          {-0.29, -0.29}, {100.0, 100.0}, {4.999999, 4.99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(json2x::cutToTwoDecimals(c.in), c.out, 1e-9);
    }
    // ScaleY is left out on purpose, to show that the halves of a pair are read independently: X
    // becomes 0.29 while Y stays at 1.
    YRLayerJson2x* layout = load(file(sprite("s", R"("Position": {"X": 12.349, "Y": -0.999}, "Scale": {"ScaleX": 0.29})")));
    ASSERT_NE(layout, nullptr);
    EXPECT_FLOAT_EQ(layout->getSubNode("s")->getPositionX(), 12.34f);
    EXPECT_FLOAT_EQ(layout->getSubNode("s")->getPositionY(), -0.99f);
    EXPECT_FLOAT_EQ(layout->getSubNode("s")->getScaleX(), 0.29f);
    EXPECT_FLOAT_EQ(layout->getSubNode("s")->getScaleY(), 1.0f) << "a missing half keeps the default";
}

// Horizontal and vertical names are checked in pairs, together with the defaults of left and top
// that apply when both keys are absent.
TEST_F(Layout2xTest, TextAlignmentNamesMeanWhatTheySay) {
    struct Case { const char* name; const char* keys; eng::TextHAlignment h; eng::TextVAlignment v; };
    const Case cases[] = {
        {"missing", "", eng::TextHAlignment::Left, eng::TextVAlignment::Top},
        {"left top", R"("HorizontalAlignmentType": "HT_Left", "VerticalAlignmentType": "VT_Top")",
         eng::TextHAlignment::Left, eng::TextVAlignment::Top},
        {"centre", R"("HorizontalAlignmentType": "HT_Center", "VerticalAlignmentType": "VT_Center")",
         eng::TextHAlignment::Center, eng::TextVAlignment::Center},
        {"right bottom", R"("HorizontalAlignmentType": "HT_Right", "VerticalAlignmentType": "VT_Bottom")",
         eng::TextHAlignment::Right, eng::TextVAlignment::Bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string keys = R"("LabelText": "hi")";
        // The case without keys must not add a comma, because a trailing comma would make the
        // object invalid JSON.
        if (*c.keys) keys += std::string(", ") + c.keys;
        YRLayerJson2x* layout = load(file(object("TextObjectData", "t", keys)));
        ASSERT_NE(layout, nullptr);
        eng::Label* label = layout->getSubLabel("t");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getHorizontalAlignment(), c.h);
        EXPECT_EQ(label->getVerticalAlignment(), c.v);
        EXPECT_EQ(label->getString(), "hi");
    }
}

// The press look stays on when both states share one picture, since otherwise a press would show
// no change. A pressed picture of its own already shows it, so the click effect is switched off.
TEST_F(Layout2xTest, PressedPictureSwitchesThePressLookOffOnlyWhenItDiffers) {
    struct Case { const char* name; const char* pressed; bool tint; };
    const Case cases[] = {{"same picture", "ui/red.png", true}, {"own picture", "ui/blue.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw string is split around the pressed path, the only part that varies. DisplayState
        // is false in both cases, and the button must come out disabled whichever picture it uses.
        const std::string keys = R"("NormalFileData": {"Path": "ui/red.png"}, "PressedFileData": {"Path": ")" +
                                 std::string(c.pressed) + R"("}, "ButtonText": "Go", "DisplayState": false)";
        YRLayerJson2x* layout = load(file(object("ButtonObjectData", "b", keys)));
        ASSERT_NE(layout, nullptr);
        YRButton* button = layout->getSubButton("b");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getClickEffect(), c.tint);
        EXPECT_FALSE(button->isEnabled());
    }
}

// One panel carries all the keys, so the checks also show that the fill, the touch setup and the
// user data don't disturb each other.
TEST_F(Layout2xTest, PanelFillAndCallbackNodes) {
    // SingleColor names only R. The missing channels are read as 255, not 0, which is why the fill
    // is expected to be (10, 255, 255).
    const std::string keys = R"("Size": {"X": 200, "Y": 100}, "ComboBoxIndex": 1, "SingleColor": {"R": 10},
        "BackColorAlpha": 128, "CallBackName": "onTap", "UserData": "door", "ActionTag": 5)";
    YRLayerJson2x* layout = load(file(object("PanelObjectData", "p", keys)));
    ASSERT_NE(layout, nullptr);
    YRLayer* panel = layout->getSubLayer("p");
    ASSERT_NE(panel, nullptr);
    // The fill hangs under the protected node and not among the panel's ordinary children, so it
    // has to be looked up there by its tag. The assertion comes first because the next line
    // dereferences that node.
    ASSERT_TRUE(panel->hasProtectedNode());
    eng::Node* fill = panel->getProtectedNode()->getChildByTag(YRLayerJson2x::kBackgroundTag);
    ASSERT_NE(fill, nullptr);
    // The fill stands at the centre of the 200 x 100 panel, hence (100, 50).
    EXPECT_EQ(fill->getPosition(), eng::Vec2(100, 50));
    EXPECT_EQ(fill->getColor(), eng::Color3B(10, 255, 255));
    EXPECT_EQ(fill->getOpacity(), 128);
    // A callback name turns the panel into a touch target: it takes clicks over its whole area and
    // swallows the touches, but gets no press look as a button would.
    EXPECT_TRUE(panel->isClickAble());
    EXPECT_TRUE(panel->isTouchSwallowsTouches());
    EXPECT_FALSE(panel->getClickEffect());
    EXPECT_EQ(panel->getCustomizeTouchRect(), eng::Rect(0, 0, 200, 100));
    EXPECT_EQ(panel->getUserString(), "door");
    EXPECT_EQ(panel->getAnimationActionTag(), 5);
}

// The file does hold a track and a range called "go", so the zero duration alone must suppress the
// timeline. Each way of playing has to return null instead of reaching for a timeline that isn't
// there, and the duration is then 0.
TEST_F(Layout2xTest, WithoutADurationThereIsNoTimelineAndPlaysDoNothing) {
    YRLayerJson2x* layout = load(file(sprite("s", R"("ActionTag": 3)"),
                                      R"({"Duration": 0, "Timelines": [)" + positionTrack(3, {0, 10}) + "]}",
                                      R"({"Name": "go", "StartIndex": 0, "EndIndex": 10})"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
    EXPECT_EQ(layout->playAllAnimation(true, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimation("go", true, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimationOnly("go", true, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimationFramesOnly("go", true, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimationRelative(layout->getSubNode("s"), "go", true, false, nullptr), nullptr);
    EXPECT_EQ(layout->getAnimationDuration(nullptr), 0.0f);
}

TEST_F(Layout2xTest, DurationsFollowTheRangeAndTheSpeed) {
    struct Case { const char* speed; const char* range; float seconds; };
    // The length is frames / 60 / speed. Range go covers 30 frames: 0.5 s at speed 1 and 1 s at
    // speed 0.5. An empty name stands for the whole 60 frames, 1 s, while an unknown name gives 0
    // and does not fall back to the whole timeline.
    const Case cases[] = {
        {"1.0", "go", 0.5f}, {"0.5", "go", 1.0f}, {"1.0", "", 1.0f}, {"1.0", "missing", 0.0f},
        {"0", "go", 0.5f},  // a speed of 0 is read as 1: no endless timeline, no division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " " + c.range);
        testing_support::LogCapture log;
        YRLayerJson2x* layout = load(file(sprite("s"), std::string(R"({"Duration": 60, "Speed": )") + c.speed + "}",
                                          R"({"Name": "go", "StartIndex": 0, "EndIndex": 30})"));
        ASSERT_NE(layout, nullptr);
        const float seconds = layout->getAnimationDuration(c.range);
        // Reported apart from the value so that a division by zero shows up as infinity or NaN and
        // not just as a wrong length.
        EXPECT_TRUE(std::isfinite(seconds));
        EXPECT_NEAR(seconds, c.seconds, 1e-6);
    }
}

// Plays a range from a trimmed copy. With framesOnly set, key frames outside the range go, and a
// track left without any goes too. Without it, a track that has a frame inside the range keeps all
// its frames.
TEST_F(Layout2xTest, TrimmingKeepsWhatTouchesTheRange) {
    struct Case { const char* name; bool framesOnly; std::vector<int> frames; int tracksLeft; std::vector<int> kept; };
    // The range is 10 to 20 with both ends included, so frames 10 and 20 survive. Of 0, 15 and 30
    // only 15 lies inside; of 25 and 30 none does, which removes the whole track. In the row with
    // frames 0 and 5 the track goes even though framesOnly is false.
    const Case cases[] = {
        {"frames around the range", true, {0, 15, 30}, 1, {15}},
        {"frames after the range", true, {25, 30}, 0, {}},
        {"tracks only: frames stay", false, {0, 15, 30}, 1, {0, 15, 30}},
        {"frames before the range", false, {0, 5}, 0, {}},
        {"frames on the range's edges", true, {10, 20}, 1, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRLayerJson2x* layout =
            load(file(sprite("s", R"("ActionTag": 3)"),
                      R"({"Duration": 60, "Timelines": [)" + positionTrack(3, c.frames) + "]}",
                      R"({"Name": "mid", "StartIndex": 10, "EndIndex": 20})"));
        ASSERT_NE(layout, nullptr);
        // Taken out again at the end of the case, so layouts from earlier rows don't gather in the
        // scene and keep running.
        robot.scene()->addChild(layout);
        YRActionTimeline* run = layout->playAnimationFramesOnly("mid", true, false, nullptr, nullptr, c.framesOnly);
        ASSERT_NE(run, nullptr);
        ASSERT_EQ(static_cast<int>(run->getTracks().size()), c.tracksLeft);
        // With no track left there is no element 0 to read, so the frames are compared only when
        // one remains.
        if (c.tracksLeft == 1) {
            std::vector<int> kept;
            for (const auto& frame : run->getTracks()[0]->getFrames()) kept.push_back(frame->getFrameIndex());
            EXPECT_EQ(kept, c.kept);
        }
        EXPECT_EQ(layout->getActionTimeline()->getTracks().size(), 1u) << "the layout's own timeline is untouched";
        layout->removeFromParent();
    }
}

// Follows a play from start to finish: the layout keeps its own timeline as the source, and what
// runs is a separate action found under kTag. The second half repeats this with a looping play
// that ends only when it is stopped.
TEST_F(Layout2xTest, ATimelinePlaysAClonePerPlayAndLetsGoWhenDone) {
    // The file has a track for tag 0 as well as a node with that tag. If the two were ever bound,
    // the track would pull the node away from the (500, 500) it is given below.
    YRLayerJson2x* layout = load(file(sprite("s", R"("ActionTag": 3)") + "," + sprite("zero", R"("ActionTag": 0)"),
                                      R"({"Duration": 60, "Timelines": [)" + positionTrack(3, {0, 60}) + "," +
                                          positionTrack(0, {0, 60}) + "]}"));
    ASSERT_NE(layout, nullptr);
    robot.scene()->addChild(layout);
    eng::Node* node = layout->getSubNode("s");
    eng::Node* zero = layout->getSubNode("zero");
    zero->setPosition(500, 500);
    EXPECT_EQ(node->getPositionX(), 0.0f) << "frame 0 is shown at load";

    int calls = 0;
    // Both plays in this test cover all frames, but only playAllAnimation calls its callback. Here
    // a null name is passed to playAnimation, and the count must stay 0.
    YRActionTimeline* run =
        layout->playAnimation(nullptr, true, false, nullptr, [&](YRActionTimeline*) { ++calls; });
    ASSERT_NE(run, nullptr);
    EXPECT_NE(run, layout->getActionTimeline());
    EXPECT_EQ(run->getTag(), YRActionTimeline::kTag);
    EXPECT_EQ(calls, 0) << "an empty name plays all frames without the callback";
    // Half a second is frame 30, so X should be near 30. The tolerance of 1.5 allows for time
    // moving in whole ticks, which may land a frame early or late.
    robot.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1.5f);
    EXPECT_EQ(zero->getPosition(), eng::Vec2(500, 500)) << "ActionTag 0 is never bound";
    EXPECT_NE(layout->getActionByTag(YRActionTimeline::kTag), nullptr);
    // In total 1.1 s have now passed, more than the 1 s timeline, so the node must rest exactly on
    // the last key frame and not merely near it.
    robot.advance(0.6f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(layout->getActionByTag(YRActionTimeline::kTag), nullptr) << "a finished clone is dropped";

    YRActionTimeline* looping = layout->playAllAnimation(true, true, nullptr, [&](YRActionTimeline*) { ++calls; });
    // The callback has already run when the call returns, before any time has passed, so it can
    // prepare the action before its first frame.
    EXPECT_EQ(calls, 1);
    // 2.5 s is two and a half rounds of the 1 s timeline; an action that didn't loop would be done
    // long before.
    robot.advance(2.5f);
    EXPECT_FALSE(looping->isDone());
    layout->stopAllAnimation();
    EXPECT_EQ(layout->getActionByTag(YRActionTimeline::kTag), nullptr);
}

// The target is a node outside the layout without a matching ActionTag, so the track is applied to
// the node passed in. Its key positions are added to where the node stands: (100, 40) plus (60, 0)
// ends at (160, 40).
TEST_F(Layout2xTest, RelativePlayShiftsPositionsByWhereTheNodeStands) {
    YRLayerJson2x* layout = load(file(sprite("s", R"("ActionTag": 3)"),
                                      R"({"Duration": 60, "Timelines": [)" + positionTrack(3, {0, 60}) + "]}"));
    ASSERT_NE(layout, nullptr);
    robot.scene()->addChild(layout);
    eng::Node* other = eng::Node::create();
    robot.scene()->addChild(other);
    other->setPosition(100, 40);
    ASSERT_NE(layout->playAnimationRelative(other, nullptr, true, false, nullptr), nullptr);
    robot.advance(1.1f);
    EXPECT_EQ(other->getPosition(), eng::Vec2(160, 40));
}

// Only the include that closes the circle is refused, and the layouts around it still load.
// Directly, a.json refuses itself; through another, a.json loads b.json, which refuses a.json.
// Either way that makes one message.
TEST_F(Layout2xTest, LayoutsThatIncludeThemselvesAreRefused) {
    testing_support::LogCapture log;
    const std::string selfInclude =
        file(object("ProjectNodeObjectData", "me", R"("FileData": {"Path": "game/json/a.json"})"));
    // Written once for both cases, while a.json is rewritten for each. The direct case never gets
    // as far as this file.
    writeText("game/json/b.json", file(object("ProjectNodeObjectData", "back", R"("FileData": {"Path": "game/json/a.json"})")));
    struct Case { const char* name; std::string a; };
    const Case cases[] = {
        {"directly", selfInclude},
        {"through another", file(object("ProjectNodeObjectData", "b", R"("FileData": {"Path": "game/json/b.json"})"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture spans the loop, so without this the second case would count the first one's
        // message as well.
        log.clear();
        // The file must be stored under the very path that the include names, otherwise there
        // would be no circle to detect.
        YRLayerJson2x* layout = load(c.a, "game/json/a.json");
        ASSERT_NE(layout, nullptr) << "the outer layout still builds";
        EXPECT_EQ(log.count("includes itself"), 1u);
    }
}

// The outer timeline has no positions of its own, only an action frame that starts the nested
// layout's timeline. The nested layout runs that as its own action, which is why kTag is looked up
// on nested and not on layout.
TEST_F(Layout2xTest, AnInnerActionFrameStartsTheNestedTimeline) {
    writeText("game/json/inner.json", file(sprite("dot", R"("ActionTag": 7)"),
                                           R"({"Duration": 30, "Timelines": [)" + positionTrack(7, {0, 30}) + "]}"));
    // The track is tied to the nested layout by ActionTag 9. The name "-- ALL --" selects the
    // whole inner timeline, all 30 frames.
    const std::string inner = R"({"ActionTag": 9, "Property": "ActionValue", "Frames": [{"FrameIndex": 10,
        "InnerActionType": "NoLoopAction", "CurrentAniamtionName": "-- ALL --"}]})";
    YRLayerJson2x* layout = load(file(object("ProjectNodeObjectData", "nested",
                                             R"("ActionTag": 9, "FileData": {"Path": "game/json/inner.json"})"),
                                      R"({"Duration": 60, "Timelines": [)" + inner + "]}"));
    ASSERT_NE(layout, nullptr);
    robot.scene()->addChild(layout);
    YRLayerJson* nested = layout->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    eng::Node* dot = nested->getSubNode("dot");
    ASSERT_NE(dot, nullptr);
    layout->playAllAnimation(true, false, nullptr, nullptr);
    // 0.1 s is frame 6, still before the action frame. After 0.3 s the outer timeline is at frame
    // 18 and has passed it. The inner 30 frames take 0.5 s from frame 10, so they are over by
    // about 0.67 s and dot rests at 30 when 0.9 s is reached.
    robot.advance(0.1f);
    EXPECT_EQ(nested->getActionByTag(YRActionTimeline::kTag), nullptr) << "not before frame 10";
    robot.advance(0.2f);
    EXPECT_NE(nested->getActionByTag(YRActionTimeline::kTag), nullptr);
    robot.advance(0.6f);
    EXPECT_FLOAT_EQ(dot->getPositionX(), 30.0f);
}

// Loads one map with two ways of writing tiles, comma-separated numbers and tile elements, then
// checks the ids, the sprites made from them and the layer's visibility.
TEST_F(Layout2xTest, ATileMapShowsItsLayersWithRowZeroOnTop) {
    writePicture("maps/tiles.png", 32, 16, eng::Color4B(0, 200, 0, 255));  // two 16 x 16 tiles
    // With firstgid 1, the two tiles of the picture have gids 1 and 2. The large gid in shells is
    // 2147483648 + 2: TMX keeps flip flags in the top bits of a gid, so once they are masked off
    // tile 2 remains.
    writeText("maps/beach.tmx", R"(<?xml version="1.0"?>
<map orientation="orthogonal" width="3" height="2" tilewidth="16" tileheight="16">
 <tileset firstgid="1" tilewidth="16" tileheight="16"><image source="tiles.png" width="32" height="16"/></tileset>
 <layer name="sand" width="3" height="2"><data encoding="csv">1,0,2,
2,2,1</data></layer>
 <layer name="shells" width="3" height="2" visible="0"><data><tile gid="0"/><tile gid="2147483650"/><tile gid="0"/><tile gid="0"/><tile gid="0"/><tile gid="0"/></data></layer>
</map>)");
    YRLayerJson2x* layout = load(file(object("GameMapObjectData", "map", R"("FileData": {"Path": "maps/beach.tmx"})")));
    ASSERT_NE(layout, nullptr);
    eng::TMXTiledMap* map = layout->getSubTMXTiledMap("map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getContentSize(), eng::Size(48, 32));
    struct Case { const char* layer; int column; int row; int gid; };
    // The last two rows ask for what isn't there. Column 3 lies past the map's width of 3 and must
    // read as 0, and the unknown layer gives a null pointer, which the check below turns into 0.
    const Case cases[] = {{"sand", 0, 0, 1}, {"sand", 1, 0, 0}, {"sand", 2, 1, 1}, {"shells", 1, 0, 2},
                          {"shells", 2, 1, 0}, {"sand", 3, 0, 0}, {"none", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + std::to_string(c.column) + "," + std::to_string(c.row));
        eng::TMXLayer* layer = map->getLayer(c.layer);
        EXPECT_EQ(layer ? int(layer->getTileGIDAt(c.column, c.row)) : 0, c.gid);
    }
    ASSERT_NE(map->getLayer("sand"), nullptr);
    EXPECT_EQ(map->getLayer("sand")->getChildrenCount(), 5u) << "one sprite a tile, none for gid 0";
    // The map is 32 high and Y grows upward, so row 0 starts at 16 and row 1 at 0. The first child
    // is the tile of column 0, row 0, so children follow the order of the data.
    EXPECT_EQ(map->getLayer("sand")->getChildren()[0]->getPosition(), eng::Vec2(0, 16)) << "row 0 is the top row";
    EXPECT_FALSE(map->getLayer("shells")->isVisible());

    // The capture starts only here, so the count covers the refused map alone. Other orientations
    // give null and one message, not a map drawn wrongly.
    testing_support::LogCapture log;
    writeText("maps/iso.tmx", R"(<map orientation="isometric" width="1" height="1" tilewidth="8" tileheight="8"/>)");
    EXPECT_EQ(eng::TMXTiledMap::create("maps/iso.tmx"), nullptr);
    EXPECT_EQ(log.count("orthogonal"), 1u);
}

// Three different failures: valid JSON without the inner content, text that isn't JSON, and a file
// that doesn't exist. The last calls create itself because load would write the file first.
TEST_F(Layout2xTest, BrokenFilesGiveNull) {
    testing_support::LogCapture log;
    EXPECT_EQ(load(R"({"Content": {}})"), nullptr);
    EXPECT_EQ(load("not json"), nullptr);
    EXPECT_EQ(YRLayerJson::create("game/json/none.json"), nullptr);
}

}  // namespace
