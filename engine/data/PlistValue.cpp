/*
 * Holds a property-list tree in one tagged type: type_ picks the storage field that counts, and
 * readers check it before touching that field. A read of the wrong kind gives a default, null or
 * an empty container instead of failing. Trees grow through set() and append(), which take
 * children by value, so each parent owns its subtree. Pointers and references handed out point
 * into that storage and last only until the container holding them changes.
 */
#include "engine/data/PlistValue.h"

#include <cstdlib>

namespace eng {

PlistValue PlistValue::makeDict() {
    PlistValue v;
    v.type_ = Type::Dict;
    return v;
}

PlistValue PlistValue::makeArray() {
    PlistValue v;
    v.type_ = Type::Array;
    return v;
}

PlistValue PlistValue::makeString(std::string text) {
    PlistValue v;
    v.type_ = Type::String;
    v.text_ = std::move(text);
    return v;
}

PlistValue PlistValue::makeInteger(int64_t value) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = value;
    return v;
}

PlistValue PlistValue::makeReal(double value) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = value;
    return v;
}

PlistValue PlistValue::makeBool(bool value) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.bool_ = value;
    return v;
}

PlistValue PlistValue::makeData(std::vector<uint8_t> bytes) {
    PlistValue v;
    v.type_ = Type::Data;
    v.data_ = std::move(bytes);
    return v;
}

PlistValue PlistValue::makeDate(std::string isoText) {
    PlistValue v;
    v.type_ = Type::Date;
    // Dates share text_ with strings, so asString() answers for both while isString() stays false
    // for a date.
    v.text_ = std::move(isoText);
    return v;
}

const std::string& PlistValue::emptyString() {
    static const std::string empty;
    return empty;
}

// May return a reference to defaultValue itself, so a temporary passed as the default must not be
// used past the full expression.
const std::string& PlistValue::asString(const std::string& defaultValue) const {
    return type_ == Type::String || type_ == Type::Date ? text_ : defaultValue;
}

int64_t PlistValue::asInteger(int64_t defaultValue) const {
    if (type_ == Type::Integer) return integer_;
    if (type_ == Type::Real) {
        // Out of range or NaN has no integer answer.
        if (!(real_ > -9.2e18 && real_ < 9.2e18)) return defaultValue;
        // The limits lie just inside the int64_t range (about 9.223e18), which keeps this cast
        // defined. It cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int64_t>(real_);
    }
    return defaultValue;
}

double PlistValue::asReal(double defaultValue) const {
    if (type_ == Type::Real) return real_;
    if (type_ == Type::Integer) return static_cast<double>(integer_);
    return defaultValue;
}

// Numbers do not convert: an Integer 1 still answers defaultValue.
bool PlistValue::asBool(bool defaultValue) const { return type_ == Type::Bool ? bool_ : defaultValue; }

const std::vector<uint8_t>& PlistValue::asData() const {
    static const std::vector<uint8_t> empty;
    return type_ == Type::Data ? data_ : empty;
}

const PlistValue* PlistValue::get(const std::string& key) const {
    if (type_ != Type::Dict) return nullptr;
    // A linear scan, since the vector keeps insertion order; set() never stores a key twice, so
    // the first match is the only one.
    for (const Member& m : members_)
        if (m.first == key) return &m.second;
    return nullptr;
}

const std::vector<PlistValue::Member>& PlistValue::members() const {
    static const std::vector<Member> empty;
    return type_ == Type::Dict ? members_ : empty;
}

void PlistValue::set(const std::string& key, PlistValue value) {
    if (type_ == Type::None) type_ = Type::Dict;
    // A value that already has another kind silently ignores the call, so append() followed by
    // set() on a fresh value leaves an array without the pair.
    if (type_ != Type::Dict) return;
    for (Member& m : members_) {
        if (m.first == key) {
            m.second = std::move(value);
            return;
        }
    }
    // May reallocate members_, which invalidates pointers obtained earlier from get().
    members_.emplace_back(key, std::move(value));
}

// Returns a copy, so unlike asString() a temporary default is fine here.
std::string PlistValue::getString(const std::string& key, const std::string& defaultValue) const {
    const PlistValue* v = get(key);
    return v ? v->asString(defaultValue) : defaultValue;
}

int PlistValue::getInt(const std::string& key, int defaultValue) const {
    const PlistValue* v = get(key);
    return v ? v->asInt(defaultValue) : defaultValue;
}

double PlistValue::getReal(const std::string& key, double defaultValue) const {
    const PlistValue* v = get(key);
    return v ? v->asReal(defaultValue) : defaultValue;
}

float PlistValue::getFloat(const std::string& key, float defaultValue) const {
    const PlistValue* v = get(key);
    return v ? v->asFloat(defaultValue) : defaultValue;
}

bool PlistValue::getBool(const std::string& key, bool defaultValue) const {
    const PlistValue* v = get(key);
    return v ? v->asBool(defaultValue) : defaultValue;
}

size_t PlistValue::size() const {
    if (type_ == Type::Array) return items_.size();
    if (type_ == Type::Dict) return members_.size();
    return 0;
}

const PlistValue* PlistValue::item(size_t index) const {
    if (type_ != Type::Array || index >= items_.size()) return nullptr;
    return &items_[index];
}

const std::vector<PlistValue>& PlistValue::items() const {
    static const std::vector<PlistValue> empty;
    return type_ == Type::Array ? items_ : empty;
}

void PlistValue::append(PlistValue value) {
    if (type_ == Type::None) type_ = Type::Array;
    if (type_ != Type::Array) return;
    items_.push_back(std::move(value));
}

// Consumes one part per round: "frames/0/name" looks up "frames", takes item 0 of that array, then
// looks up "name". An empty path answers the value itself, and a failed step ends the loop with
// null.
const PlistValue* PlistValue::find(const std::string& path, char separator) const {
    if (path.empty()) return this;
    const PlistValue* at = this;
    size_t start = 0;
    while (at) {
        const size_t end = path.find(separator, start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (at->isDict()) {
            at = at->get(part);
        } else if (at->isArray()) {
            char* rest = nullptr;
            const unsigned long index = part.empty() ? 0 : std::strtoul(part.c_str(), &rest, 10);
            // The empty check must come first, because rest is still null then. Trailing
            // characters such as "1x" are refused, and so is a minus sign, which strtoul would
            // wrap into a huge index.
            if (part.empty() || *rest != '\0' || part[0] == '-') return nullptr;
            at = at->item(index);
        } else {
            // Parts remain but this value is a scalar or None, so there is nothing to descend
            // into.
            return nullptr;
        }
        if (end == std::string::npos) return at;
        start = end + 1;
    }
    return nullptr;
}

}  // namespace eng
