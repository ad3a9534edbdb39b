#pragma once
#include <cstdint>
#include <functional>

#include "engine/base/RefPtr.h"

namespace eng {
class Scene;
}

class AppTimer;

// Start-up, and going to the background and back.
class AppDelegate {
public:
    AppDelegate();
    ~AppDelegate();

    using RunScene = std::function<void(eng::Scene*)>;

    // Design resolution and policy, the scale globals, the frame interval, the
    // splash, the app timer and the common sounds. False when there is no view.
    // The splash goes to `runScene` (the director's runWithScene by default).
    bool applicationDidFinishLaunching(const RunScene& runScene = nullptr);
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    static constexpr float kDesignWidth = 1363.0f;
    static constexpr float kDesignHeight = 768.0f;
    static constexpr int64_t kSessionResumeMilliseconds = 30000;

private:
    int64_t backgroundMilliseconds_ = 0;
    eng::RefPtr<AppTimer> appTimer_;
};

// Visible size divided by the device frame size, computed once at launch.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;
