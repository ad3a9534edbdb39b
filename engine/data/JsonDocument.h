#pragma once
#include <string>

#include <rapidjson/document.h>

namespace eng {

using JsonValue = rapidjson::Value;

// A parsed JSON tree. Parsing failures return false, log one line and leave
// error() as "<name>: offset <n>: <what went wrong>"; root() is then null.
// Read the tree with the typed helpers of JsonRead.h.
class JsonDocument {
public:
    // `sourceName` only names the text in the error (a file name, "customProperty").
    bool parse(const std::string& text, const std::string& sourceName = "<text>");
    // Reads the file through FileUtils (search roots and data reader).
    bool parseFile(const std::string& name);

    bool isValid() const { return isValid_; }
    const std::string& error() const { return error_; }
    const JsonValue& root() const { return document_; }
    rapidjson::Document& document() { return document_; }  // to edit or keep parts

private:
    rapidjson::Document document_;
    std::string error_;
    bool isValid_ = false;
};

}  // namespace eng
