/*
 * Fills a layer with equal tiles of one picture, added to a single batch node so they share its
 * texture. create() runs init(), which places one tile, measures it after scaling and spaces the
 * others by that size. The same measurements give getTileWidth() and getTileHeight(), from which
 * the hit area is computed.
 */
#include "framework/nodes/YRLayerTile.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"

YRLayerTile* YRLayerTile::create(const char* file, float scale, int columns, int rows) {
    auto* layer = new YRLayerTile();
    if (!layer->init(file, scale, columns, rows)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool YRLayerTile::init(const char* file, float scale, int columns, int rows) {
    if (!YRLayer::init() || !file) return false;
    tileSpriteFileName_ = file;
    tileScale_ = scale;
    // Negative counts become 0, so the grid's width and height cannot be negative.
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    batchNode_ = eng::SpriteBatchNode::create(file);
    if (!batchNode_) return false;
    addChild(batchNode_);

    auto addTile = [this](eng::Vec2 at) {
        eng::Sprite* tile = eng::Sprite::createWithTexture(batchNode_->getTexture());
        tile->setAnchorPoint(eng::Vec2(0, 0));
        tile->setScale(tileScale_);
        tile->setPosition(at);
        batchNode_->addChild(tile);
        return tile;
    };
    // The box includes the scale: a 64-wide picture at scale 0.5 measures 32, so column 3 starts
    // at x = 96.
    const eng::Rect first = addTile(eng::Vec2(0, 0))->getBoundingBox();
    oneTileWidth_ = first.size.width;
    oneTileHeight_ = first.size.height;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (r != 0 || c != 0) addTile(eng::Vec2(float(c) * oneTileWidth_, float(r) * oneTileHeight_));
    return true;
}

void YRLayerTile::initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) {
    const eng::Rect grid = getNodeToWorldTransform().applyToRect(eng::Rect(0, 0, getTileWidth(), getTileHeight()));
    *minX = grid.getMinX();
    *minY = grid.getMinY();
    *maxX = grid.getMaxX();
    *maxY = grid.getMaxY();
}
