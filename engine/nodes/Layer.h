#pragma once
#include "engine/scene/Node.h"

namespace eng {

// A plain container the size of the design area, anchored at its
// bottom-left corner and ignoring the anchor for its position. It takes no
// touches of its own: listeners are added by whoever needs them.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
    friend struct Creator;
};

}  // namespace eng
