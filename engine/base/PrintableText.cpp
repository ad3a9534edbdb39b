/*
 * Escapes and shortens text in one pass; the limit is checked before each piece is added, so an
 * escape such as \x0A is never split by the cut.
 */
#include "engine/base/PrintableText.h"

#include <cstdio>
#include <cstring>

namespace eng {

std::string printableText(const std::string& text, size_t maxChars) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char piece[5] = {static_cast<char>(c), 0};
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == '"') std::snprintf(piece, sizeof piece, "\\x%02X", c);
        if (out.size() + std::strlen(piece) > maxChars) return out + "...";
        out += piece;
    }
    return out;
}

}  // namespace eng
