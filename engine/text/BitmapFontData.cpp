/*
 * Turns the text of a .fnt file into glyph, page and kerning tables. splitLine() cuts a line into
 * its kind and key=value pairs, toInt() converts the values that are whole numbers, and the branch
 * for that kind copies them into a local result. Lines may come in any order, so conditions on the
 * file as a whole are checked after the last one. The caller's struct is written only once
 * everything has passed.
 */
#include "engine/text/BitmapFontData.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace eng {

namespace {

struct Line {
    std::string kind;
    std::vector<std::pair<std::string, std::string>> values;
    // False once splitting stopped early. The kind is still set then, so an unknown kind is
    // skipped whatever follows it.
    bool ok = true;
};

// Splits `kind key=value key="quoted value" ...`.
Line splitLine(const std::string& text) {
    Line line;
    size_t i = 0;
    const size_t n = text.size();
    // '\r' counts as a blank because getline leaves it at the end of lines in files with CRLF
    // endings.
    auto skipBlanks = [&] { while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i; };
    skipBlanks();
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') line.kind += text[i++];
    for (;;) {
        skipBlanks();
        if (i >= n) break;
        std::string key;
        while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') key += text[i++];
        if (i >= n || text[i] != '=') {
            line.ok = false;  // a word without a value
            break;
        }
        ++i;
        std::string value;
        // Only a quoted value can hold blanks, as in face="My Font". There is no escape: the next
        // quote ends the value.
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"') value += text[i++];
            if (i >= n) {
                line.ok = false;  // unterminated quote
                break;
            }
            ++i;
        } else {
            while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') value += text[i++];
        }
        line.values.emplace_back(key, value);
    }
    return line;
}

bool toInt(const std::string& text, long* out) {
    // strtol gives 0 for an empty string with `end` on the terminator, which the check below would
    // accept.
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Overflow sets errno, and leftover characters keep `end` off the terminator, so "12px" and
    // "1,1" are refused.
    if (errno != 0 || *end != '\0') return false;
    *out = value;
    return true;
}

}  // namespace

bool parseBitmapFont(const std::string& text, BitmapFontData* out, std::string* error) {
    BitmapFontData data;
    bool sawCommon = false;
    std::istringstream stream(text);
    std::string raw;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };

    while (std::getline(stream, raw)) {
        ++lineNumber;
        const Line line = splitLine(raw);
        if (line.kind.empty()) continue;
        const bool known = line.kind == "info" || line.kind == "common" || line.kind == "page" ||
                           line.kind == "chars" || line.kind == "char" || line.kind == "kernings" ||
                           line.kind == "kerning";
        if (!known) continue;
        if (!line.ok) return fail("cannot read '" + raw + "'");

        // Every numeric key of these lines must read as a whole number.
        std::map<std::string, long> numbers;
        // Holds the values that are not numbers too, such as padding=1,1,1,1, so a branch can tell
        // a missing key from an unreadable one.
        std::map<std::string, std::string> strings;
        for (const auto& [key, value] : line.values) {
            strings[key] = value;
            long number = 0;
            if (toInt(value, &number)) numbers[key] = number;
        }
        // Leaves *value alone when the key is missing or not a number, so the caller's initial 0
        // stays as the default.
        auto need = [&](const char* key, long* value) {
            auto found = numbers.find(key);
            if (found == numbers.end()) return false;
            *value = found->second;
            return true;
        };

        if (line.kind == "info") {
            data.face = strings["face"];
            long size = 0;
            // Only the magnitude is kept: size=-32 is stored as 32.
            if (need("size", &size)) data.size = static_cast<int>(size < 0 ? -size : size);
        } else if (line.kind == "common") {
            long lineHeight = 0, base = 0, w = 0, h = 0;
            if (!need("lineHeight", &lineHeight) || !need("base", &base)) {
                return fail("common needs lineHeight and base");
            }
            need("scaleW", &w);
            need("scaleH", &h);
            data.lineHeight = static_cast<int>(lineHeight);
            data.base = static_cast<int>(base);
            data.scaleW = static_cast<int>(w);
            data.scaleH = static_cast<int>(h);
            sawCommon = true;
        } else if (line.kind == "page") {
            long id = 0;
            // Indexing gives an empty string for an absent key, so this refuses both file="" and
            // no file at all.
            if (!need("id", &id) || strings["file"].empty()) return fail("page needs id and file");
            data.pages[static_cast<int>(id)] = strings["file"];
        } else if (line.kind == "char") {
            long id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, adv = 0, page = 0;
            if (!need("id", &id) || id < 0 || !need("x", &x) || !need("y", &y) || !need("width", &w) ||
                !need("height", &h) || !need("xadvance", &adv)) {
                return fail("char needs id, x, y, width, height and xadvance as numbers");
            }
            // These three keys default to 0 when absent, but fail the whole file when present and
            // unreadable.
            if (strings.count("xoffset") && !need("xoffset", &xo)) return fail("bad xoffset");
            if (strings.count("yoffset") && !need("yoffset", &yo)) return fail("bad yoffset");
            if (strings.count("page") && !need("page", &page)) return fail("bad page");
            if (w < 0 || h < 0) return fail("negative glyph size");
            BitmapGlyph glyph;
            glyph.x = static_cast<int>(x);
            glyph.y = static_cast<int>(y);
            glyph.width = static_cast<int>(w);
            glyph.height = static_cast<int>(h);
            glyph.xOffset = static_cast<int>(xo);
            glyph.yOffset = static_cast<int>(yo);
            glyph.xAdvance = static_cast<int>(adv);
            glyph.page = static_cast<int>(page);
            data.glyphs[static_cast<uint32_t>(id)] = glyph;
        } else if (line.kind == "kerning") {
            long first = 0, second = 0, amount = 0;
            if (!need("first", &first) || !need("second", &second) || !need("amount", &amount)) {
                return fail("kerning needs first, second and amount");
            }
            data.kerning[{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}] = static_cast<int>(amount);
        }
    }
    if (!sawCommon) return fail("no common line");
    if (data.pages.empty()) return fail("no page");
    // Has to wait until the loop is done, because a page line may follow the glyphs that use it.
    for (const auto& [id, glyph] : data.glyphs) {
        if (!data.pages.count(glyph.page)) {
            lineNumber = 0;
            return fail("glyph " + std::to_string(id) + " is on page " + std::to_string(glyph.page) +
                        ", which is not declared");
        }
    }
    *out = std::move(data);
    return true;
}

}  // namespace eng
