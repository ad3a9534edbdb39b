#pragma once
#include "engine/nodes/LayerColor.h"

namespace eng {

// A layer shaded from a start colour to an end colour along `vector`
// (default (0, -1): start at the top, end at the bottom). With compressed
// interpolation (default) a diagonal vector still reaches both colours at
// the corners. Opacities multiply the node's displayed opacity.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color) { start_ = color; }
    const Color3B& getStartColor() const { return start_; }
    void setEndColor(const Color3B& color) { end_ = color; }
    const Color3B& getEndColor() const { return end_; }
    void setStartOpacity(uint8_t opacity) { startOpacity_ = opacity; }
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t opacity) { endOpacity_ = opacity; }
    uint8_t getEndOpacity() const { return endOpacity_; }
    void setVector(const Vec2& vector) { vector_ = vector; }
    const Vec2& getVector() const { return vector_; }
    void setCompressedInterpolation(bool compressed) { compressed_ = compressed; }
    bool isCompressedInterpolation() const { return compressed_; }

protected:
    LayerGradient() = default;
    friend struct Creator;
    void cornerColors(Color4B out[4]) const override;

private:
    Color3B start_ = Color3B::Black;
    Color3B end_ = Color3B::Black;
    uint8_t startOpacity_ = 255;
    uint8_t endOpacity_ = 255;
    Vec2 vector_{0.0f, -1.0f};
    bool compressed_ = true;
};

}  // namespace eng
