// A particle emitter file made into a running particle system (its embedded
// picture decoded), run for a second of steps and drawn.
#include <cstddef>
#include <cstdint>

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = (fuzz::quietLogs(), fuzz::usePackWithScratchOverride(), fuzz::startHeadlessScene());
    if (!ready) return 0;
    fuzz::writeScratchFile("particles/fuzz.plist", bytes, size);
    if (eng::ParticleSystem* particles = eng::ParticleSystem::create("particles/fuzz.plist")) {
        particles->setPosition(680, 380);
        fuzz::scene()->addChild(particles);
        for (float dt : {0.0f, 0.016f, 0.25f, 1.0f}) particles->update(dt);
        fuzz::stepFrame();
    }
    fuzz::clearScene();
    return 0;
}
