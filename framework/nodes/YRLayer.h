#pragma once
#include "engine/base/Create.h"
#include "engine/nodes/Layer.h"
#include "framework/nodes/WithProtectedNode.h"
#include "framework/nodes/YRBase.h"

// The framework layer: its size and hit area are the union of its framework
// children; it can clip its drawing to a rectangle and carry a protected node.
class YRLayer : public WithProtectedNode<eng::Layer>, public YRBase {
public:
    static YRLayer* create();
    bool init() override;

    int getYRInstanceType() const override { return kTypeLayer; }

    // A hook that may widen the initial bounds of the children's union.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    virtual eng::Rect getSelfRectInWorld();
    virtual eng::Rect getSelfRectInNode();
    YRBase* clone(bool copyTouch, bool clonePlainChildren) override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;

    // Shows (loading every framework child's image) or hides (unloading them).
    void spriteTexture(bool load, bool async);
    void setClipArea(const eng::Rect& area, bool inParent);
    void setClipEnabled(bool enabled) { clipEnabled_ = enabled; }
    bool isClipAreaEnabled() const { return clipEnabled_; }

    void onEnter() override;
    void onExit() override;
    void visit(eng::Renderer& renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) override;

    // The scissor box in pixels for a clip area, as the layer computes it
    // before drawing (exposed for tests).
    eng::Rect computeScissorRect() const;

protected:
    YRLayer();
    ~YRLayer() override;
    friend struct eng::Creator;
    void beginClip(eng::Renderer& renderer);
    void endClip(eng::Renderer& renderer);

    bool clipEnabled_ = false;
    eng::Rect clipArea_;
    bool clipAreaInParent_ = false;
    eng::Rect scissorRect_;
    bool previousScissorEnabled_ = false;
    eng::Rect previousScissorBox_;
};
