#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

// A mistake in a source file. The message starts with "file:line: " so an
// editor can jump to it.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(const std::string& message) : std::runtime_error(message) {}
};

// One meaningful line of a source file: comments and blank lines are dropped,
// words are split at blanks, and "quoted text" stays one word.
struct SourceLine {
    std::string file;
    int number = 0;
    std::vector<std::string> words;
    std::string rest(size_t fromWord) const;  // the raw text from that word on
    std::string raw;

    [[noreturn]] void fail(const std::string& what) const;
};

std::vector<SourceLine> readSourceLines(const std::string& path);
std::vector<SourceLine> splitSourceText(const std::string& text, const std::string& file);

// Words after the command: plain ones in order, key=value ones by key.
// Every named value must be read, so a misspelt key is an error, not a no-op.
class Fields {
public:
    Fields(const SourceLine& line, size_t firstWord);

    size_t count() const { return positional_.size(); }
    const std::string& word(size_t i) const;
    double number(size_t i) const;
    int integer(size_t i) const;

    bool has(const std::string& key) const { return named_.count(key) != 0; }
    bool flag(const std::string& key);  // a bare word used as a switch ("bold")
    std::string text(const std::string& key, const std::string& fallback);
    double number(const std::string& key, double fallback);

    // Fails on the first key or switch nobody asked for.
    void finish() const;
    const SourceLine& line() const { return line_; }

private:
    const SourceLine& line_;
    std::vector<std::string> positional_;
    std::map<std::string, std::string> named_;
    mutable std::map<std::string, bool> used_;
};

double parseNumber(const SourceLine& line, const std::string& text);
bool readFile(const std::string& path, std::string* out);

}  // namespace assetgen
