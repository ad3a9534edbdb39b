#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// One value of an XML property list. A dictionary keeps its keys in file order
// (a repeated key keeps its first place and takes the later value).
// Typed getters answer the default for a missing key or another kind, except
// that integers and reals convert into each other.
class PlistValue {
public:
    enum class Type { None, Dict, Array, String, Integer, Real, Bool, Data, Date };
    using Member = std::pair<std::string, PlistValue>;

    PlistValue() = default;
    static PlistValue makeDict();
    static PlistValue makeArray();
    static PlistValue makeString(std::string text);
    static PlistValue makeInteger(int64_t value);
    static PlistValue makeReal(double value);
    static PlistValue makeBool(bool value);
    static PlistValue makeData(std::vector<uint8_t> bytes);
    static PlistValue makeDate(std::string isoText);  // kept as written

    Type type() const { return type_; }
    bool isNone() const { return type_ == Type::None; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // --- the value itself
    const std::string& asString(const std::string& defaultValue = emptyString()) const;  // strings and dates
    int64_t asInteger(int64_t defaultValue = 0) const;  // reals truncate
    int asInt(int defaultValue = 0) const { return static_cast<int>(asInteger(defaultValue)); }
    double asReal(double defaultValue = 0.0) const;
    float asFloat(float defaultValue = 0.0f) const { return static_cast<float>(asReal(defaultValue)); }
    bool asBool(bool defaultValue = false) const;
    const std::vector<uint8_t>& asData() const;  // empty unless Data

    // --- dictionaries
    const PlistValue* get(const std::string& key) const;  // null when absent or not a dict
    bool hasKey(const std::string& key) const { return get(key) != nullptr; }
    const std::vector<Member>& members() const;  // empty unless Dict
    void set(const std::string& key, PlistValue value);  // turns None into a Dict
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    double getReal(const std::string& key, double defaultValue = 0.0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;

    // --- arrays
    size_t size() const;  // items of an array, members of a dict, else 0
    const PlistValue* item(size_t index) const;  // null past the end or not an array
    const std::vector<PlistValue>& items() const;  // empty unless Array
    void append(PlistValue value);  // turns None into an Array

    // Walks dictionaries by key and arrays by decimal index: "frames/0/name".
    const PlistValue* find(const std::string& path, char separator = '/') const;

private:
    static const std::string& emptyString();

    Type type_ = Type::None;
    bool bool_ = false;
    int64_t integer_ = 0;
    double real_ = 0.0;
    std::string text_;
    std::vector<uint8_t> data_;
    std::vector<PlistValue> items_;
    std::vector<Member> members_;
};

}  // namespace eng
