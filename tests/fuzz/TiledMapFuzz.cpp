// A tile map file (.tmx) built into its layers of tile sprites and drawn.
#include <cstddef>
#include <cstdint>

#include "engine/nodes/TMXTiledMap.h"
#include "engine/scene/Scene.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool ready = (fuzz::quietLogs(), fuzz::usePackWithScratchOverride(), fuzz::startHeadlessScene());
    if (!ready) return 0;
    // Beside a picture of the pack, so a tileset can name it.
    fuzz::writeScratchFile("pen/fuzz.tmx", bytes, size);
    if (eng::TMXTiledMap* map = eng::TMXTiledMap::create("pen/fuzz.tmx")) {
        fuzz::scene()->addChild(map);
        fuzz::stepFrame();
    }
    fuzz::clearScene();
    return 0;
}
