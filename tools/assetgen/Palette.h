#pragma once
#include <map>
#include <string>

#include "SourceText.h"

namespace assetgen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;  // 0..1
};

// The one set of named colours every recipe paints with, so the whole game
// keeps one look. A colour is a palette name, optionally "/alpha"
// ("sky/0.5"), or "#rrggbb[aa]" for the rare one-off.
class Palette {
public:
    void load(const std::string& path);
    Rgba colour(const SourceLine& line, const std::string& text) const;
    bool empty() const { return colours_.empty(); }

private:
    std::map<std::string, Rgba> colours_;
};

bool parseHexColour(const std::string& text, Rgba* out);

}  // namespace assetgen
