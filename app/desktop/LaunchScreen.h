#pragma once
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/scene/SceneRenderer.h"

namespace eng {
class Scene;
}

namespace app {

// The desktop's stand-in for the phone's launch screen: while the first scene
// (the splash, which draws nothing) is running, the window shows the launch
// picture, scaled to cover the design size; from the first frame of the scene
// that replaces it, the real scene is drawn. A missing picture leaves the
// splash as it is, with one log line.
class LaunchScreen : public eng::SceneRenderer {
public:
    LaunchScreen(eng::SceneRenderer* inner, std::string picture) : inner_(inner), picture_(std::move(picture)) {}

    void cover(eng::Scene* first) { first_ = first; }
    bool isUp() const { return !first_.expired(); }
    // Lets go of the picture (before the GL context goes).
    void drop() {
        first_.clear();
        cover_.reset();
    }

    void renderScene(eng::Scene* scene, const eng::View& view) override;
    void finishUndrawnFrame() override { inner_->finishUndrawnFrame(); }

private:
    eng::Scene* coverScene(const eng::View& view);

    eng::SceneRenderer* inner_;  // not owned
    std::string picture_;
    eng::WeakRef<eng::Scene> first_;
    eng::RefPtr<eng::Scene> cover_;
    bool failed_ = false;
};

}  // namespace app
