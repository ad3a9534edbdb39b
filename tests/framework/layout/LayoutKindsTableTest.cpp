// One small layout holding every kind of node a layout file makes, read back
// node by node: kind, position, size and where its first animation frame puts it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../animation/SkeletonPackTest.h"
#include "engine/data/JsonDocument.h"
#include "engine/text/Label.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TMXTiledMap.h"
#include "engine/scene/Scene.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/YRScrollLayer.h"
#include "support/LogCapture.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Root panel 400 x 300 at anchor (0, 0), so children stand where the file puts them.
const char* const kLayout = R"({
 "textures": ["sheet.plist"], "texturesPng": ["sheet.png"],
 "widgetTree": {"classname": "Panel", "options": {"width": 400, "height": 300, "anchorPointX": 0, "anchorPointY": 0},
  "children": [
   {"classname": "Label", "options": {"name": "title", "x": 100, "y": 250, "areaWidth": 120.7, "areaHeight": 40,
     "fontName": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fontSize": 20.9, "text": "Sea",
     "colorR": 10, "colorG": 20, "colorB": 30}},
   {"classname": "LabelBMFont", "options": {"name": "score", "x": 300, "y": 250,
     "fileNameData": {"path": "fonts/tiny.fnt"}, "text": "AB"}},
   {"classname": "QVSpineView", "options": {"name": "hero", "x": 200, "y": 100, "ignoreSize": false,
     "width": 60, "height": 80, "anchorPointX": 0.5, "anchorPointY": 0,
     "customProperty": "{\"JsonFile\": \"skel/box.json\", \"AtlasFile\": \"skel/box.atlas\", \"Animation\": \"walk\", \"AniLoop\": true}"}},
   {"classname": "ImageView", "options": {"name": "gem", "x": 150, "y": 50, "fileNameData": {"path": "gem.png"}}},
   {"classname": "Button", "options": {"name": "btn", "x": 350, "y": 50, "normalData": {"path": "gem.png"}}},
   {"classname": "ListView", "options": {"name": "list", "direction": 1, "x": 0, "y": 0, "width": 100, "height": 300,
     "anchorPointX": 0, "anchorPointY": 0}, "children": [
     {"classname": "Panel", "options": {"name": "row0", "x": 50, "y": 280, "width": 100, "height": 100}},
     {"classname": "Panel", "options": {"name": "row1", "x": 50, "y": 150, "width": 100, "height": 100}}]}
  ]},
 "animation": {"actionlist": [{"name": "enter", "unittime": 0.1, "actionnodelist": [
   {"name": "title", "ActionTag": 1, "actionframelist": [{"frameid": 0, "positionx": 10, "positiony": 11},
      {"frameid": 10, "positionx": 10, "positiony": 11},
                                                         {"frameid": 20, "positionx": 100, "positiony": 250}]},
   {"name": "score", "ActionTag": 2, "actionframelist": [{"frameid": 0, "positionx": 20, "positiony": 21},
      {"frameid": 10, "positionx": 20, "positiony": 21},
                                                         {"frameid": 20, "positionx": 300, "positiony": 250}]},
   {"name": "hero", "ActionTag": 3, "actionframelist": [{"frameid": 0, "positionx": 30, "positiony": 31},
      {"frameid": 10, "positionx": 30, "positiony": 31},
                                                        {"frameid": 20, "positionx": 200, "positiony": 100}]},
   {"name": "gem", "ActionTag": 4, "actionframelist": [{"frameid": 0, "positionx": 40, "positiony": 41},
      {"frameid": 10, "positionx": 40, "positiony": 41},
                                                       {"frameid": 20, "positionx": 150, "positiony": 50}]},
   {"name": "btn", "ActionTag": 5, "actionframelist": [{"frameid": 0, "positionx": 60, "positiony": 61},
      {"frameid": 10, "positionx": 60, "positiony": 61},
                                                       {"frameid": 20, "positionx": 350, "positiony": 50}]}]}]}
})";

