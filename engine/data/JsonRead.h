#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/JsonDocument.h"

// Typed reads on a parsed JSON tree. Every read tolerates a missing key, a
// value that is not an object, and a value of the wrong kind: it answers the
// default. Numbers convert between int and float (an int read of 2.7 gives 2;
// one out of int range gives the default).
//
// Booleans follow the layout files' rule: a present key is true only when its
// value is the literal true; "true", 1 or null read as false. Only a missing
// key gives the default.
namespace eng::json {

const JsonValue* find(const JsonValue& object, const char* key);  // null when absent
inline bool hasKey(const JsonValue& object, const char* key) { return find(object, key) != nullptr; }

std::string getString(const JsonValue& object, const char* key, const std::string& defaultValue = "");
int getInt(const JsonValue& object, const char* key, int defaultValue = 0);
int64_t getInt64(const JsonValue& object, const char* key, int64_t defaultValue = 0);
float getFloat(const JsonValue& object, const char* key, float defaultValue = 0.0f);
double getDouble(const JsonValue& object, const char* key, double defaultValue = 0.0);
bool getBool(const JsonValue& object, const char* key, bool defaultValue = false);
// The value under `key` if it is an array / object, else null.
const JsonValue* getArray(const JsonValue& object, const char* key);
const JsonValue* getObject(const JsonValue& object, const char* key);

// The same rules on a value itself (array items).
std::string asString(const JsonValue& value, const std::string& defaultValue = "");
int asInt(const JsonValue& value, int defaultValue = 0);
int64_t asInt64(const JsonValue& value, int64_t defaultValue = 0);
float asFloat(const JsonValue& value, float defaultValue = 0.0f);
double asDouble(const JsonValue& value, double defaultValue = 0.0);
inline bool asBool(const JsonValue& value) { return value.IsTrue(); }

// Arrays: size() is 0 and item() null for anything that is not an array.
size_t size(const JsonValue& array);
const JsonValue* item(const JsonValue& array, size_t index);  // null past the end
// An absent or non-array value counts as an empty array:
//   for (const JsonValue& child : json::items(json::find(widget, "children"))) ...
class ItemRange {
public:
    explicit ItemRange(const JsonValue* array) : array_(array && array->IsArray() ? array : nullptr) {}
    const JsonValue* begin() const { return array_ ? array_->Begin() : nullptr; }
    const JsonValue* end() const { return array_ ? array_->End() : nullptr; }
    size_t size() const { return array_ ? array_->Size() : 0; }

private:
    const JsonValue* array_;
};
inline ItemRange items(const JsonValue* array) { return ItemRange(array); }
inline ItemRange items(const JsonValue& array) { return ItemRange(&array); }

// Calls f(name, value) for every member of an object, in file order.
template <typename F>
void forEachMember(const JsonValue& object, F&& f) {
    if (!object.IsObject()) return;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        f(std::string(it->name.GetString(), it->name.GetStringLength()), it->value);
}

}  // namespace eng::json
