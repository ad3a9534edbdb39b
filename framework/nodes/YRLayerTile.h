#pragma once
#include <string>

#include "framework/nodes/YRLayer.h"

namespace eng {
class SpriteBatchNode;
}

// A framework layer covered by a grid of copies of one picture, drawn in one
// batch; its hit area is the whole grid.
class YRLayerTile : public YRLayer {
public:
    static YRLayerTile* create(const char* file, float scale, int columns, int rows);

    float getOneTileWidth() const { return oneTileWidth_; }
    float getOneTileHeight() const { return oneTileHeight_; }
    float getTileWidth() const { return float(columns_) * oneTileWidth_; }
    float getTileHeight() const { return float(rows_) * oneTileHeight_; }
    const std::string& getTileSpriteFileName() const { return tileSpriteFileName_; }
    eng::SpriteBatchNode* getBatchNode() const { return batchNode_; }

    void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) override;

protected:
    YRLayerTile() = default;
    friend struct eng::Creator;
    bool init(const char* file, float scale, int columns, int rows);

private:
    std::string tileSpriteFileName_;
    float tileScale_ = 1.0f;
    int columns_ = 0;
    int rows_ = 0;
    float oneTileWidth_ = 0.0f;
    float oneTileHeight_ = 0.0f;
    eng::SpriteBatchNode* batchNode_ = nullptr;  // our only child
};
