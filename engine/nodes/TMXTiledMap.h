#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nodes/SpriteBatchNode.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;

// One tile layer of a map: a sprite per non-empty cell, all in one batch of
// the tileset's texture. Cell (0, 0) is the top-left one, as map editors
// count; the layer's origin is its bottom-left corner.
class TMXLayer : public SpriteBatchNode {
public:
    const std::string& getLayerName() const { return name_; }
    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }
    // 0 for an empty cell or one outside the layer; flip bits removed.
    uint32_t getTileGIDAt(int column, int row) const;
    Sprite* getTileAt(int column, int row) const;  // null for an empty cell

protected:
    friend class TMXTiledMap;
    friend struct Creator;
    TMXLayer() = default;

private:
    std::string name_;
    int columns_ = 0, rows_ = 0;
    std::vector<uint32_t> gids_;    // row-major from the top row
    std::vector<Sprite*> sprites_;  // children, same order; null for empty cells
};

// An orthogonal tile map read from a map editor's XML file (.tmx): tilesets
// of one picture each, tile layers stored as CSV, as <tile> elements or as
// base64 (plain, zlib or gzip). Object groups and image layers are not drawn.
// A missing or broken file gives null and one log line.
class TMXTiledMap : public Node {
public:
    static TMXTiledMap* create(const std::string& file);

    int getMapColumns() const { return columns_; }
    int getMapRows() const { return rows_; }
    const Size& getTileSize() const { return tileSize_; }
    TMXLayer* getLayer(const std::string& name) const;
    const std::vector<TMXLayer*>& getLayers() const { return layers_; }

protected:
    friend struct Creator;
    TMXTiledMap() = default;
    bool init(const std::string& file);

private:
    int columns_ = 0, rows_ = 0;
    Size tileSize_;
    std::vector<TMXLayer*> layers_;  // children
};

}  // namespace eng
