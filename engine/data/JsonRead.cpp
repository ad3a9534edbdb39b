/*
 * Reads typed values out of a parsed tree, answering the caller's default where a value does not
 * fit. The get functions look a key up with find and pass the value to the matching as function,
 * and both integer widths share one range-checked conversion. Returned pointers lead into the
 * tree, so they hold only while the document is kept and not changed.
 */
#include "engine/data/JsonRead.h"

#include <cmath>
#include <limits>

namespace eng::json {
namespace {

// Tries the integer forms first and the double last, because a double cannot hold every 64-bit
// value exactly. On false, out is left untouched. With a 32-bit int, 3000000000 passes IsInt64 and
// fails the range check, while 2.7 takes the double path and truncates to 2.
template <typename Int>
bool toInteger(const JsonValue& v, Int* out) {
    if (v.IsInt()) {
        *out = static_cast<Int>(v.GetInt());
        return true;
    }
    if (v.IsInt64()) {
        const int64_t i = v.GetInt64();
        if (i < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
            i > static_cast<int64_t>(std::numeric_limits<Int>::max()))
            return false;
        *out = static_cast<Int>(i);
        return true;
    }
    if (v.IsNumber()) {  // a double, or a uint64 beyond int64
        // The upper bound is the negated minimum, an exact power of two. For a 32-bit int,
        // 2147483647.5 is accepted and truncates to 2147483647, while 2147483648.0 is refused. The
        // test must precede the cast, which is undefined for a double out of range.
        const double d = v.GetDouble();
        // The bounds as doubles: max() of int64 rounds up, so compare with "<".
        if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<Int>::min()) ||
            d >= -static_cast<double>(std::numeric_limits<Int>::min()))
            return false;
        *out = static_cast<Int>(d);
        return true;
    }
    return false;
}

}  // namespace

const JsonValue* find(const JsonValue& object, const char* key) {
    if (!key || !object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string asString(const JsonValue& value, const std::string& defaultValue) {
    if (!value.IsString()) return defaultValue;
    // Passing the length keeps a string with an embedded zero character whole.
    return std::string(value.GetString(), value.GetStringLength());
}

int asInt(const JsonValue& value, int defaultValue) {
    int out = defaultValue;
    return toInteger(value, &out) ? out : defaultValue;
}

int64_t asInt64(const JsonValue& value, int64_t defaultValue) {
    int64_t out = defaultValue;
    return toInteger(value, &out) ? out : defaultValue;
}

double asDouble(const JsonValue& value, double defaultValue) {
    return value.IsNumber() ? value.GetDouble() : defaultValue;
}

float asFloat(const JsonValue& value, float defaultValue) {
    return value.IsNumber() ? static_cast<float>(value.GetDouble()) : defaultValue;
}

std::string getString(const JsonValue& object, const char* key, const std::string& defaultValue) {
    const JsonValue* v = find(object, key);
    return v ? asString(*v, defaultValue) : defaultValue;
}

int getInt(const JsonValue& object, const char* key, int defaultValue) {
    const JsonValue* v = find(object, key);
    return v ? asInt(*v, defaultValue) : defaultValue;
}

int64_t getInt64(const JsonValue& object, const char* key, int64_t defaultValue) {
    const JsonValue* v = find(object, key);
    return v ? asInt64(*v, defaultValue) : defaultValue;
}

float getFloat(const JsonValue& object, const char* key, float defaultValue) {
    const JsonValue* v = find(object, key);
    return v ? asFloat(*v, defaultValue) : defaultValue;
}

double getDouble(const JsonValue& object, const char* key, double defaultValue) {
    const JsonValue* v = find(object, key);
    return v ? asDouble(*v, defaultValue) : defaultValue;
}

bool getBool(const JsonValue& object, const char* key, bool defaultValue) {
    const JsonValue* v = find(object, key);
    return v ? v->IsTrue() : defaultValue;
}

const JsonValue* getArray(const JsonValue& object, const char* key) {
    const JsonValue* v = find(object, key);
    return v && v->IsArray() ? v : nullptr;
}

const JsonValue* getObject(const JsonValue& object, const char* key) {
    const JsonValue* v = find(object, key);
    return v && v->IsObject() ? v : nullptr;
}

size_t size(const JsonValue& array) { return array.IsArray() ? array.Size() : 0; }

const JsonValue* item(const JsonValue& array, size_t index) {
    if (!array.IsArray() || index >= array.Size()) return nullptr;
    // The index was checked at full width before this narrowing, so a huge one cannot wrap round
    // to a valid item.
    return &array[static_cast<rapidjson::SizeType>(index)];
}

}  // namespace eng::json
