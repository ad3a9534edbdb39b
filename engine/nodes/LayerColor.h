#pragma once
#include "engine/nodes/Layer.h"
#include "engine/render/GLTypes.h"

namespace eng {

// A layer filled with one colour (displayed colour and opacity), drawn as an
// untextured quad through the position-colour program. With the default
// blend (ONE, ONE_MINUS_SRC_ALPHA) the vertex colours are premultiplied.
class LayerColor : public Layer {
public:
    static LayerColor* create();  // transparent black, design size
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    LayerColor() = default;
    friend struct Creator;
    // The colours of the corners bl, br, tl, tr, opacity applied, not premultiplied.
    virtual void cornerColors(Color4B out[4]) const;

    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;  // colours are premultiplied for it
};

}  // namespace eng
