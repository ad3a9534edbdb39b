/*
 * Reads an XML property list into a PlistValue tree. parseString lets pugixml build the element
 * tree, checks that the root is a plist element and has a Builder convert the first element inside
 * it; parseFile loads the text and forwards it. Builder recurses through dicts and arrays, and the
 * first problem fills one message and returns false up the whole chain. The caller ends up with a
 * complete tree or a default value, not a partial one.
 */
#include "engine/data/PlistReader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

constexpr const char* kTag = "plist";
// Values nest by recursion here and in PlistValue; real files use a handful of levels.
constexpr int kMaxDepth = 256;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Whitespace (files wrap long data) is skipped; "=" ends the data.
bool decodeBase64(const char* text, std::vector<uint8_t>* out) {
    out->clear();
    // Digits gather here six bits at a time, and four of them yield three bytes: "TWFu" gives the
    // digits 19, 22, 5 and 46, which make 77, 97 and 110.
    uint32_t bits = 0;
    int count = 0;
    bool ended = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (isSpace(*p)) continue;
        // The digit count alone decides how the tail is decoded, so data without padding is
        // accepted too. A digit after padding fails.
        if (*p == '=') {
            ended = true;
            continue;
        }
        const int digit = base64Digit(*p);
        if (digit < 0 || ended) return false;
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        if (++count == 4) {
            out->push_back(static_cast<uint8_t>(bits >> 16));
            out->push_back(static_cast<uint8_t>(bits >> 8));
            out->push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) return false;  // a lone digit carries under one byte
    // Two leftover digits hold 12 bits, which is one byte and 4 spare bits; three hold 18, which
    // is two bytes and 2 spare. The shifts drop the spare bits.
    if (count == 2) out->push_back(static_cast<uint8_t>(bits >> 4));
    if (count == 3) {
        out->push_back(static_cast<uint8_t>(bits >> 10));
        out->push_back(static_cast<uint8_t>(bits >> 2));
    }
    return true;
}

// Converts one element and everything under it. read and the two container readers call each
// other, and depth_ counts the containers open at that moment. The error string must outlive the
// Builder, which keeps only its address.
class Builder {
public:
    explicit Builder(std::string* error) : error_(error) {}

    bool read(const pugi::xml_node& node, PlistValue* out) {
        const std::string name = node.name();
        if (name == "dict" || name == "array") {
            // Tested before descending, so 256 nested containers are accepted and one more is
            // refused. Plain values do not count as a level.
            if (depth_ == kMaxDepth) return fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
            ++depth_;
            const bool ok = name == "dict" ? readDict(node, out) : readArray(node, out);
            --depth_;
            return ok;
        }
        if (name == "string") {
            *out = PlistValue::makeString(node.text().get());
            return true;
        }
        if (name == "integer") {
            const std::string text = trimmed(node.text().get());
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE
            // would make a good number look bad.
            errno = 0;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            // Empty text needs its own test, because end then sits on the terminator just as it
            // does after a full parse. "12px" stops at the p and is refused.
            if (text.empty() || *end != '\0' || errno == ERANGE) return fail("bad <integer> \"" + printableText(text) + "\"");
            *out = PlistValue::makeInteger(value);
            return true;
        }
        if (name == "real") {
            const std::string text = trimmed(node.text().get());
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0') return fail("bad <real> \"" + printableText(text) + "\"");
            *out = PlistValue::makeReal(value);
            return true;
        }
        if (name == "true" || name == "false") {
            *out = PlistValue::makeBool(name == "true");
            return true;
        }
        if (name == "data") {
            std::vector<uint8_t> bytes;
            if (!decodeBase64(node.text().get(), &bytes)) return fail("bad base64 in <data>");
            *out = PlistValue::makeData(std::move(bytes));
            return true;
        }
        if (name == "date") {
            *out = PlistValue::makeDate(trimmed(node.text().get()));
            return true;
        }
        return fail("<" + printableText(name) + "> is not a property-list value");
    }

private:
    bool readArray(const pugi::xml_node& node, PlistValue* out) {
        *out = PlistValue::makeArray();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            // Only elements are values; text between them is passed over.
            if (child.type() != pugi::node_element) continue;
            PlistValue item;
            if (!read(child, &item)) return false;
            out->append(std::move(item));
        }
        return true;
    }

    bool readDict(const pugi::xml_node& node, PlistValue* out) {
        *out = PlistValue::makeDict();
        pugi::xml_node child = node.first_child();
        for (; child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") != 0)
                return fail("<" + printableText(child.name()) + "> in <dict> without a <key> before it");
            const std::string key = child.text().get();
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
            // Without the second test, a key followed by another key would fail inside read, with
            // a message that does not say which key lacks its value.
            if (!valueNode || std::strcmp(valueNode.name(), "key") == 0)
                return fail("key \"" + printableText(key) + "\" has no value");
            PlistValue value;
            if (!read(valueNode, &value)) return false;
            out->set(key, std::move(value));
            // Moves on to the value, so that the loop step lands behind the pair. Otherwise the
            // value would be visited next and refused as an element without a key.
            child = valueNode;
        }
        return true;
    }

    bool fail(const std::string& what) {
        *error_ = what;
        return false;
    }

    std::string* error_;
    int depth_ = 0;
};

// Shared exit for parse failures: it resets the value, stores the message if the caller wants it,
// logs it and returns false, so a caller can return its result directly.
bool failWith(const std::string& message, PlistValue* out, std::string* error) {
    *out = PlistValue();
    if (error) *error = message;
    logWarn(kTag, "%s", message.c_str());
    return false;
}

}  // namespace

bool PlistReader::parseString(const std::string& text, PlistValue* out, std::string* error,
                              const std::string& sourceName) {
    *out = PlistValue();
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result) {
        return failWith(sourceName + ": offset " + std::to_string(result.offset) + ": " + result.description(),
                        out, error);
    }
    const pugi::xml_node root = document.document_element();
    if (!root || std::strcmp(root.name(), "plist") != 0) {
        const std::string found = root ? std::string("<") + root.name() + ">" : "nothing";
        return failWith(sourceName + ": the root is " + found + ", not <plist>", out, error);
    }
    // Only the first element is converted; later ones inside the plist are not read.
    pugi::xml_node valueNode = root.first_child();
    while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
    if (!valueNode) return failWith(sourceName + ": <plist> holds no value", out, error);

    std::string what;
    // Built in a local, since a failed read can leave a container half filled.
    PlistValue value;
    if (!Builder(&what).read(valueNode, &value)) return failWith(sourceName + ": " + what, out, error);
    *out = std::move(value);
    if (error) error->clear();
    return true;
}

bool PlistReader::parseFile(const std::string& name, PlistValue* out, std::string* error) {
    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(name, &text)) {
        // FileUtils has logged the one line already.
        *out = PlistValue();
        if (error) *error = name + ": cannot read the file";
        return false;
    }
    return parseString(text, out, error, name);
}

}  // namespace eng
