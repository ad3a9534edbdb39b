/*
 * Forwards group preload requests to one replaceable callback; an empty callback means only
 * logging.
 */
#include "Classes/common/SoundGroups.h"

#include "engine/base/Log.h"

namespace {
// Built on first use, so installing works even during static initialisation.
SoundGroupPreloader& preloader() {
    static SoundGroupPreloader p;
    return p;
}
}  // namespace

void setSoundGroupPreloader(SoundGroupPreloader p) { preloader() = std::move(p); }

void preloadSoundGroup(const std::string& group) {
    if (preloader()) {
        preloader()(group);
        return;
    }
    eng::logDebug("YRUtils", "%s: %s %s", "preloadSoundGroup", "no sound catalogue yet for",
                  group.c_str());
}
