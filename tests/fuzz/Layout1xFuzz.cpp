// A 1.x layout file built into nodes on the headless GL context, its
// animations played and two frames drawn, as a scene would use it.
#include <cstddef>
#include <cstdint>

#include "framework/layout/YRLayerJson1x.h"
#include "engine/scene/Scene.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = (fuzz::quietLogs(), fuzz::usePackWithScratchOverride(), fuzz::startHeadlessScene());
    if (!ready) return 0;
    fuzz::writeScratchFile("game/json/fuzz.json", bytes, size);
    if (YRLayerJson1x* layout = YRLayerJson1x::create("game/json/fuzz.json")) {
        fuzz::scene()->addChild(layout);
        layout->playAllAnimation(true, false, nullptr, nullptr);
        fuzz::stepFrame();
        fuzz::stepFrame();
        for (const std::string& name : layout->getAnimationNames()) layout->stopAnimation(name.c_str());
    }
    fuzz::clearScene();
    return 0;
}
