// Tile maps read from editor files: every data encoding gives the same cells.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../render/GLTestContext.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/TMXTiledMap.h"
#include "engine/platform/FileUtils.h"
#include "support/ScratchFolder.h"

namespace {

// Three by two cells; 0 is empty and the top bit flips the tile sideways.
const std::vector<uint32_t> kCells = {1, 0, 0x80000002u, 2, 1, 0};

// Packs three bytes into 24 bits and takes four 6-bit digits from them. A digit that starts past
// the last input bit becomes '='. With one byte left, digits start at bits 0, 6, 12 and 18 of 8,
// which gives two digits and "==".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        for (int k = 0; k < 4; ++k)
            out += i * 8 + size_t(k) * 6 < bytes.size() * 8 ? kDigits[(n >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Shifts rather than copying memory, so the order holds on any host: 0x80000002 becomes 02 00 00
// 80.
std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& cells) {
    std::vector<uint8_t> bytes;
    for (uint32_t c : cells)
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(c >> (8 * k)));
    return bytes;
}

// The width and height go to the map element alone; the layer stays three by two whatever is
// passed. The 8 by 4 picture holds two 4 by 4 tiles, so the gids in use are 1 and 2.
std::string mapWith(const std::string& data, int width = 3, int height = 2) {
    return "<?xml version=\"1.0\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"4\" tileheight=\"4\">\n"
           " <tileset firstgid=\"1\" name=\"two\" tilewidth=\"4\" tileheight=\"4\">"
           "<image source=\"two.png\" width=\"8\" height=\"4\"/></tileset>\n"
           " <layer name=\"ground\" width=\"3\" height=\"2\">" + data + "</layer>\n</map>\n";
}

class TiledMap : public render_test::GLTest {
protected:
    void SetUp() override {
        render_test::GLTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        ASSERT_FALSE(folder_.empty());
        eng::FileUtils::getInstance()->setResourceRoot(folder_);
        // Releases the autoreleased picture when SetUp ends, since no test needs it once it is on
        // disk.
        eng::AutoreleasePool::Scope pool;
        eng::Image* tiles = eng::Image::create(8, 4);
        // Left tile red, right tile blue.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) tiles->setPixel(x, y, x < 4 ? eng::Color4B(255, 0, 0, 255) : eng::Color4B(0, 0, 255, 255));
        // The picture goes in the maps folder because the tileset names it without a folder,
        // relative to the map file.
        ASSERT_TRUE(eng::FileUtils::getInstance()->createDirectory(std::string(folder_) + "/maps"));
        ASSERT_TRUE(tiles->saveToFile(std::string(folder_) + "/maps/two.png", true));
    }
    void TearDown() override {
        render_test::GLTest::TearDown();
        // The file utilities are a singleton, so a root left pointing at this scratch folder would
        // reach later tests.
        eng::FileUtils::getInstance()->resetToDefaults();
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the cache is purged.
        std::ofstream(std::string(folder_) + "/" + name) << text;
        // Cases rewrite the same file name, and a remembered look-up must not carry over from one
        // to the next.
        eng::FileUtils::getInstance()->purgeCachedEntries();
    }

private:
    // Must stay above folder_, which is initialised from it: members are built in declaration
    // order.
    ScratchFolder scratch_;
    const std::string folder_ = scratch_.folder();
};

TEST_F(TiledMap, EveryEncodingGivesTheSameCellsInPlace) {
    const std::vector<uint8_t> raw = littleEndian(kCells);
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    // Goes in as the room available and comes back as the bytes written, hence the resize after
    // the call.
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())), Z_OK);
    packed.resize(packedSize);
    std::string elements;
    // The flipped cell is written as the decimal 2147483650, which is 0x80000002, the same number
    // the csv case spells out.
    for (uint32_t c : kCells) elements += "<tile gid=\"" + std::to_string(c) + "\"/>";

    struct Case { const char* name; std::string data; };
    const Case cases[] = {
        {"csv", "<data encoding=\"csv\">\n1,0,2147483650,\n2,1,0\n</data>"},
        {"tile elements", "<data>" + elements + "</data>"},
        {"base64", "<data encoding=\"base64\">\n  " + base64(raw) + "\n</data>"},
        {"base64 zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64(packed) + "</data>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("maps/map.tmx", mapWith(c.data));
        eng::TMXTiledMap* map = eng::TMXTiledMap::create("maps/map.tmx");
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getContentSize(), eng::Size(12, 8));
        eng::TMXLayer* ground = map->getLayer("ground");
        ASSERT_NE(ground, nullptr);
        // Two of the six cells hold 0 and get no sprite.
        EXPECT_EQ(ground->getChildrenCount(), 4u) << "one sprite per filled cell";
        // The flip bit is masked off: the third cell is stored as 0x80000002 and reads back as 2.
        const uint32_t expected[2][3] = {{1, 0, 2}, {2, 1, 0}};
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(ground->getTileGIDAt(column, row), expected[row][column]) << column << "," << row;
        EXPECT_EQ(ground->getTileGIDAt(3, 0), 0u) << "outside";
        // Row 0 is the top row; the layer's origin is its bottom-left.
        ASSERT_NE(ground->getTileAt(2, 0), nullptr);
        // Column 2 gives x = 2 * 4. Row 0 of two rows lies one tile above the bottom, so y = (2 -
        // 1 - 0) * 4.
        EXPECT_EQ(ground->getTileAt(2, 0)->getPosition(), eng::Vec2(8, 4));
        // Gid 2 less the first gid 1 is tile index 1, which starts 4 pixels into the picture.
        EXPECT_EQ(ground->getTileAt(2, 0)->getTextureRect(), eng::Rect(4, 0, 4, 4));
        EXPECT_TRUE(ground->getTileAt(2, 0)->isFlippedX());
        EXPECT_EQ(ground->getTileAt(0, 1)->getPosition(), eng::Vec2(0, 0));
        EXPECT_EQ(ground->getTileAt(1, 0), nullptr);
        EXPECT_EQ(map->getLayer("sky"), nullptr);
    }
}

