/*
 * Reads an orthogonal tile map from XML and builds a node tree from it: the map holds layers, and
 * each layer is a sprite batch with a sprite for each tile it can show. Init checks the map's
 * measures first, then collects the usable tilesets, then decodes each layer's gids and places the
 * sprites. Tilesets must be complete before the layers, which look their tiles up there and keep
 * pointers into the list meanwhile. A bad map header fails the whole map, while a bad tileset or
 * layer is only left out.
 */
#include "engine/nodes/TMXTiledMap.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pugixml.hpp>
#include <sstream>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/particles/ParticleConfigLoader.h"  // base64 and inflating
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

constexpr const char* kTag = "TMXTiledMap";
constexpr uint32_t kFlipBits = 0xE0000000u;  // horizontal, vertical, diagonal
constexpr uint32_t kFlippedX = 0x80000000u;
constexpr uint32_t kFlippedY = 0x40000000u;
constexpr long kMaxCells = 1L << 20;  // a bigger map is a broken file, not a game board
// Tile measures beyond a texture's side are broken files too; within it the
// tile arithmetic cannot overflow an int.
constexpr int kMaxTileSide = 16384;

// A picture cut into a grid of tiles. It covers the gids from firstGid up to firstGid + count - 1,
// numbered row by row from the top left.
struct Tileset {
    uint32_t firstGid = 1;
    int tileW = 0, tileH = 0, spacing = 0, margin = 0, columns = 0, count = 0;
    Texture2D* texture = nullptr;
};

// Image paths in the map are relative to the map file, so this folder is put before them.
std::string folderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// The layer's gids, row-major; false when the data does not fill the layer.
bool readGids(const pugi::xml_node& data, size_t cells, std::vector<uint32_t>* gids) {
    const std::string encoding = data.attribute("encoding").as_string();
    const std::string compression = data.attribute("compression").as_string();
    gids->clear();
    if (encoding.empty()) {
        // Without an encoding each cell is a tile element. A missing gid attribute reads as 0, an
        // empty cell, and elements beyond the layer's size are ignored.
        for (pugi::xml_node tile = data.child("tile"); tile && gids->size() < cells; tile = tile.next_sibling("tile"))
            gids->push_back(uint32_t(tile.attribute("gid").as_ullong()));
    } else if (encoding == "csv") {
        std::stringstream text(data.child_value());
        std::string cell;
        while (gids->size() < cells && std::getline(text, cell, ',')) {
            // Starts at the first digit to step over the line breaks between rows. A cell without
            // a digit fails the layer rather than shifting the later tiles.
            const size_t digit = cell.find_first_of("0123456789");
            if (digit == std::string::npos) return false;
            // strtoull, not stoull: a number past 64 bits must fail the layer, not throw.
            errno = 0;
            const unsigned long long gid = std::strtoull(cell.c_str() + digit, nullptr, 10);
            if (errno == ERANGE) return false;
            gids->push_back(uint32_t(gid));
        }
    } else if (encoding == "base64") {
        std::vector<uint8_t> bytes, plain;
        if (!decodeBase64(data.child_value(), &bytes)) return false;
        if (compression == "zlib" || compression == "gzip") {
            // Unpacked data must match the layer exactly at four bytes per cell; uncompressed data
            // may be longer, and the surplus is ignored.
            if (!inflateIfCompressed(bytes, &plain) || plain.size() != cells * 4) return false;
        } else if (compression.empty()) {
            plain = std::move(bytes);
        } else {
            return false;
        }
        if (plain.size() < cells * 4) return false;
        for (size_t i = 0; i < cells; ++i) {
            const uint8_t* b = &plain[i * 4];  // little-endian
            // The bytes 05 00 00 80 give 0x80000005: tile 5 with the horizontal flip bit set.
            gids->push_back(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        }
    } else {
        return false;
    }
    return gids->size() == cells;
}

// Picks the tileset with the highest firstGid not above gid. With tilesets starting at 1 and 101,
// gid 100 belongs to the first and gid 150 to the second. The file order does not matter. The
// result is null when no tileset starts that low, and the gid must come without flip bits.
const Tileset* tilesetFor(const std::vector<Tileset>& tilesets, uint32_t gid) {
    const Tileset* found = nullptr;
    for (const Tileset& t : tilesets)
        if (t.firstGid <= gid && (!found || t.firstGid > found->firstGid)) found = &t;
    return found;
}

}  // namespace

