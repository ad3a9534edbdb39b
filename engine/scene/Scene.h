#pragma once
#include "engine/base/RefPtr.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

namespace eng {

// The root of a running tree; its content size is the design size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    // Transitions hold two scenes and finish by handing over to the incoming one.
    virtual bool isTransition() const { return false; }

    // What 3D nodes without a camera of their own look through; made with
    // the scene (Camera::createDefault over the design size). Null: none.
    Camera* getDefaultCamera() const { return defaultCamera_.get(); }
    void setDefaultCamera(Camera* camera) { defaultCamera_ = camera; }

protected:
    Scene() = default;

private:
    RefPtr<Camera> defaultCamera_;
};

// A scene that shows `outgoing` turning into `incoming` over `duration`
// seconds. The director runs it like any scene; finish() replaces it with the
// incoming scene. Subclasses draw the effect (see nodes/TransitionFade).
class TransitionScene : public Scene {
public:
    bool initWithDuration(float duration, Scene* incoming);
    bool isTransition() const override { return true; }
    Scene* getIncomingScene() const { return incoming_; }
    Scene* getOutgoingScene() const { return outgoing_; }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    friend class Director;  // hands over the outgoing scene when the transition starts
    TransitionScene() = default;
    ~TransitionScene() override;
    // Which scene is shown at this point of the transition; progress is 0..1.
    virtual bool showsIncomingAt(float progress) const { return progress >= 0.5f; }
    float progress() const;
    void finish();
    // Advances the transition; scheduled while it runs.
    void tick(float dt);
    void setOutgoingScene(Scene* outgoing);
    void releaseOutgoing();  // exits, cleans up and lets go of the outgoing scene

    Scene* incoming_ = nullptr;  // retained
    Scene* outgoing_ = nullptr;  // retained
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    bool finished_ = false;
};

}  // namespace eng
