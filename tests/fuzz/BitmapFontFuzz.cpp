// A bitmap font file: parsed, then a label set in it (its page from the pack)
// laid out at a few widths and drawn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/text/BitmapFontData.h"
#include "engine/text/Label.h"
#include "engine/scene/Scene.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = (fuzz::quietLogs(), fuzz::usePackWithScratchOverride(), fuzz::startHeadlessScene());
    if (!ready) return 0;
    eng::BitmapFontData data;
    std::string error;
    if (!eng::parseBitmapFont(std::string(reinterpret_cast<const char*>(bytes), size), &data, &error)) return 0;
    fuzz::writeScratchFile("fonts/fuzz.fnt", bytes, size);
    if (eng::Label* label = eng::Label::createWithBMFont("fonts/fuzz.fnt", "Pelmora 123\nAbc!", eng::TextHAlignment::Center, 0,
                                                         eng::Vec2())) {
        fuzz::scene()->addChild(label);
        fuzz::stepFrame();
        label->setMaxLineWidth(40);
        label->setString("A long line that wraps at forty units");
        fuzz::stepFrame();
    }
    fuzz::clearScene();
    return 0;
}
