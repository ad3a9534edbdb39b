/*
 * Reads the small value objects of the 2.x layout format and fills in for what is missing. Points
 * and scales go through readCut and so end on two decimals, while colours and paths skip that
 * step. An absent object is no error: it yields the caller's default, white or an empty string.
 */
#include "framework/layout/Json2xRead.h"

#include <algorithm>
#include <cmath>

namespace json = eng::json;

namespace json2x {

double cutToTwoDecimals(double value) {
    const double hundredths = value * 100.0;
    // Relative lift of a few ulps: enough for binary noise, far below a hundredth.
    const double lift = std::max(1e-9, std::fabs(hundredths) * 1e-12);
    // 1.239 gives 123.9 hundredths and then 1.23; -1.239 takes the ceil branch and gives -1.23, so
    // both signs lose their tail toward zero.
    const double cut = hundredths >= 0.0 ? std::floor(hundredths + lift) : std::ceil(hundredths - lift);
    return cut / 100.0;
}

float readCut(const eng::JsonValue& object, const char* key, float defaultValue) {
    if (!json::hasKey(object, key)) return defaultValue;
    return static_cast<float>(cutToTwoDecimals(json::getDouble(object, key, defaultValue)));
}

eng::Vec2 readPoint(const eng::JsonValue& object, const char* key, eng::Vec2 defaultValue) {
    const eng::JsonValue* point = json::getObject(object, key);
    if (!point) return defaultValue;
    // A missing axis becomes 0 here, not the default's: {"X": 5} gives (5, 0). readScale falls
    // back axis by axis instead.
    return eng::Vec2(readCut(*point, "X"), readCut(*point, "Y"));
}

eng::Vec2 readScale(const eng::JsonValue& object, const char* key, eng::Vec2 defaultValue) {
    const eng::JsonValue* scale = json::getObject(object, key);
    if (!scale) return defaultValue;
    return eng::Vec2(readCut(*scale, "ScaleX", defaultValue.x), readCut(*scale, "ScaleY", defaultValue.y));
}

eng::Color3B readColor(const eng::JsonValue& object, const char* key) {
    const eng::JsonValue* color = json::getObject(object, key);
    if (!color) return eng::Color3B::White;
    auto channel = [color](const char* name) {
        // Clamped before the cast, because 300 would otherwise wrap to 44.
        return static_cast<uint8_t>(std::clamp(json::getInt(*color, name, 255), 0, 255));
    };
    return eng::Color3B(channel("R"), channel("G"), channel("B"));
}

std::string readPath(const eng::JsonValue& object, const char* key) {
    const eng::JsonValue* file = json::getObject(object, key);
    return file ? json::getString(*file, "Path") : std::string();
}

}  // namespace json2x
