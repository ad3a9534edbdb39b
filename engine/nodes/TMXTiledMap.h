#pragma once
#include <string>
#include <vector>

#include "engine/math/Size.h"
#include "engine/scene/Node.h"

namespace eng {

// A tile map from a TMX file (the Tiled editor's XML): orthogonal maps with
// tilesets embedded in the file and layers stored as CSV or as <tile>
// elements. Each layer is a child node of sprites, drawn in file order; row 0
// of a layer is the map's top row. Flip flags on tiles are ignored.
class TMXTiledMap : public Node {
public:
    // Null, with one log line, for a missing or broken file or an unsupported
    // map (another orientation, base64 data, an external tileset).
    static TMXTiledMap* create(const std::string& tmxFile);

    const Size& getMapSize() const { return mapSize_; }    // in tiles
    const Size& getTileSize() const { return tileSize_; }  // in pixels
    Node* getLayer(const std::string& name) const;          // null when absent
    // The global tile id at (column, row) of a layer, row 0 at the top; 0 for none.
    int getTileGIDAt(const std::string& layer, int column, int row) const;

private:
    TMXTiledMap() = default;
    bool initWithFile(const std::string& tmxFile);

    struct LayerData {
        std::string name;
        std::vector<int> gids;
        Node* node = nullptr;  // a child of this map
    };
    Size mapSize_;
    Size tileSize_;
    std::vector<LayerData> layers_;
};

}  // namespace eng
