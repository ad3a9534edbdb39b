/*
 * Wraps nodes as scroll items, either one framework node with a given slot size, or a sprite per
 * picture that goes through the same single-node path once it is placed and scaled.
 */
#include "framework/widgets/YRScrollItem.h"

#include "engine/base/Log.h"
#include "framework/nodes/YRBase.h"
#include "framework/nodes/YRSprite.h"

YRScrollItem* YRScrollItem::create(eng::Node* content, float width, float height) {
    if (!YRBase::convertToYRBase(content)) {
        eng::logWarn("YRScrollItem", "an item needs a framework node");
        return nullptr;
    }
    auto* item = new YRScrollItem();
    item->node_ = content;
    item->width_ = width;
    item->height_ = height;
    item->autorelease();
    return item;
}

YRScrollItem::List YRScrollItem::create(const std::vector<std::string>& images, float x, float y, float scale) {
    List items;
    for (const std::string& image : images) {
        YRSprite* sprite = YRSprite::create(image.c_str(), true);
        if (!sprite) {
            eng::logWarn("YRScrollItem", "no picture \"%s\"; item left out", image.c_str());
            continue;
        }
        // Counts the items kept so far, so tags have no gaps: with the second of three pictures
        // missing, the third gets tag 1.
        sprite->setTag(static_cast<int>(items.size()));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        // Read after setScale, because the slot must match the scaled size.
        const eng::Size size = sprite->getContentScaleSize();
        items.emplace_back(create(sprite, size.width, size.height));
    }
    return items;
}

YRBase* YRScrollItem::getContent() const { return YRBase::convertToYRBase(node_.get()); }
