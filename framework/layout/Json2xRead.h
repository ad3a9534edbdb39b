#pragma once
#include <string>

#include "engine/data/JsonRead.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

// Value shapes of the 2.x layout format: points, colours, file objects and
// the editor's two-decimal numbers.
namespace json2x {

// Cut toward zero to two decimals. The tiny lift keeps values such as 0.29,
// whose double is 28.999999… hundredths, from losing a hundredth.
double cutToTwoDecimals(double value);
float readCut(const eng::JsonValue& object, const char* key, float defaultValue = 0.0f);
// {"X", "Y"} cut to two decimals; the default when the object is absent.
eng::Vec2 readPoint(const eng::JsonValue& object, const char* key, eng::Vec2 defaultValue = eng::Vec2());
// {"ScaleX", "ScaleY"} cut to two decimals.
eng::Vec2 readScale(const eng::JsonValue& object, const char* key, eng::Vec2 defaultValue);
// {"R", "G", "B"}, each 255 when missing; a missing object is white.
eng::Color3B readColor(const eng::JsonValue& object, const char* key);
// The "Path" of a file object; "" for none.
std::string readPath(const eng::JsonValue& object, const char* key);

}  // namespace json2x
