#pragma once
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/GLTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

// One of the nine pieces: where it draws (node space, y up) and which part
// of the picture it shows (picture pixels, y down from its top).
struct SlicePiece {
    Rect target;
    Rect source;
};

// Cuts a picture of `pictureSize` along `capInsets` (the stretchable centre,
// in picture pixels from its top-left) and lays the pieces over `targetSize`:
// corners keep their size, edges stretch one way, the centre both. When the
// target is smaller than the two borders, the borders shrink in proportion.
// Pieces of zero size are left out.
int computeNineSlices(const Size& pictureSize, const Rect& capInsets, const Size& targetSize,
                      SlicePiece out[9]);

// A picture that stretches with fixed borders. Cap insets are the centre
// rectangle (picture pixels from the top-left); a zero rectangle cuts the
// picture in thirds. With slicing off it is one stretched quad. The gray
// state draws with the standard gray program.
class NineSliceSprite : public Node {
public:
    enum class State { Normal, Gray };

    static NineSliceSprite* create();
    static NineSliceSprite* create(const std::string& file);
    static NineSliceSprite* create(const std::string& file, const Rect& capInsets);
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::Zero);
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets = Rect::Zero);

    bool init() override;
    // Each shows a new picture at its own size (the content size is reset).
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    // The same centre, given as border widths.
    void setInsets(float left, float right, float top, float bottom);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setState(State state) { state_ = state; }
    State getState() const { return state_; }

    Size getOriginalSize() const { return rect_.size; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; blendSet_ = true; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    NineSliceSprite() = default;
    ~NineSliceSprite() override;
    friend struct Creator;

private:
    bool setPicture(Texture2D* texture, const Rect& rect, bool rotated);
    void texCoordOf(float px, float py, float* u, float* v) const;

    RefPtr<Texture2D> texture_;
    Rect rect_;  // in the texture, pixels from the top-left; size as shown
    bool rotated_ = false;
    Rect capInsets_;
    bool scale9Enabled_ = true;
    State state_ = State::Normal;
    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;
    bool blendSet_ = false;
};

}  // namespace eng
