#pragma once
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/GLTypes.h"
#include "engine/render/UniformValues.h"
#include "engine/scene/Node.h"

namespace eng {

class GLProgram;
class SpriteFrame;
class Texture2D;

// A textured quad. The texture rect is in texture pixels, origin top-left;
// a rotated rect is stored turned 90 degrees clockwise in the texture.
// Content size is the rect's size (or a frame's original size, with the
// frame's offset applied to the quad).
//
// Colour: displayed colour and opacity tint the vertices, premultiplied when
// the texture is. The blend function follows the texture (premultiplied:
// ONE, ONE_MINUS_SRC_ALPHA; otherwise SRC_ALPHA, ONE_MINUS_SRC_ALPHA) until
// set explicitly. A sprite whose image is missing draws nothing and its
// creation returns null after one log line.
class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // ---- picture ----
    virtual void setTexture(Texture2D* texture);  // keeps the rect unless it was empty
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // A new frame of what is shown now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // ---- how it draws ----
    virtual void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setProgram(GLProgram* program);  // null: back to the standard program
    bool setProgram(const std::string& name);  // from the ProgramCache; false when unknown
    GLProgram* getProgram() const;
    // Values for the program's own uniforms, applied at each draw of this sprite.
    UniformValues& getUniforms() { return uniforms_; }
    const UniformValues& getUniforms() const { return uniforms_; }

    // The four corners as they will draw (node space), for subclasses drawing themselves.
    const Quad& getQuad() const;

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite() = default;
    ~Sprite() override;
    friend struct Creator;

    void onContentChanged() override { positionsDirty_ = true; }
    void updateQuadPositions() const;
    void updateQuadTexCoords() const;
    void updateQuadColors() const;

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 unflippedOffset_;  // frame offset, design units, y up
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;
    bool blendSetByUser_ = false;
    RefPtr<GLProgram> program_;  // null: the standard position-texture-colour program
    UniformValues uniforms_;
    bool initDone_ = false;

    mutable Quad quad_;
    mutable bool positionsDirty_ = true;
    mutable bool texCoordsDirty_ = true;
    mutable bool colorsDirty_ = true;
};

}  // namespace eng
