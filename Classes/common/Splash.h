#pragma once
#include <cstdint>

#include "engine/base/RefPtr.h"
#include "engine/base/Create.h"
#include "engine/nodes/Layer.h"

namespace eng {
class Scene;
}

// The first scene: shown for at least 3 s while the home page is built, then
// replaced by it without a transition.
class Splash : public eng::Layer {
public:
    static eng::Scene* createScene();
    static Splash* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;

    static constexpr int64_t kMinimumShowMilliseconds = 3000;

private:
    Splash() = default;
    friend struct eng::Creator;
    void buildHomepage();
    void showHomepage();

    int64_t startMilliseconds_ = 0;
    eng::RefPtr<eng::Scene> homepage_;
};
