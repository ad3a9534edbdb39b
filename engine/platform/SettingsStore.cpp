/*
 * Keeps the player's settings as one JSON object in memory and saves it to a single file on
 * request. The first access loads the file; getters then look values up through find, and setters
 * change them through put, which marks the store dirty. Nothing reaches the disk until flush,
 * which writes the whole object and clears the mark on success. One mutex guards the values, the
 * folder and the flags; the public methods take it, and the helpers find, put, load, openIfNeeded
 * and writeFile expect it to be held already.
 */
#include "engine/platform/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include <rapidjson/writer.h>
#include <rapidjson/stringbuffer.h>

#include "engine/base/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsParse.h"

namespace eng {
namespace {

constexpr const char* kTag = "settings";

enum class ReadResult { Missing, Read, Failed };

// On Failed, *out may hold part of the file and *why tells the cause; on Missing, *why is left
// alone.
ReadResult readWholeFile(const std::string& path, std::string* out, std::string* why) {
    out->clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // Only ENOENT counts as a normal first run. Other errors, such as a denied folder, mean a
        // file may exist, so load must not treat it as absent.
        if (errno == ENOENT) return ReadResult::Missing;
        *why = std::strerror(errno);
        return ReadResult::Failed;
    }
    // Opening a folder for reading can succeed and opening a pipe can block, so both are turned
    // away before fopen.
    if (!S_ISREG(st.st_mode)) {
        *why = "not a plain file";
        return ReadResult::Failed;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = std::strerror(errno);
        return ReadResult::Failed;
    }
    char chunk[16 * 1024];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) out->append(chunk, n);
    // Must be asked before fclose, after which the stream may not be touched. fread returns 0 both
    // at the end and on an error.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *why = "read error";
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}


}  // namespace

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore instance;
    return &instance;
}

// A new Document is null, and FindMember needs an object.
SettingsStore::SettingsStore() { values_.SetObject(); }

// An empty folder means the writable folder. Values are replaced by what the new file holds, so
// changes not yet flushed are dropped; call flush first to keep them.
void SettingsStore::openAt(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string dir = folder.empty() ? FileUtils::getInstance()->getWritablePath() : folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    folder_ = dir;
    load();
    isOpen_ = true;
}

// Repeats the steps of openAt instead of calling it, because the caller holds mutex_ and a
// std::mutex cannot be locked twice by one thread. isOpen_ is set whatever load found, so a broken
// file is not tried again on each access.
void SettingsStore::openIfNeeded() {
    if (isOpen_) return;
    std::string dir = FileUtils::getInstance()->getWritablePath();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    folder_ = dir;
    load();
    isOpen_ = true;
}

// Opens the store if needed, since folder_ is unknown before that; this can therefore load the
// file or move a broken one aside.
std::string SettingsStore::getFilePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    openIfNeeded();
    return folder_ + kFileName;
}

void SettingsStore::load() {
    values_.SetObject();
    // Members live in this pool, so the values are let go first and the memory released second.
    values_.GetAllocator().Clear();
    isDirty_ = false;
    keepsBrokenFile_ = false;

    const std::string path = folder_ + kFileName;
    ::unlink((path + ".tmp").c_str());  // half-written by a flush that never finished

    std::string text;
    std::string why;
    const ReadResult result = readWholeFile(path, &text, &why);
    // No file yet: the store stays empty, and getters give their defaults.
    if (result == ReadResult::Missing) return;
    if (result == ReadResult::Read) {
        rapidjson::Document parsed;
        if (parseSettingsText(text, &parsed, &why)) {
            values_.Swap(parsed);
            return;
        }
    }
    // Keep the broken file for a person to look at; never write over it.
    const std::string aside = path + ".corrupt";
    // Moving the file away frees its name, so later flushes can save normally. If that fails,
    // keepsBrokenFile_ makes flush refuse, while getters and setters go on working in memory.
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        logError(kTag, "%s is unreadable (%s); starting from defaults, the old file is kept as %s",
                 path.c_str(), why.c_str(), aside.c_str());
    } else {
        keepsBrokenFile_ = true;
        logError(kTag, "%s is unreadable (%s) and cannot be moved aside (%s); using defaults and not saving",
                 path.c_str(), why.c_str(), std::strerror(errno));
    }
}

// The pointer leads into values_ and is good only while the lock is held and the members are
// unchanged. A null key counts as not found.
rapidjson::Value* SettingsStore::find(const char* key) {
    openIfNeeded();
    if (!key) return nullptr;
    auto it = values_.FindMember(key);
    return it == values_.MemberEnd() ? nullptr : &it->value;
}