uint32_t TMXLayer::getTileGIDAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return 0;
    // Rows are stored one after another: in a layer 10 columns wide, column 2 of row 1 is index
    // 12.
    return gids_[size_t(row) * size_t(columns_) + size_t(column)] & ~kFlipBits;
}

Sprite* TMXLayer::getTileAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
    // Uses the same index as gids_. A cell whose gid could not be drawn is null here too, although
    // getTileGIDAt still reports its gid.
    return sprites_[size_t(row) * size_t(columns_) + size_t(column)];
}

TMXTiledMap* TMXTiledMap::create(const std::string& file) { return createWith<TMXTiledMap>(file); }

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    // With several layers of one name, the first in file order wins.
    for (TMXLayer* layer : layers_)
        if (layer->getLayerName() == name) return layer;
    return nullptr;
}

bool TMXTiledMap::init(const std::string& file) {
    if (!Node::init()) return false;
    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(file, &text)) {
        logWarn(kTag, "%s missing; no map", file.c_str());
        return false;
    }
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) {
        logWarn(kTag, "%s is not XML; no map", file.c_str());
        return false;
    }
    const pugi::xml_node map = document.child("map");
    const std::string orientation = map.attribute("orientation").as_string("orthogonal");
    columns_ = map.attribute("width").as_int();
    rows_ = map.attribute("height").as_int();
    const int tileW = map.attribute("tilewidth").as_int(), tileH = map.attribute("tileheight").as_int();
    // A missing map element is caught here too: pugixml answers attribute reads on an empty node
    // with defaults, so the reads above are harmless. The size limits come before any allocation
    // by cell count; 1024 x 1024 cells is just accepted.
    if (!map || orientation != "orthogonal" || columns_ <= 0 || rows_ <= 0 || tileW <= 0 || tileH <= 0 ||
        tileW > kMaxTileSide || tileH > kMaxTileSide || long(columns_) * rows_ > kMaxCells) {
        logWarn(kTag, "%s: not an orthogonal map of a sensible size; no map", file.c_str());
        return false;
    }
    tileSize_ = Size(float(tileW), float(tileH));
    setContentSize(Size(float(columns_) * float(tileW), float(rows_) * float(tileH)));

    const std::string folder = folderOf(file);
    std::vector<Tileset> tilesets;
    for (pugi::xml_node node = map.child("tileset"); node; node = node.next_sibling("tileset")) {
        Tileset t;
        t.firstGid = uint32_t(node.attribute("firstgid").as_uint(1));
        t.tileW = node.attribute("tilewidth").as_int(tileW);
        t.tileH = node.attribute("tileheight").as_int(tileH);
        t.spacing = std::max(0, node.attribute("spacing").as_int());
        t.margin = std::max(0, node.attribute("margin").as_int());
        const std::string source = node.child("image").attribute("source").as_string();
        if (node.attribute("source") || source.empty()) {
            logWarn(kTag, "%s: tileset %u has no picture of its own (external tilesets are not read)",
                    file.c_str(), t.firstGid);
            continue;
        }
        t.texture = TextureCache::getInstance()->addImage(folder + source);
        // The positive tile sizes and the non-negative spacing keep the divisors below above zero.
        if (!t.texture || t.tileW <= 0 || t.tileH <= 0 || t.tileW > kMaxTileSide || t.tileH > kMaxTileSide ||
            t.spacing > kMaxTileSide || t.margin > kMaxTileSide)
            continue;
        // The last tile has no gap after it, so one spacing is added before dividing. A picture 67
        // wide with margin 1, spacing 1 and tiles of 32 gives (67 - 2 + 1) / 33 = 2; without the
        // addition it would be 1.
        const int across = (t.texture->getPixelsWide() - 2 * t.margin + t.spacing) / (t.tileW + t.spacing);
        const int down = (t.texture->getPixelsHigh() - 2 * t.margin + t.spacing) / (t.tileH + t.spacing);
        t.columns = std::max(across, 0);
        // A picture too small for one tile gets a count of 0. The range check in the layer loop
        // then rejects its gids before anything is divided by columns.
        t.count = t.columns * std::max(down, 0);
        tilesets.push_back(t);
    }

    const size_t cells = size_t(columns_) * size_t(rows_);
    int z = 0;
    // The step also runs after a continue, so a layer left out still uses up its z and the others
    // keep their place from the file.
    for (pugi::xml_node node = map.child("layer"); node; node = node.next_sibling("layer"), ++z) {
        const std::string name = node.attribute("name").as_string();
        std::vector<uint32_t> gids;
        if (!readGids(node.child("data"), cells, &gids)) {
            logWarn(kTag, "%s: layer \"%s\" has unreadable or short data; left out", file.c_str(), name.c_str());
            continue;
        }
        // A batch draws one texture: the layer takes the tileset of its first tile.
        const Tileset* tileset = nullptr;
        for (uint32_t gid : gids)
            if ((gid & ~kFlipBits) != 0) {
                // Gids carry flip bits in their top bits, which must go before the look-up or a
                // flipped tile would seem to lie in the highest tileset.
                tileset = tilesetFor(tilesets, gid & ~kFlipBits);
                break;
            }
        auto* layer = new TMXLayer();
        if (!layer->initWithTexture(tileset ? tileset->texture : nullptr)) {
            // An empty layer (or one without a picture) still answers look-ups.
            layer->Node::init();
        }
        layer->autorelease();
        layer->name_ = name;
        layer->columns_ = columns_;
        layer->rows_ = rows_;
        layer->gids_ = gids;
        // Sized for all cells even when nothing will be drawn, because getTileAt checks only the
        // column and row before it indexes.
        layer->sprites_.assign(cells, nullptr);
        layer->setVisible(node.attribute("visible").as_int(1) != 0);
        layer->setContentSize(getContentSize());
        for (size_t i = 0; i < cells && tileset; ++i) {
            const uint32_t gid = gids[i] & ~kFlipBits;
            if (gid == 0) continue;
            // Tiles of a second tileset cannot join this batch, so their cells stay empty.
            if (tilesetFor(tilesets, gid) != tileset || int(gid - tileset->firstGid) >= tileset->count) {
                logWarn(kTag, "%s: layer \"%s\" tile %u is outside its tileset; left empty", file.c_str(),
                        name.c_str(), gid);
                continue;
            }
            // With 8 columns, id 10 is column 2 of row 1. For tiles of 32, spacing 2 and margin 1
            // its rect starts at x = 1 + 2 * 34 = 69 and y = 1 + 34 = 35.
            const int id = int(gid - tileset->firstGid);
            const Rect rect(float(tileset->margin + (id % tileset->columns) * (tileset->tileW + tileset->spacing)),
                            float(tileset->margin + (id / tileset->columns) * (tileset->tileH + tileset->spacing)),
                            float(tileset->tileW), float(tileset->tileH));
            Sprite* tile = Sprite::createWithTexture(tileset->texture, rect);
            const int column = int(i % size_t(columns_)), row = int(i / size_t(columns_));
            tile->setAnchorPoint(Vec2(0, 0));
            // Rows count down from the top while y runs up, so the row is mirrored: with 10 rows
            // of height 32, row 0 lies at y = 288. The grid follows the map's tile size, not the
            // tileset's; with the anchor at the bottom left, a larger tile reaches up and right
            // out of its cell.
            tile->setPosition(Vec2(float(column) * float(tileW), float(rows_ - 1 - row) * float(tileH)));
            // Read from the stored value, since gid has lost its flip bits.
            tile->setFlippedX((gids[i] & kFlippedX) != 0);
            tile->setFlippedY((gids[i] & kFlippedY) != 0);
            layer->addChild(tile);
            layer->sprites_[i] = tile;
        }
        layer->setCascadeOpacityEnabled(true);
        // Clamped before the cast, as a float outside the range of uint8_t has no defined
        // conversion. An opacity of 0.5 gives 127.
        layer->setOpacity(uint8_t(std::clamp(node.attribute("opacity").as_float(1.0f), 0.0f, 1.0f) * 255.0f));
        addChild(layer, z);
        layers_.push_back(layer);
    }
    return true;
}

}  // namespace eng
