/*
 * Splits line-based source files into words and typed values, and turns mistakes into a
 * SourceError that carries file and line. Text becomes SourceLine objects, and Fields then sorts a
 * line's words into positional and key=value ones. The getters mark what they read, and finish()
 * rejects whatever was left unread, so it has to be called after all the getters. Fields keeps a
 * reference to its line, which must outlive it.
 */
#include "SourceText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace assetgen {

// Never returns, so callers can go on to use the value they just checked, such as an iterator
// compared with end().
void SourceLine::fail(const std::string& what) const {
    throw SourceError(file + ":" + std::to_string(number) + ": " + what);
}

// Skips fromWord words and returns the remainder without trailing blanks. For "a.mp3 voice bob Hi
// there", rest(3) is "Hi   there". Quote marks stay in the result, and an index past the last word
// gives an empty string.
std::string SourceLine::rest(size_t fromWord) const {
    // Re-split the raw text so the words keep their own spacing.
    size_t pos = 0;
    size_t seen = 0;
    while (pos < raw.size()) {
        while (pos < raw.size() && (raw[pos] == ' ' || raw[pos] == '\t')) ++pos;
        if (pos >= raw.size() || seen == fromWord) break;
        bool quoted = raw[pos] == '"';
        ++pos;
        while (pos < raw.size() && (quoted ? raw[pos] != '"' : (raw[pos] != ' ' && raw[pos] != '\t'))) ++pos;
        if (quoted && pos < raw.size()) ++pos;
        ++seen;
    }
    std::string text = raw.substr(pos);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// When the file cannot be opened, *out is left untouched. An empty file counts as success.
bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *out = buffer.str();
    return true;
}

namespace {

// "#" starts a comment at the start of a word, except in a colour "#rrggbb[aa]".
bool isHexColourAt(const std::string& raw, size_t at) {
    // "#ff8800" followed by a blank has six digits and is a colour; "#ff88" has four, and
    // "#ff8800x" does not end after its digits, so both start a comment.
    size_t digits = 0;
    while (at + 1 + digits < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[at + 1 + digits]))) ++digits;
    size_t next = at + 1 + digits;
    bool ends = next == raw.size() || raw[next] == ' ' || raw[next] == '\t';
    return ends && (digits == 6 || digits == 8);
}

}  // namespace

std::vector<SourceLine> splitSourceText(const std::string& text, const std::string& file) {
    std::vector<SourceLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // getline removes only the "\n", so files with Windows line ends would otherwise keep a
        // "\r" in their last word.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        SourceLine line;
        line.file = file;
        line.number = number;
        std::string word;
        bool inQuote = false;
        // Kept apart from word.empty() so that "" in the source counts as a word with no
        // characters.
        bool hasWord = false;
        size_t end = raw.size();
        for (size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (inQuote) {
                if (c == '"') inQuote = false;
                else word += c;
                continue;
            }
            // Inside a word "#" is ordinary text, which tune notes such as F#5 rely on.
            if (c == '#' && !hasWord && !isHexColourAt(raw, i)) {
                end = i;
                break;
            }
            if (c == '"') {
                inQuote = true;
                hasWord = true;
            } else if (c == ' ' || c == '\t') {
                if (hasWord) line.words.push_back(word);
                word.clear();
                hasWord = false;
            } else {
                word += c;
                hasWord = true;
            }
        }
        if (inQuote) line.fail("a quoted text is not closed");
        if (hasWord) line.words.push_back(word);
        // Skipped lines have already been counted, so numbers match the editor. Callers may read
        // words[0] unchecked because of this test.
        if (line.words.empty()) continue;
        // Cutting the comment off here keeps it out of what rest() returns.
        line.raw = raw.substr(0, end);
        lines.push_back(line);
    }
    return lines;
}

std::vector<SourceLine> readSourceLines(const std::string& path) {
    std::string text;
    if (!readFile(path, &text)) throw SourceError(path + ": cannot read the file");
    return splitSourceText(text, path);
}

double parseNumber(const SourceLine& line, const std::string& text) {
    if (text.empty()) line.fail("a number is missing");
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // The end check rejects trailing text such as "12px", errno catches values out of range, and
    // isfinite rejects "inf" and "nan", which strtod accepts.
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) line.fail("'" + text + "' is not a number");
    return value;
}

Fields::Fields(const SourceLine& line, size_t firstWord) : line_(line) {
    for (size_t i = firstWord; i < line.words.size(); ++i) {
        const std::string& w = line.words[i];
        size_t eq = w.find('=');
        // Only the first "=" splits, so "a=b=c" is key "a" with value "b=c". A word that starts
        // with "=" stays positional.
        if (eq != std::string::npos && eq > 0) {
            std::string key = w.substr(0, eq);
            if (named_.count(key)) line.fail("'" + key + "' is given twice");
            named_[key] = w.substr(eq + 1);
        } else {
            positional_.push_back(w);
        }
    }
}

const std::string& Fields::word(size_t i) const {
    if (i >= positional_.size()) line_.fail("value " + std::to_string(i + 1) + " is missing");
    // Positional words are recorded by index, as "#0" or "#1", in the same map as the named keys.
    // The map is mutable so that const getters can mark their reads.
    used_["#" + std::to_string(i)] = true;
    return positional_[i];
}

double Fields::number(size_t i) const { return parseNumber(line_, word(i)); }

int Fields::integer(size_t i) const {
    double v = number(i);
    // "3.0" passes and "3.5" fails.
    if (v != std::floor(v)) line_.fail("'" + positional_[i] + "' must be a whole number");
    return static_cast<int>(v);
}

// Looks through all positional words, so a switch may stand anywhere among them.
bool Fields::flag(const std::string& key) {
    for (size_t i = 0; i < positional_.size(); ++i) {
        if (positional_[i] == key) {
            used_["#" + std::to_string(i)] = true;
            return true;
        }
    }
    return false;
}

std::string Fields::text(const std::string& key, const std::string& fallback) {
    auto it = named_.find(key);
    if (it == named_.end()) return fallback;
    used_[key] = true;
    return it->second;
}

double Fields::number(const std::string& key, double fallback) {
    auto it = named_.find(key);
    if (it == named_.end()) return fallback;
    used_[key] = true;
    return parseNumber(line_, it->second);
}

// A getter for an optional key must run even when the key is rarely given; otherwise its first use
// is reported here as unknown.
void Fields::finish() const {
    for (const auto& [key, value] : named_) {
        if (!used_.count(key)) line_.fail("unknown setting '" + key + "'");
    }
    for (size_t i = 0; i < positional_.size(); ++i) {
        if (!used_.count("#" + std::to_string(i))) line_.fail("unexpected word '" + positional_[i] + "'");
    }
}

}  // namespace assetgen
