// Text parsing and formatting, and file-name building.
#include <cstdio>
#include <cstdlib>

#include "framework/platform/YRUtils.h"

// Compares, replaces, splits and parses strings, and builds file names with padded numbers and
// suffixes. Many operations come as a pair: one changes its argument, the other copies the text
// and calls the first. The parsers expect simple fixed layouts and read numbers with atoi or atof,
// so text that is not a number becomes 0. The file-name builders rest on stringAddInt, and
// addFileSuffix on removeFileSuffix. No state is kept between calls.
bool YRUtils::startWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

bool YRUtils::endWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Replaces the first occurrence only and tells whether there was one.
bool YRUtils::replace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return false;
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

std::string YRUtils::replace(const std::string& text, const std::string& from,
                             const std::string& to) {
    std::string copy = text;
    // The copy is not const, so this picks the overload that edits in place rather than calling
    // itself.
    replace(copy, from, to);
    return copy;
}

void YRUtils::replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;  // nothing to find; looping would never end
    // Scan again from the start so a replacement that forms a new occurrence
    // with its neighbours is replaced too; but when `to` itself contains
    // `from`, rescanning would never end, so continue after the inserted text.
    const bool rescan = to.find(from) == std::string::npos;
    size_t at = text.find(from);
    while (at != std::string::npos) {
        // With "//" replaced by "/", rescanning turns "a////b" into "a///b", "a//b" and finally
        // "a/b". With "a" replaced by "aa", the search moves past the inserted text, so "aba"
        // becomes "aabaa".
        text.replace(at, from.size(), to);
        at = rescan ? text.find(from) : text.find(from, at + to.size());
    }
}

std::string YRUtils::replaceAll(const std::string& text, const std::string& from,
                                const std::string& to) {
    std::string copy = text;
    replaceAll(copy, from, to);
    return copy;
}

void YRUtils::split(const std::string& text, const std::string& delimiters,
                    std::vector<std::string>& out) {
    size_t position = 0;
    while (true) {
        const size_t found = text.find_first_of(delimiters, position);
        if (found == std::string::npos) {
            out.push_back(text.substr(position));
            return;
        }
        out.push_back(text.substr(position, found - position));
        // A run of delimiters counts as one, and a trailing run adds no item, but a leading one
        // gives an empty first item: "/a//b/" splits into "", "a" and "b". An empty text gives one
        // empty item.
        position = text.find_first_not_of(delimiters, found);
        if (position == std::string::npos) return;
    }
}

void YRUtils::stringAddInt(std::string& text, int number, int digits) {
    char buffer[32];
    // Pads with zeros to at least this many characters, sign included: 7 with 3 digits gives
    // "007", 1234 stays whole, and -5 gives "-05". A negative width would mean left alignment to
    // printf, so it is raised to 0.
    std::snprintf(buffer, sizeof buffer, "%0*d", digits < 0 ? 0 : digits, number);
    text += buffer;
}

std::string YRUtils::stringAddInt(const std::string& text, int number, int digits) {
    std::string copy = text;
    stringAddInt(copy, number, digits);
    return copy;
}

void YRUtils::parsePositionString(const std::string& text, float& x, float& y) {
    const size_t comma = text.find(',');
    // Without a comma x and y keep the values the caller gave them.
    if (comma == std::string::npos || text.size() < 2) return;
    // The first and last characters are taken as brackets and skipped: in "{12,34}" the comma is
    // at 3, so x comes from positions 1 to 2 and y from 4 to 5.
    x = static_cast<float>(std::atof(text.substr(1, comma - 1).c_str()));
    const size_t end = text.size() - 1;
    y = static_cast<float>(
        std::atof(comma + 1 < end ? text.substr(comma + 1, end - comma - 1).c_str() : ""));
}

void YRUtils::parsePositionCString(const char* text, float& x, float& y) {
    if (!text) return;
    parsePositionString(std::string(text), x, y);
}