void SettingsStore::put(const char* key, rapidjson::Value&& value) {
    openIfNeeded();
    if (!key) return;
    auto it = values_.FindMember(key);
    if (it != values_.MemberEnd()) {
        // An equal value leaves the store clean, so flush has nothing to write. Numbers compare by
        // value when either is a double: 1 over a stored 1.0 changes nothing. NaN equals nothing,
        // so setting it again marks the store dirty.
        if (it->value == value) return;
        it->value = value;  // rapidjson assignment moves
    } else {
        // The key is copied into the document's pool, so the caller's text need not outlive the
        // call.
        values_.AddMember(rapidjson::Value(key, values_.GetAllocator()), value, values_.GetAllocator());
    }
    isDirty_ = true;
}

int SettingsStore::getIntegerForKey(const char* key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const rapidjson::Value* v = find(key);
    if (!v) return defaultValue;
    if (v->IsInt()) return v->GetInt();
    if (v->IsBool()) return v->GetBool() ? 1 : 0;
    if (v->IsNumber()) {
        const double d = v->GetDouble();
        // The range is checked first because casting an out-of-range double to int is undefined. A
        // stored 2.9 gives 2, -2.9 gives -2, and 5000000000 gives the default.
        if (std::isfinite(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    return defaultValue;
}

double SettingsStore::getDoubleForKey(const char* key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const rapidjson::Value* v = find(key);
    if (!v) return defaultValue;
    if (v->IsNumber()) return v->GetDouble();
    if (v->IsBool()) return v->GetBool() ? 1.0 : 0.0;
    return defaultValue;
}

float SettingsStore::getFloatForKey(const char* key, float defaultValue) {
    // Takes no lock itself, since getDoubleForKey does. A float widened by setFloatForKey narrows
    // back to the same float.
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

bool SettingsStore::getBoolForKey(const char* key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const rapidjson::Value* v = find(key);
    if (!v) return defaultValue;
    if (v->IsBool()) return v->GetBool();
    // Any number other than zero is true, so 0.5 is true.
    if (v->IsNumber()) return v->GetDouble() != 0.0;
    return defaultValue;
}

std::string SettingsStore::getStringForKey(const char* key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const rapidjson::Value* v = find(key);
    // Numbers and booleans are not converted to text; they give the default.
    if (!v || !v->IsString()) return defaultValue;
    return std::string(v->GetString(), v->GetStringLength());
}

bool SettingsStore::hasKey(const char* key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // True whatever the type, even for a stored null, so a getter may still return its default for
    // such a key.
    return find(key) != nullptr;
}

void SettingsStore::setIntegerForKey(const char* key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    put(key, rapidjson::Value(value));
}

void SettingsStore::setFloatForKey(const char* key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    put(key, rapidjson::Value(static_cast<double>(value)));
}

void SettingsStore::setDoubleForKey(const char* key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    put(key, rapidjson::Value(value));
}

void SettingsStore::setBoolForKey(const char* key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    put(key, rapidjson::Value(value));
}

void SettingsStore::setStringForKey(const char* key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    rapidjson::Value v(value.data(), static_cast<rapidjson::SizeType>(value.size()), values_.GetAllocator());
    put(key, std::move(v));
}

void SettingsStore::deleteValueForKey(const char* key) {
    std::lock_guard<std::mutex> lock(mutex_);
    openIfNeeded();
    if (!key) return;
    // Removing an absent key changes nothing and causes no write.
    if (values_.RemoveMember(key)) isDirty_ = true;
}

bool SettingsStore::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    openIfNeeded();
    // With no changes this succeeds without touching the disk, so a store that was never set
    // creates no file.
    if (!isDirty_) return true;
    if (keepsBrokenFile_) {
        logWarn(kTag, "not saving: %s%s holds an unreadable file that is kept", folder_.c_str(), kFileName);
        return false;
    }
    rapidjson::StringBuffer buffer;
    // One line; NaN and infinities are written as such so any float survives.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteNanAndInfFlag>
        writer(buffer);
    if (!values_.Accept(writer)) {
        logError(kTag, "cannot encode the settings");
        return false;
    }
    std::string text(buffer.GetString(), buffer.GetSize());
    text += '\n';
    if (!writeFile(text)) return false;
    // Cleared only after the write succeeded, so a failed flush can be repeated with the changes
    // still pending.
    isDirty_ = false;
    return true;
}

// Temporary file, fsync, rename over the store, fsync the folder: after a crash
// at any point the store is the old file or the new one.
bool SettingsStore::writeFile(const std::string& text) {
    std::error_code ignored;
    // The error is ignored here because a folder that is still missing makes the write below fail,
    // and that failure is logged.
    std::filesystem::create_directories(folder_, ignored);
    const std::string path = folder_ + kFileName;
    std::string error;
    // The temporary name must match the one load unlinks, or leftovers of an interrupted save
    // would stay behind.
    if (writeFileAtomically(path, path + ".tmp", text.data(), text.size(), &error)) return true;
    logError(kTag, "cannot save %s: %s", path.c_str(), error.c_str());
    return false;
}

}  // namespace eng
