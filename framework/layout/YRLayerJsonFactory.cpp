// Picking the reader for a layout file: the one place that knows both
// readers, so the base layout class knows neither of them.
#include "engine/data/JsonRead.h"
#include "framework/layout/YRLayerJson.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/layout/YRLayerJson2x.h"

YRLayerJson* YRLayerJson::create(const char* file) {
    if (!file) return nullptr;
    eng::JsonDocument json;
    if (!json.parseFile(file)) return nullptr;  // the reader logged why
    YRLayerJson* layout = nullptr;
    if (isJson1x(json.root())) {
        layout = new YRLayerJson1x();
    } else {
        layout = new YRLayerJson2x();
    }
    if (!layout->initFromJson(json.root(), file)) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}