// Each test here loads the same kinds.json, which SetUp writes afresh together with the sheet and
// the font it names. The layout asks for "gem.png" and "fonts/tiny.fnt", so a change to a frame
// name, a path or a picture size here has to be matched in kLayout and in the expected sizes of
// the tests.
class LayoutKinds : public SkeletonPackTest {
protected:
    void SetUp() override {
        SkeletonPackTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be asked
        // for again here before any files are written.
        if (IsSkipped()) return;
        // A 10 x 12 frame on a sheet beside the layout file.
        writePicture("game/json/sheet.png", 16, 16, eng::Color4B(0, 200, 0, 255));
        // The frame's key, "gem.png", is the path that both the image and the button give in
        // kLayout. With offset {0,0} and a sourceSize equal to the frame, nothing counts as
        // trimmed, so a node showing it measures the full 10 x 12 and not the 16 x 16 of the
        // sheet.
        writeText("game/json/sheet.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
                  "<key>gem.png</key><dict><key>frame</key><string>{{0,0},{10,12}}</string>"
                  "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                  "<key>sourceSize</key><string>{10,12}</string></dict>"
                  "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
                  "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>");
        // Two 8 x 8 glyphs advancing 10 each, 4 kerned apart: "AB" is 24 x 10.
        writePicture("fonts/glyphs.png", 16, 8, eng::Color4B(255, 255, 255, 255));
        // Ids 65 and 66 are the character codes of A and B. The width of "AB" is 10 + 4 + 10 = 24,
        // since a positive kerning amount pushes the pair apart. The height of 10 is the
        // lineHeight, not the 8 pixels of a glyph.
        writeText("fonts/tiny.fnt",
                  "info face=\"tiny\" size=8\n"
                  "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1\n"
                  "page id=0 file=\"glyphs.png\"\n"
                  "chars count=2\n"
                  "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=10 page=0\n"
                  "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=10 page=0\n"
                  "kerning first=65 second=66 amount=4\n");
        writeText("game/json/kinds.json", kLayout);
    }
    void TearDown() override {
        // The frame cache is one shared object that outlives the test, so without this a later
        // test could still find "gem.png" from this sheet.
        eng::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        SkeletonPackTest::TearDown();
    }
};

