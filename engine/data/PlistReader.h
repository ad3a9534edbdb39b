#pragma once
#include <string>

#include "engine/data/PlistValue.h"

namespace eng {

// Reads Apple XML property lists (<plist><dict>...</dict></plist>).
// On failure: false, *out left as None, *error (if given) says why and names
// the source, and one line is logged. Failures: the file cannot be read,
// the XML is broken or truncated, there is no <plist> root or it holds no
// value, or an element is not a property-list value (bad integer, bad base64,
// a <dict> key without a value).
class PlistReader {
public:
    static bool parseFile(const std::string& name, PlistValue* out, std::string* error = nullptr);
    static bool parseString(const std::string& text, PlistValue* out, std::string* error = nullptr,
                            const std::string& sourceName = "<text>");
};

}  // namespace eng
