/*
 * Puts a delayed rating check on the director's scheduler, by the same route for a new session and
 * a resumed one.
 */
#include "Classes/common/AppTimer.h"

#include "Classes/common/AppSettings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "framework/platform/YRUtils.h"

void AppTimer::sessionStart() { scheduleRatingCheck(); }

void AppTimer::sessionResume() { scheduleRatingCheck(); }

void AppTimer::scheduleRatingCheck() {
    eng::Director::getInstance()->getScheduler()->schedule(
        [](float) {
            // Captures nothing: the texts are compile-time constants, so no state has to outlive
            // the delay.
            YRUtils::checkRatingOnStartup(nullptr, AppSettings::kRatingMessage,
                                          AppSettings::kStoreLink, false);
        },
        this, 0.0f, 0, kRatingCheckDelaySeconds, false, "ratingCheck");
}
