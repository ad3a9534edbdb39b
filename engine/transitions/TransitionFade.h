#pragma once
#include "engine/scene/Scene.h"

namespace eng {

// A colour cover fades in over the outgoing scene during the first half,
// then out over the incoming scene during the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* incoming);  // black
    static TransitionFade* create(float duration, Scene* incoming, const Color3B& color);

    // The cover's opacity at `progress` (0..1): 0 -> 255 -> 0.
    static uint8_t coverOpacityAt(float progress);
    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    TransitionFade() = default;
    friend struct Creator;
    bool init(float duration, Scene* incoming, const Color3B& color);

private:
    Color3B color_ = Color3B::Black;
};

}  // namespace eng