// The csv map with its tiles (map and tileset) `side` pixels square.
std::string tilesOf(long side) {
    std::string text = mapWith("<data encoding=\"csv\">1,0,2,2,1,0</data>");
    // Matches whole attribute values, so the picture's height changes too, while the csv digits
    // stay as they are. The search resumes at the replaced text, which no longer matches for a
    // side such as 2147483647.
    for (size_t at = text.find("=\"4\""); at != std::string::npos; at = text.find("=\"4\"", at))
        text.replace(at, 4, "=\"" + std::to_string(side) + "\"");
    return text;
}

// Trouble with the document or the map's own measures gives null. Trouble with a layer's data
// drops that layer and still gives a map. A gid beyond the two tiles is milder: its layer stays.
TEST_F(TiledMap, BrokenFilesGiveNoMapOrLeaveTheBadLayerOut) {
    struct Case { const char* name; std::string text; bool made; size_t layers; };
    // The csv rows need six values for the three by two layer. In the last row, a side of
    // 2147483647 fits an int but three columns of it do not, so the map's size has to be checked
    // before it is multiplied out.
    const Case cases[] = {
        {"not xml", "<map", false, 0},
        {"no map element", "<tiles/>", false, 0},
        {"isometric", "<map orientation=\"isometric\" width=\"1\" height=\"1\" tilewidth=\"4\" tileheight=\"4\"/>", false, 0},
        {"absurd size", mapWith("<data encoding=\"csv\">1</data>", 100000, 100000), false, 0},
        {"short csv", mapWith("<data encoding=\"csv\">1,0</data>"), true, 0},
        {"bad base64", mapWith("<data encoding=\"base64\">!!!!</data>"), true, 0},
        {"truncated zlib", mapWith("<data encoding=\"base64\" compression=\"zlib\">eJw=</data>"), true, 0},
        {"unknown compression", mapWith("<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"), true, 0},
        {"gid past the tileset", mapWith("<data encoding=\"csv\">1,0,9,2,1,0</data>"), true, 1},
        {"a cell past 64 bits", mapWith("<data encoding=\"csv\">1,0,99999999999999999999999,2,1,0</data>"), true, 0},
        {"tiles past int when multiplied", tilesOf(2147483647), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("maps/bad.tmx", c.text);
        eng::TMXTiledMap* map = eng::TMXTiledMap::create("maps/bad.tmx");
        // Asserted rather than expected, so the layer count is read just for a map whose presence
        // was foretold.
        ASSERT_EQ(map != nullptr, c.made);
        if (map) {
            EXPECT_EQ(map->getLayers().size(), c.layers);
        }
    }
    EXPECT_EQ(eng::TMXTiledMap::create("maps/missing.tmx"), nullptr);
}

}  // namespace
