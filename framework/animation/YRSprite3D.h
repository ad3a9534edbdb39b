#pragma once
#include <string>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/math/AABB.h"
#include "engine/nodes/Sprite3D.h"
#include "framework/nodes/YRBase.h"

namespace eng {
class Action;
class Camera;
class DrawNode3D;
}  // namespace eng

// A 3D model sprite with the framework's touch behaviour. A touch hits when
// the ray from its camera (its own, else the scene's default one) through the
// finger meets the touch box: a custom box when set, else the merged boxes of
// the visible meshes, carried by the sprite's 3D transform. With debug
// drawing on, the touch box shows as a green wire cube.
class YRSprite3D : public eng::Sprite3D, public YRBase {
public:
    static YRSprite3D* create(const std::string& modelFile, eng::Camera* camera);
    static YRSprite3D* create(const std::string& modelFile, const std::string& textureFile, eng::Camera* camera);
    bool initWithFile(const std::string& modelFile, eng::Camera* camera);

    int getYRInstanceType() const override { return kTypeSprite3D; }

    void setCamera3d(eng::Camera* camera);
    eng::Camera* getCamera3d() const { return getCamera(); }
    const std::string& getModelFileName() const { return modelFileName_; }
    const std::string& getModelTextureFileName() const { return modelTextureFileName_; }

    void setCustomizeTouchAABB(const eng::AABB& box);
    void cancelCustomizeTouchAABB();
    // The box touches are tested against, in model space.
    const eng::AABB& getTouchAABB();

    void setDebugDrawEnabled(bool enabled);
    bool isDebugDrawEnabled() const { return debugDraw_; }
    eng::DrawNode3D* getDebugDrawNode() const { return drawNode_.get(); }

    // Our model files carry no animation: both log once and give null.
    eng::Action* playAnimation(const std::string& animationFile, const std::string& animationName, float fromTime,
                               float duration, int repeat, bool stopAll);
    eng::Action* playAnimation(float fromTime, float duration, int repeat, bool stopAll);

    bool containsTouchLocation(eng::Touch* touch) override;
    YRBase* clone(bool copyTouch, bool clonePlainChildren) override;
    // Models have no pictures to swap or unload.
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}
    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;

    void onEnter() override;
    void onExit() override;

protected:
    YRSprite3D();
    ~YRSprite3D() override;
    friend struct eng::Creator;

private:
    void redrawTouchBox();

    std::string modelFileName_;
    std::string modelTextureFileName_;
    bool debugDraw_ = false;
    eng::RefPtr<eng::DrawNode3D> drawNode_;  // our child while debugDraw_ is on
    eng::AABB touchAABB_;
    eng::AABB customTouchAABB_;
    bool useCustomTouchAABB_ = false;
};