// The nodes are checked as loaded first, then during the "enter" animation. That animation starts
// every listed node away from its file position and brings it back at frame 20, so one table of
// positions serves both the loaded state and the end of the animation.
TEST_F(LayoutKinds, EachKindStandsWhereItsFileSaysAndStartsItsAnimationAtFrameZero) {
    YRLayerJson1x* layout = YRLayerJson1x::create("game/json/kinds.json");
    ASSERT_NE(layout, nullptr);
    robot.scene()->addChild(layout);

    // The name is at once the look-up key, the expected node name and the trace label. The list
    // and its rows are not in the table because "enter" has no track for them; they are checked
    // separately below.
    struct Case {
        const char* name;
        std::function<bool(eng::Node*)> isKind;
        eng::Vec2 position;
        eng::Size size;  // of the node's box; for the skeleton its touch size
        eng::Vec2 firstFrame;
    };
    auto label = [](eng::Node* n) { return dynamic_cast<eng::Label*>(n) != nullptr; };
    // The title's areaWidth of 120.7 comes back as 120. The score, gem and btn entries give no
    // size in the layout, so theirs come from the font or the sheet frame. The gem's check also
    // rules out YRButton, so a button made in place of a plain sprite would fail.
    const Case cases[] = {
        // The text box and the font size are whole numbers.
        {"title", label, {100, 250}, {120, 40}, {10, 11}},
        {"score", label, {300, 250}, {24, 10}, {20, 21}},
        {"hero", [](eng::Node* n) { return dynamic_cast<YRSkeletonAnimation*>(n) != nullptr; }, {200, 100}, {60, 80},
         {30, 31}},
        {"gem", [](eng::Node* n) { return dynamic_cast<YRSprite*>(n) && !dynamic_cast<YRButton*>(n); }, {150, 50},
         {10, 12}, {40, 41}},  // clear of the list, which takes touches at x 0..100
        {"btn", [](eng::Node* n) { return dynamic_cast<YRButton*>(n) != nullptr; }, {350, 50}, {10, 12}, {60, 61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Node* node = layout->getSubNode(c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(c.isKind(node));
        EXPECT_EQ(node->getName(), c.name);
        EXPECT_EQ(node->getPosition(), c.position);
        if (auto* skeleton = dynamic_cast<YRSkeletonAnimation*>(node)) {
            // The touch rectangle is relative to the node's own origin. An anchor of 0.5 over a
            // width of 60 puts the left edge at -30, and an anchor of 0 vertically leaves the
            // bottom at 0.
            EXPECT_EQ(skeleton->getCustomizeTouchRect(), eng::Rect(-30, 0, 60, 80));
            EXPECT_GT(node->getBoundingBox().size.width, 0.0f) << "what it draws, through a plain node";
        } else {
            EXPECT_EQ(node->getContentSize(), c.size);
        }
    }

    auto* title = layout->getSubLabel("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Sea");
    // The file asks for 20.9 and the fraction is dropped, not rounded up to 21.
    EXPECT_FLOAT_EQ(title->getTTFConfig().fontSize, 20.0f);
    // The file gives the three colour channels and no opacity, and the label ends up fully opaque.
    EXPECT_EQ(title->getTextColor(), eng::Color4B(10, 20, 30, 255));
    EXPECT_EQ(layout->getSubSprite("gem")->getSpriteFileName(), "gem.png") << "a frame name with sprite sheets";
    EXPECT_TRUE(layout->getSubSprite("gem")->isSpriteFrameBased());
    // The button's picture is reached through its scale-9 sprite, so the texture is looked for
    // there and not on the button node.
    EXPECT_NE(layout->getSubButton("btn")->getScale9Sprite()->getTexture(), nullptr) << "a sheet button draws its frame";
    YRSkeletonAnimation* hero = layout->getSubSkeleton("hero");
    ASSERT_NE(hero, nullptr);
    // The animation name comes from customProperty, which is JSON kept as an escaped string inside
    // the layout's JSON. A current track named "walk" therefore shows that the inner text was
    // parsed too and that the skeleton was started at load.
    ASSERT_NE(hero->getCurrent(), nullptr);
    EXPECT_EQ(hero->getCurrent()->animation()->name, "walk");

    // The vertical list's first row (top at 280 + 50) is moved down to its top edge, 300.
    YRScrollLayer* list = layout->getSubScrollLayer("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemCount(), 2);
    // Both rows move by the same 30, so their spacing of 130 is kept: 280 - 30 = 250 here and 150
    // - 30 = 120 for the next row.
    EXPECT_FLOAT_EQ(layout->getSubNode("row0")->getPositionY(), 250.0f);
    EXPECT_FLOAT_EQ(layout->getSubNode("row1")->getPositionY(), 120.0f);

    layout->playAnimation("enter");
    // The exact comparison below can hold after a frame has run because keys 0 and 10 carry the
    // same position. At 0.1 seconds per frame id, each node rests there for the first second, so
    // the time this frame takes moves nothing.
    robot.frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", first frame");
        EXPECT_EQ(layout->getSubNode(c.name)->getPosition(), c.firstFrame);
    }
    // The last key is at 20 x 0.1 = 2 seconds; the extra 0.1 makes sure the end is passed and the
    // nodes have settled on their final positions.
    robot.advance(2.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", last frame");
        EXPECT_EQ(layout->getSubNode(c.name)->getPosition(), c.position);
    }
}

// Each case builds its own layout, since the click set-up changes the node. The two rows differ in
// every setting, so a value that was ignored and left at a fixed default would fail in at least
// one of them.
TEST_F(LayoutKinds, SubNodeOnClickWiresTheClickLookAndTouchOrder) {
    // Effect, priority and swallow are passed in, and the last two are also read back unchanged.
    // The tinted field is the expected result of the effect: 0 leaves the colour effect off and 1
    // turns it on.
    struct Case { const char* name; int effect; int priority; bool swallow; bool tinted; };
    const Case cases[] = {
        {"no look", 0, -5, false, false},
        {"default look", 1, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRLayerJson1x* layout = YRLayerJson1x::create("game/json/kinds.json");
        ASSERT_NE(layout, nullptr);
        int clicks = 0;
        // Wired while the scene is built, as scenes do, before the nodes enter.
        YRBase* base = layout->setSubNodeOnClick("gem", [&](eng::Node*, YRTouchEvent*) { ++clicks; }, c.effect,
                                                 c.priority, c.swallow);
        robot.scene()->addChild(layout);
        // The pointer returned before the layout entered the scene must be the YRBase side of the
        // very node registered as "gem", so the settings read below belong to the node that gets
        // the tap.
        ASSERT_EQ(base, YRBase::convertToYRBase(layout->getSubNode("gem")));
        EXPECT_EQ(base->getEffectColorEnabled(), c.tinted);
        EXPECT_EQ(base->getTouchPriority(), c.priority);
        EXPECT_EQ(base->isTouchSwallowsTouches(), c.swallow);
        // No animation is played in this test, so the gem still stands at its file position, which
        // is where the tap goes.
        robot.tap({150, 50});
        EXPECT_EQ(clicks, 1);
        // An unknown name is reported by a null result, so callers have to check it before using
        // the returned base.
        EXPECT_EQ(layout->setSubNodeOnClick("nobody", nullptr, 0, 0, true), nullptr);
        // The handler holds clicks by reference, and clicks ends with this pass of the loop.
        // Taking the layout out of the scene first also keeps its gem from answering the next
        // case's tap at the same point.
        layout->removeFromParent();
    }
}

TEST_F(LayoutKinds, JsonHelpersAndTiledMapLookUp) {
    // It starts as true so that the false expected after the read can only have been written by
    // the reader.
    bool flag = true;
    std::unique_ptr<eng::JsonDocument> json = YRLayerJson::readJsonFromFile("game/json/kinds.json", &flag);
    ASSERT_TRUE(json);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(YRLayerJson::isJson1x(json->root()));
    // This points into the document owned by json, so it must not be used once disposeJson has run
    // below.
    const eng::JsonValue* textures = &json->root()["textures"];
    ASSERT_NE(YRLayerJson::Json_getItemAt(textures, 0), nullptr);
    EXPECT_STREQ(YRLayerJson::Json_getItemAt(textures, 0)->GetString(), "sheet.plist");
    EXPECT_EQ(YRLayerJson::Json_getItemAt(textures, 1), nullptr) << "past the end";
    EXPECT_EQ(YRLayerJson::Json_getItemAt(textures, -1), nullptr);
    EXPECT_EQ(YRLayerJson::Json_getItemAt(&json->root(), 0), nullptr) << "not an array";

    eng::JsonDocument flags;
    ASSERT_TRUE(flags.parse(R"({"yes": true, "no": false, "one": 1, "text": "true"})"));
    struct Case { const char* key; bool fallback; bool expected; };
    // For each key that is present, the fallback is the opposite of the expected value, so the
    // result can't have come from the fallback. The number 1 and the string "true" therefore read
    // as false, and the fallback is used when the key is absent.
    const Case cases[] = {
        {"yes", false, true}, {"no", true, false}, {"one", true, false}, {"text", true, false}, {"absent", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(YRLayerJson::Json_getBool(&flags.root(), c.key, c.fallback), c.expected);
    }
    // A null object is treated like an absent key and gives the fallback.
    EXPECT_TRUE(YRLayerJson::Json_getBool(nullptr, "yes", true));
    // The caller's pointer itself is emptied, as the next check shows, so the document can't be
    // reached through it afterwards.
    YRLayerJson::disposeJson(json, flag);
    EXPECT_FALSE(json);
    EXPECT_FALSE(YRLayerJson::readJsonFromFile("game/json/missing.json", &flag));

    YRLayerJson1x* layout = YRLayerJson1x::create("game/json/kinds.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubTMXTiledMap("gem"), nullptr) << "a sprite is not a map";
    EXPECT_EQ(layout->getSubTMXTiledMap("nobody"), nullptr);
    // In a TMX layer a tile id of 0 means an empty cell, so this one-cell map needs no tileset and
    // no picture.
    writeText("maps/one.tmx", R"(<map orientation="orthogonal" width="1" height="1" tilewidth="4" tileheight="4">
        <layer name="ground" width="1" height="1"><data encoding="csv">0</data></layer></map>)");
    eng::TMXTiledMap* map = eng::TMXTiledMap::create("maps/one.tmx");
    ASSERT_NE(map, nullptr);
    // A node added by hand goes into the same registry as those made from the file, so the typed
    // look-up that refused the gem finds this one.
    layout->addSubNode("board", map);
    EXPECT_EQ(layout->getSubTMXTiledMap("board"), map);
}

}  // namespace
