#pragma once
#include "engine/base/Create.h"
#include "engine/nodes/Layer.h"

namespace eng {
class Scene;
}

// The home page. Until its layout and opening show arrive this is a plain
// seaside backdrop registered for scene 14, so the splash has somewhere to go.
class P014_Homepage : public eng::Layer {
public:
    static eng::Scene* createScene(void* param);
    bool init() override;

    static constexpr int kMainLayerTag = 4004;

private:
    P014_Homepage() = default;
    friend struct eng::Creator;
    void* sceneParam_ = nullptr;
};
