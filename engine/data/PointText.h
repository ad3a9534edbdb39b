#pragma once
#include <optional>
#include <string>

#include "engine/math/Vec2.h"

namespace eng {

// Reads the first `count` numbers of a text such as "{x,y}" or
// "{{x,y},{w,h}}", as sheets and shape editors write them; spaces allowed.
// False when fewer than `count` numbers are there.
bool parseNumberList(const std::string& text, float* out, int count);

// "{x,y}" as a point; nullopt when it holds fewer than two numbers.
std::optional<Vec2> pointFromString(const std::string& text);

}  // namespace eng
