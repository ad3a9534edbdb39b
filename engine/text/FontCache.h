#pragma once
#include <memory>
#include <string>

#include "engine/text/FontFreeType.h"

namespace eng {

// TrueType faces by file, shared by every label. A name that is not a font
// file we can find falls back to the shipped font, then to the system's
// DejaVu Sans, with one log line per name. Main thread only.
namespace FontCache {

constexpr const char* kShippedFont = "fonts/DejaVuSans.ttf";
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Null only when no font at all can be read.
std::shared_ptr<FontFreeType> get(const std::string& fontFile);
// The fallback face itself.
std::shared_ptr<FontFreeType> getDefault();
void clear();

}  // namespace FontCache
}  // namespace eng
