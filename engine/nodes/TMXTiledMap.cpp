#include "engine/nodes/TMXTiledMap.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

constexpr const char* kTag = "TMXTiledMap";
constexpr unsigned kFlipBits = 0xE0000000u;  // Tiled's flip flags in a gid
constexpr int kMaxTiles = 1 << 20;             // a hostile file cannot ask for more

struct Tileset {
    int firstGid = 1;
    int tileWidth = 0, tileHeight = 0, spacing = 0, margin = 0, columns = 0;
    Texture2D* texture = nullptr;
};

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool readGids(const pugi::xml_node& data, int count, std::vector<int>* gids) {
    gids->clear();
    const std::string encoding = data.attribute("encoding").as_string();
    if (encoding == "csv") {
        std::stringstream text(data.text().as_string());
        std::string cell;
        while (std::getline(text, cell, ',') && int(gids->size()) < count) {
            const unsigned long gid = std::strtoul(cell.c_str(), nullptr, 10);
            gids->push_back(int(gid & ~kFlipBits));
        }
    } else if (encoding.empty()) {
        for (pugi::xml_node tile = data.child("tile"); tile && int(gids->size()) < count; tile = tile.next_sibling("tile"))
            gids->push_back(int(tile.attribute("gid").as_uint() & ~kFlipBits));
    } else {
        return false;
    }
    gids->resize(size_t(count), 0);
    return true;
}

}  // namespace

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* map = new TMXTiledMap();
    if (!map->init() || !map->initWithFile(tmxFile)) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

bool TMXTiledMap::initWithFile(const std::string& tmxFile) {
    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(tmxFile, &text)) return false;  // logged by the reader
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) {
        logWarn(kTag, "%s: not a readable TMX file", tmxFile.c_str());
        return false;
    }
    const pugi::xml_node map = document.child("map");
    const std::string orientation = map.attribute("orientation").as_string("orthogonal");
    const int width = map.attribute("width").as_int();
    const int height = map.attribute("height").as_int();
    const int tileWidth = map.attribute("tilewidth").as_int();
    const int tileHeight = map.attribute("tileheight").as_int();
    if (!map || orientation != "orthogonal" || width <= 0 || height <= 0 || tileWidth <= 0 || tileHeight <= 0 ||
        width > kMaxTiles / height) {
        logWarn(kTag, "%s: only orthogonal maps with a size and a tile size are read", tmxFile.c_str());
        return false;
    }
    mapSize_ = Size(float(width), float(height));
    tileSize_ = Size(float(tileWidth), float(tileHeight));
    setContentSize(Size(float(width * tileWidth), float(height * tileHeight)));

    const std::string folder = folderOf(tmxFile);
    std::vector<Tileset> tilesets;
    for (pugi::xml_node node = map.child("tileset"); node; node = node.next_sibling("tileset")) {
        const pugi::xml_node image = node.child("image");
        if (!image) {
            logWarn(kTag, "%s: tileset without an embedded image skipped", tmxFile.c_str());
            continue;
        }
        Tileset set;
        set.firstGid = node.attribute("firstgid").as_int(1);
        set.tileWidth = node.attribute("tilewidth").as_int(tileWidth);
        set.tileHeight = node.attribute("tileheight").as_int(tileHeight);
        set.spacing = node.attribute("spacing").as_int(0);
        set.margin = node.attribute("margin").as_int(0);
        set.texture = TextureCache::getInstance()->addImage(folder + image.attribute("source").as_string());
        if (!set.texture || set.tileWidth <= 0 || set.tileHeight <= 0) continue;
        set.columns = node.attribute("columns").as_int(
            (set.texture->getPixelsWide() - 2 * set.margin + set.spacing) / (set.tileWidth + set.spacing));
        if (set.columns > 0) tilesets.push_back(set);
    }

    int z = 0;
    for (pugi::xml_node node = map.child("layer"); node; node = node.next_sibling("layer")) {
        LayerData layer;
        layer.name = node.attribute("name").as_string();
        if (!readGids(node.child("data"), width * height, &layer.gids)) {
            logWarn(kTag, "%s: layer %s: only CSV or XML tile data is read", tmxFile.c_str(), layer.name.c_str());
            continue;
        }
        layer.node = Node::create();
        layer.node->setName(layer.name);
        layer.node->setVisible(node.attribute("visible").as_int(1) != 0);
        layer.node->setOpacity(uint8_t(255.0f * node.attribute("opacity").as_float(1.0f)));
        layer.node->setCascadeOpacityEnabled(true);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const int gid = layer.gids[size_t(row * width + column)];
                const Tileset* set = nullptr;
                for (const Tileset& candidate : tilesets)
                    if (gid >= candidate.firstGid) set = &candidate;  // the last one that starts at or below
                if (!set) continue;
                const int id = gid - set->firstGid;
                const Rect rect(float(set->margin + (id % set->columns) * (set->tileWidth + set->spacing)),
                                float(set->margin + (id / set->columns) * (set->tileHeight + set->spacing)),
                                float(set->tileWidth), float(set->tileHeight));
                Sprite* tile = Sprite::createWithTexture(set->texture, rect);
                if (!tile) continue;
                tile->setAnchorPoint(Vec2(0, 0));
                tile->setPosition(float(column * tileWidth), float((height - 1 - row) * tileHeight));
                layer.node->addChild(tile);
            }
        }
        addChild(layer.node, z++);
        layers_.push_back(std::move(layer));
    }
    return true;
}

Node* TMXTiledMap::getLayer(const std::string& name) const {
    for (const LayerData& layer : layers_)
        if (layer.name == name) return layer.node;
    return nullptr;
}

int TMXTiledMap::getTileGIDAt(const std::string& name, int column, int row) const {
    for (const LayerData& layer : layers_) {
        if (layer.name != name) continue;
        if (column < 0 || row < 0 || column >= int(mapSize_.width) || row >= int(mapSize_.height)) return 0;
        return layer.gids[size_t(row * int(mapSize_.width) + column)];
    }
    return 0;
}

}  // namespace eng
