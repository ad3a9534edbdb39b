#pragma once
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

class YRBase;

// One entry of a scroll layer: a framework node and the size of its slot, in
// the layer's unscaled units. Along the scroll axis the slot size decides
// where the next item goes; across it, it only bounds touches.
class YRScrollItem : public eng::Ref {
public:
    using List = std::vector<eng::RefPtr<YRScrollItem>>;

    // Null when `content` is null or not a framework node.
    static YRScrollItem* create(eng::Node* content, float width, float height);
    // One framework sprite per picture: tag = its index, placed at (x, y),
    // scaled by `scale`, its slot its scaled size. A missing picture is
    // logged and skipped.
    static List create(const std::vector<std::string>& images, float x, float y, float scale);

    eng::Node* getNode() const { return node_.get(); }
    YRBase* getContent() const;
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    void setWidth(float width) { width_ = width; }
    void setHeight(float height) { height_ = height; }

private:
    YRScrollItem() = default;

    // Held, so an item prepared before its layer is built (or waiting to be
    // inserted) keeps its node.
    eng::RefPtr<eng::Node> node_;
    float width_ = 0.0f;
    float height_ = 0.0f;
};
