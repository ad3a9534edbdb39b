#pragma once
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/actions/Action.h"
#include "engine/base/WeakRef.h"

namespace eng {
class Action;
class Node;
}  // namespace eng

// One named layout animation: a track (one action) per node. Nodes are held
// weakly: a node removed from the layout by other means is skipped.
struct YRJsonAnimation {
    struct Track {
        eng::WeakRef<eng::Node> node;
        eng::RefPtr<eng::Action> action;  // tagged with the node's "ActionTag"
    };
    std::vector<Track> tracks;
    float duration = 0.0f;  // seconds, to the last frame of the longest track
    bool loop = false;
};
