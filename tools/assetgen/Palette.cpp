/*
 * Turns colour text into channels from 0 to 1, either straight from hex digits or through the
 * names that load reads from a file. Bad or repeated definitions stop the load, and colour reports
 * unknown names against the recipe line that used them.
 */
#include "Palette.h"

#include <cstdlib>

namespace assetgen {

bool parseHexColour(const std::string& text, Rgba* out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    for (size_t i = 1; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    auto byte = [&](size_t at) { return std::strtol(text.substr(at, 2).c_str(), nullptr, 16) / 255.0; };
    out->r = byte(1);
    out->g = byte(3);
    out->b = byte(5);
    // "#ff8000" gives r 1, g 128 / 255 = 0.502, b 0 and, having no alpha digits, a 1.
    out->a = text.size() == 9 ? byte(7) : 1.0;
    return true;
}

void Palette::load(const std::string& path) {
    for (const SourceLine& line : readSourceLines(path)) {
        if (line.words.size() != 2) line.fail("a palette line is: <name> #rrggbb");
        Rgba c;
        if (!parseHexColour(line.words[1], &c)) line.fail("'" + line.words[1] + "' is not #rrggbb");
        if (colours_.count(line.words[0])) line.fail("colour '" + line.words[0] + "' is defined twice");
        colours_[line.words[0]] = c;
    }
}

Rgba Palette::colour(const SourceLine& line, const std::string& text) const {
    Rgba c;
    if (parseHexColour(text, &c)) return c;
    std::string name = text;
    double alpha = 1.0;
    size_t slash = text.find('/');
    if (slash != std::string::npos) {
        name = text.substr(0, slash);
        alpha = parseNumber(line, text.substr(slash + 1));
        if (alpha < 0 || alpha > 1) line.fail("alpha in '" + text + "' must be between 0 and 1");
    }
    auto it = colours_.find(name);
    if (it == colours_.end()) line.fail("'" + name + "' is not a palette colour");
    c = it->second;
    // Multiplied, not replaced: a palette colour that already has alpha 0.8, used with "/0.5",
    // ends at 0.4.
    c.a *= alpha;
    return c;
}

}  // namespace assetgen
