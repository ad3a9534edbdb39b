// A 2.x layout file built into nodes on the headless GL context, its
// timeline played whole and by every named range, two frames drawn; and the
// same bytes through the preload collectors, as a worker would read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/JsonDocument.h"
#include "engine/scene/Scene.h"
#include "framework/layout/LayoutPreloadCollectors.h"
#include "framework/layout/YRLayerJson2x.h"
#include "support/FuzzSupport.h"

namespace {

// Every file exists and reads as empty: the collectors take every path.
class AnyFile : public PreloadFileAccess {
public:
    bool fileExists(const std::string&) const override { return true; }
    bool readFile(const std::string&, std::string* text) const override {
        text->clear();
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = (fuzz::quietLogs(), fuzz::usePackWithScratchOverride(), fuzz::startHeadlessScene());
    if (!ready) return 0;
    const std::string text(reinterpret_cast<const char*>(bytes), size);

    eng::JsonDocument json;
    if (json.parse(text, "fuzz")) {
        static const AnyFile files;
        PreloadJsonResourceInfo info;
        info.files = &files;
        info.request.fileName = "game/json/fuzz.json";
        layout_preload::collect(json.root(), &info);
    }

    fuzz::writeScratchFile("game/json/fuzz.json", bytes, size);
    if (YRLayerJson2x* layout = YRLayerJson2x::create("game/json/fuzz.json")) {
        fuzz::scene()->addChild(layout);
        layout->playAllAnimation(true, false, nullptr, nullptr);
        fuzz::stepFrame();
        if (YRActionTimeline* timeline = layout->getActionTimeline()) {
            for (const auto& range : timeline->getAnimationInfos()) {
                layout->playAnimationFramesOnly(range.first.c_str(), true, true, nullptr, nullptr);
                layout->getAnimationDuration(range.first.c_str());
            }
        }
        fuzz::stepFrame();
        layout->stopAllAnimation();
    }
    fuzz::clearScene();
    return 0;
}
