/*
 * Sets up a container node as large as the director's window size, whose position ignores its
 * middle anchor point.
 */
#include "engine/nodes/Layer.h"

#include "engine/base/Create.h"
#include "engine/scene/Director.h"

namespace eng {

Layer* Layer::create() { return createWith<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::AnchorMiddle);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace eng
