// Sprite sheets from property-list files, and what happens with broken ones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "GLTestContext.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

using namespace eng;

namespace {

// Both arguments are pasted in unescaped, so they must be whole key and value pairs of XML; empty
// strings give empty dictionaries.
std::string sheetText(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>";
}

class SpriteSheetTest : public render_test::GLTest {
protected:
    // The frame cache outlives a test. Clearing it keeps one test's frames out of the next, where
    // a frame count of 0 may be expected.
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        render_test::GLTest::TearDown();
    }
};

TEST_F(SpriteSheetTest, ReadsBothKeySpellingsAndFindsTheTextureBesideTheSheet) {
    ScratchFolder folder;
    // The sheet names this file without a folder, so it must lie beside the sheet before the sheet
    // is loaded.
    ASSERT_TRUE(render_test::solidImage(64, 64, Color4B::White)->saveToFile(folder / "page.png"));
    const std::string frames =
        // format 2 spelling, trimmed: 10x12 shown inside a 16x16 original, moved right/up by (1, 2)
        "<key>a.png</key><dict><key>frame</key><string>{{2,3},{10,12}}</string>"
        "<key>offset</key><string>{1,2}</string><key>rotated</key><false/>"
        "<key>sourceSize</key><string>{16,16}</string></dict>"
        // format 3 spelling, rotated
        "<key>b.png</key><dict><key>textureRect</key><string>{{20, 0}, {30, 8}}</string>"
        "<key>spriteOffset</key><string>{0, 0}</string><key>textureRotated</key><true/>"
        "<key>spriteSourceSize</key><string>{30, 8}</string></dict>";
    // Declares format 3 although a.png is spelled the format 2 way: both spellings must be read
    // within one sheet. The numbers of b.png also have spaces after their commas.
    const std::string plist = folder.write(
        "sheet.plist", sheetText(frames, "<key>format</key><integer>3</integer>"
                                         "<key>textureFileName</key><string>page.png</string>"));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist));
    // The path is the sheet's key: the same string loads it, asks after it and later removes its
    // frames.
    EXPECT_TRUE(cache->isSheetLoaded(plist));

    SpriteFrame* a = cache->getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getRect(), Rect(2, 3, 10, 12));
    EXPECT_EQ(a->getOffset(), Vec2(1, 2));
    EXPECT_EQ(a->getOriginalSize(), Size(16, 16));
    EXPECT_FALSE(a->isRotated());
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 64);
    SpriteFrame* b = cache->getSpriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isRotated());
    EXPECT_EQ(b->getRect(), Rect(20, 0, 30, 8));
    // Both frames come from one page and share its texture object, so the pointers are equal.
    EXPECT_EQ(b->getTexture(), a->getTexture());

    // The trimmed frame keeps the original size and sits offset inside it.
    Sprite* sprite = Sprite::createWithSpriteFrame(a);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 16));
    // The offset moves the trimmed picture away from the centre of the original size; without it
    // the left and bottom gaps would be 3 and 2.
    const Quad& quad = sprite->getQuad();
    EXPECT_FLOAT_EQ(quad.bl.x, 3 + 1);  // (16 - 10) / 2 + 1
    EXPECT_FLOAT_EQ(quad.bl.y, 2 + 2);  // (16 - 12) / 2 + 2

    cache->removeSpriteFramesFromFile(plist);
    EXPECT_FALSE(cache->hasSpriteFrame("a.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("b.png"));
}

TEST_F(SpriteSheetTest, BrokenSheetsFailWithALineAndAddNothing) {
    ScratchFolder folder;
    // The page exists, so the case without a frames dictionary fails for that reason and not for
    // its texture.
    ASSERT_TRUE(render_test::solidImage(8, 8, Color4B::White)->saveToFile(folder / "page.png"));
    const std::string meta = "<key>textureFileName</key><string>page.png</string>";
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
    };
    const Case cases[] = {
        {"missing file", ""},
        {"not XML", "frames: none"},
        {"no frames dictionary",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict>" + meta +
             "</dict></dict></plist>"},
        {"texture missing", sheetText("", "<key>textureFileName</key><string>nowhere.png</string>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty text picks a path that is never written; the other texts overwrite the same
        // s.plist in turn.
        const std::string path = c.text.empty() ? folder / "none.plist" : folder.write("s.plist", c.text);
        // Made anew for each case, so the line count belongs to that one load.
        testing_support::LogCapture log;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path));
        EXPECT_GE(log.lines().size(), 1u);
        EXPECT_LE(log.lines().size(), 2u);  // the reader's line, and ours naming the sheet
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    }
    testing_support::LogCapture log;
    // An unknown name gives null, not an empty sprite, and the log names it once.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("never.png"), nullptr);
    EXPECT_EQ(log.count("never.png"), 1u);
}

}  // namespace
