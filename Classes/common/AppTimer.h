#pragma once
#include "engine/base/Create.h"
#include "engine/base/Ref.h"

// Receives the app's scheduled calls: 2 s after a session starts or resumes,
// it lets the device layer decide whether to ask for a rating.
class AppTimer : public eng::Ref {
public:
    static AppTimer* create() { return eng::createWith<AppTimer>(); }
    bool init() { return true; }

    void sessionStart();
    void sessionResume();

    static constexpr float kRatingCheckDelaySeconds = 2.0f;

private:
    AppTimer() = default;
    friend struct eng::Creator;
    void scheduleRatingCheck();
};
