/*
 * Turns settings text into a JSON document in three passes: a depth check, a copy of the text in
 * which extreme numbers are spelled anew, and a rapidjson parse of that copy that delivers numbers
 * as text. A handler between reader and document converts that text with the C library.
 * parseSettingsText runs the passes in this order and swaps the result into the caller's document
 * after the last check; on failure the caller is left with an empty object.
 */
#include "engine/platform/SettingsParse.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "engine/data/JsonNesting.h"

namespace eng {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNumberStart(char c) { return c == '-' || isDigit(c); }
// Wider than the number grammar on purpose: the scan takes a whole run such as "1.2.3" or "1-2" as
// one token, and isJsonNumber then judges it.
bool isNumberChar(char c) { return isNumberStart(c) || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(const std::string& token) {
    size_t i = 0;
    const size_t n = token.size();
    // Advances i past a run of digits and tells whether there was at least one, so "1." and "1e"
    // fail.
    auto digits = [&] {
        const size_t start = i;
        while (i < n && isDigit(token[i])) ++i;
        return i > start;
    };
    if (i < n && token[i] == '-') ++i;
    // A leading zero must stand alone: for "01" i stops at 1 while n is 2, so the final comparison
    // fails.
    if (i < n && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < n && token[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == n;
}

// The JSON reader refuses exponents beyond 308 and integers of 309 digits even
// when the value is plain ("0e400"); such tokens are written again as the
// C library reads them, so the reader only ever sees numbers it takes.
std::string withTamedNumbers(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            // The escaped character is copied along with its backslash, so the quote in \" does
            // not end the string and digits inside strings are never rewritten.
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (!isNumberStart(c)) {
            out += c;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isNumberChar(text[end])) ++end;
        const std::string token = text.substr(i, end - i);
        // The loop's own ++i then lands on the first character after the token.
        i = end - 1;
        // Plain short numbers are left as they are, and a malformed one keeps
        // the reader's own error message.
        const bool plain = token.size() <= 24 && token.find_first_of("eE") == std::string::npos;
        if (plain || !isJsonNumber(token)) {
            out += token;
            continue;
        }
        // For example "1e400" overflows to infinity and becomes Infinity, while "0e400" becomes 0.
        // Seventeen significant digits are enough for a finite double to read back as the same
        // double.
        const double value = std::strtod(token.c_str(), nullptr);
        char spelled[40];
        if (std::isinf(value))
            std::snprintf(spelled, sizeof spelled, "%sInfinity", value < 0 ? "-" : "");
        else
            std::snprintf(spelled, sizeof spelled, "%.17g", value);
        out += spelled;
    }
    return out;
}

// Hands every event to the document, turning number text into typed numbers.
struct NumberTextHandler {
    rapidjson::Document* document;

    bool Null() { return document->Null(); }
    bool Bool(bool b) { return document->Bool(b); }
    bool Int(int i) { return document->Int(i); }
    bool Uint(unsigned u) { return document->Uint(u); }
    bool Int64(int64_t i) { return document->Int64(i); }
    bool Uint64(uint64_t u) { return document->Uint64(u); }
    bool Double(double d) { return document->Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return document->String(s, n, copy); }
    bool StartObject() { return document->StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return document->Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType members) { return document->EndObject(members); }
    bool StartArray() { return document->StartArray(); }
    bool EndArray(rapidjson::SizeType items) { return document->EndArray(items); }

    // Called for numbers because of kParseNumbersAsStringsFlag. Integers that fit 64 bits stay
    // exact; the rest become doubles.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const std::string token(s, n);
        const bool integral = token.find_first_of(".eEIN") == std::string::npos;
        char* stop = nullptr;
        if (integral) {
            // strtoll and strtoull report overflow through errno but do not reset it on success,
            // so an old value must be cleared. 18446744073709551616 is one above the unsigned
            // range, gives ERANGE and falls through to a double.
            errno = 0;
            if (token[0] == '-') {
                const long long value = std::strtoll(token.c_str(), &stop, 10);
                if (errno == 0 && *stop == '\0') return document->Int64(value);
            } else {
                const unsigned long long value = std::strtoull(token.c_str(), &stop, 10);
                if (errno == 0 && *stop == '\0') return document->Uint64(value);
            }
        }
        return document->Double(std::strtod(token.c_str(), &stop));
    }
};

}  // namespace

bool parseSettingsText(const std::string& text, rapidjson::Document* out, std::string* why) {
    out->SetObject();
    // Checked before parsing because the reader recurses once per nested level and deep input
    // could exhaust the stack.
    if (jsonNestingDepth(text.data(), text.size()) > kMaxJsonDepth) {
        *why = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    const std::string tamed = withTamedNumbers(text);
    rapidjson::ParseResult result;
    // Populate does not return the parse outcome, so the lambda stores it in result. Returning
    // false keeps Populate from taking a half-built value off the document's stack.
    auto generate = [&](rapidjson::Document& document) {
        NumberTextHandler handler{&document};
        rapidjson::Reader reader;
        rapidjson::StringStream stream(tamed.c_str());
        result = reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseNanAndInfFlag>(stream,
                                                                                                     handler);
        return !result.IsError();
    };
    rapidjson::Document parsed;
    parsed.Populate(generate);
    if (result.IsError()) {
        *why = "offset " + std::to_string(result.Offset()) + ": " + rapidjson::GetParseError_En(result.Code());
        return false;
    }
    if (!parsed.IsObject()) {
        *why = "the top level is not an object";
        return false;
    }
    // Swap exchanges the allocators along with the values, so the strings stay valid after parsed
    // is destroyed.
    out->Swap(parsed);
    return true;
}

}  // namespace eng
