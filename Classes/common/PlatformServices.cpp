#include "Classes/common/PlatformServices.h"

#include <cstdlib>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerAudioEngine.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "framework/platform/DesktopDeviceBridge.h"
#include "framework/platform/YRUtils.h"

namespace {

// The scheduler target of the audio pump.
class AudioPump : public eng::Ref {
public:
    static AudioPump* create() { return eng::createWith<AudioPump>(); }
    bool init() { return true; }

private:
    AudioPump() = default;
    friend struct eng::Creator;
};

eng::RefPtr<AudioPump>& pump() {
    static eng::RefPtr<AudioPump> p;
    return p;
}

}  // namespace

void installDesktopServices(bool headless) {
    // Headless runs mix into SDL's dummy device, so sounds keep real states.
    if (headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string whyNot;
    std::unique_ptr<eng::MixerAudioEngine> mixer = eng::MixerAudioEngine::create(&whyNot);
    if (!mixer && !headless) {
        // One line: a machine without a sound card is ordinary, not an error.
        eng::logWarn("audio", "no sound device, the game plays silently: %s", whyNot.c_str());
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = eng::MixerAudioEngine::create();
    } else if (!mixer) {
        eng::logError("audio", "%s; running silent", whyNot.c_str());
    }
    if (mixer) eng::AudioEngine::setInstance(std::move(mixer));
    if (!YRUtils::getDeviceBridge()) {
        YRUtils::setDeviceBridge(
            std::make_unique<DesktopDeviceBridge>(DesktopDeviceBridge::optionsFromEnvironment(headless)));
    }
    pump() = AudioPump::create();
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    scheduler->scheduleUpdate(pump().get(), 0, false, [](float) { eng::AudioEngine::instance()->update(); });
    scheduler->setUpdateQuiet(pump().get(), true);  // sound only: a resting screen stays at rest
}

void removeDesktopServices() {
    if (pump()) eng::Director::getInstance()->getScheduler()->unscheduleUpdate(pump().get());
    pump().reset();
    YRUtils::setDeviceBridge(nullptr);
    eng::AudioEngine::setInstance(nullptr);
}