eng::Color3B YRUtils::parseColorString(const std::string& text) {
    const size_t first = text.find('|');
    // Adding 1 to npos would wrap to 0 and restart the search, so a missing first bar is passed on
    // as it is.
    const size_t second = first == std::string::npos ? first : text.find('|', first + 1);
    // Three fields need two bars, as in "255|128|0"; with fewer the colour is black.
    if (second == std::string::npos) return eng::Color3B::Black;
    auto byteAt = [&](size_t from, size_t to) {
        // The cast keeps the low 8 bits, so 256 becomes 0.
        return static_cast<uint8_t>(std::atoi(text.substr(from, to - from).c_str()));
    };
    return eng::Color3B(byteAt(0, first), byteAt(first + 1, second),
                        byteAt(second + 1, text.size()));
}

void YRUtils::parseIntString(const std::string& text, std::vector<int>& out) {
    if (text.empty()) return;
    size_t comma = text.find(',', 1);
    // For "5,12,7" this adds 5; the loop then reads "12" between the commas at 1 and 4, and "7" up
    // to the end.
    out.push_back(std::atoi(text.substr(0, comma).c_str()));
    while (comma != std::string::npos) {
        const size_t start = comma + 1;
        // A trailing comma ends the list without adding a number.
        if (start >= text.size()) return;
        const size_t next = text.find(',', comma + 2);
        out.push_back(std::atoi(text.substr(start, next == std::string::npos ? std::string::npos
                                                                             : next - start)
                                    .c_str()));
        comma = next;
    }
}

// ---- file names ----

std::vector<std::string> YRUtils::createFileList(const std::string& prefix, int count, int start,
                                                 int digits) {
    std::vector<std::string> names;
    // Start 1, count 3 and 2 digits number the names 01, 02 and 03; a count of 0 or less gives an
    // empty list.
    for (int i = 0; i < count; ++i) names.push_back(createFileName(prefix, start + i, digits));
    return names;
}

std::string YRUtils::createFileName(const std::string& prefix, int number, int digits,
                                    const char* extension) {
    return stringAddInt(prefix, number, digits) + (extension ? extension : ".png");
}

std::string YRUtils::createFileNameSuffix(const std::string& prefix, int first, int second,
                                          int digits) {
    // Prefix "a" with 1, 2 and 2 digits gives "a01-02.png".
    return stringAddInt(stringAddInt(prefix, first, digits) + "-", second, digits) + ".png";
}

std::string YRUtils::removeFileSuffix(const std::string& name, const std::string& suffix) {
    if (suffix.empty()) return name;
    const size_t at = name.rfind(suffix);
    const size_t dot = name.rfind('.');
    if (at == std::string::npos || dot == std::string::npos) return name;
    // A slash after the match means it lies in a folder name, which must stay as it is.
    const size_t slash = name.find('/', at);
    if (slash != std::string::npos) return name;
    std::string result = name;
    const size_t end = dot > at ? dot : name.size();
    // Removes the suffix and what follows it up to the extension: "hero_b3.png" with "_b" becomes
    // "hero.png".
    result.erase(at, end - at);
    return result;
}

std::string YRUtils::addFileSuffix(const std::string& name, const std::string& suffix,
                                   const std::string& extra) {
    // Removing the old suffix first makes repeated calls replace it rather than pile up:
    // "hero_b3.png" with "_b" and "5" becomes "hero_b5.png".
    std::string result = removeFileSuffix(name, suffix);
    const size_t dot = result.rfind('.');
    if (dot == std::string::npos) return result;
    result.insert(dot, suffix + extra);
    return result;
}

std::string YRUtils::addFileSuffix(const std::string& name, const std::string& suffix,
                                   int number) {
    return addFileSuffix(name, suffix, std::to_string(number));
}

std::string YRUtils::getFilePath(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash is kept, so this result followed by getFileName gives the whole path again.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string YRUtils::getFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int YRUtils::getFileNameNo(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // Needs a folder and an extension: "cards/12.png" gives 12, while "12.png" gives -1.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return -1;
    return std::atoi(path.substr(slash + 1, dot - slash - 1).c_str());
}
