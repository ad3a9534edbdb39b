#pragma once
#include <string>

#include <rapidjson/document.h>

namespace eng {

// Parses the settings file's text into *out. Numbers are read by the C
// library, not by the JSON reader, so every number a file can spell becomes
// a value: "0e400" is 0, "1e400" is infinity, a 400-digit integer a double,
// and a saved double reads back bit for bit. NaN and Infinity are accepted.
// False, with *why, on broken syntax, on nesting deeper than the JSON cap,
// or when the top level is not an object.
bool parseSettingsText(const std::string& text, rapidjson::Document* out, std::string* why);

}  // namespace eng
