#pragma once
#include <mutex>
#include <string>

#include <rapidjson/document.h>

namespace eng {

// The player's saved values: one JSON object in <writable folder>/settings.json,
// e.g. {"GamePrg": 3, "CarColor": "V", "isEffectMute": false}.
//
// Setters change memory only; flush() makes them durable. A flush writes a
// temporary file beside the store, fsyncs it, renames it over the store and
// fsyncs the folder, so after a crash the file holds the last flush or the one
// before, never a mix. A store that cannot be read when opened yields defaults
// and is moved aside as "settings.json.corrupt" with one log line.
//
// A getter answers the default when the key is missing or holds another kind
// of value (numbers and booleans convert among themselves; strings do not).
// Thread-safe; the game uses it from the main thread.
class SettingsStore {
public:
    static SettingsStore* getInstance();
    static constexpr const char* kFileName = "settings.json";

    int getIntegerForKey(const char* key, int defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0.0f);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    bool getBoolForKey(const char* key, bool defaultValue = false);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");
    bool hasKey(const char* key);

    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setBoolForKey(const char* key, bool value);
    void setStringForKey(const char* key, const std::string& value);
    void deleteValueForKey(const char* key);

    // Writes the values if they changed since the last flush; false (logged)
    // when the file could not be written, and the values stay unsaved.
    bool flush();

    // Drops what is in memory (unflushed changes too) and reads the store in
    // `folder`; "" means the writable folder of FileUtils. Opening happens by
    // itself on first use, so the game never calls this; tests do.
    void openAt(const std::string& folder);
    void reload() { openAt(""); }
    std::string getFilePath();  // the store's file (opens first if needed)

    SettingsStore();  // tests may make their own; the game uses getInstance()

private:
    void openIfNeeded();
    void load();
    rapidjson::Value* find(const char* key);
    void put(const char* key, rapidjson::Value&& value);
    bool writeFile(const std::string& text);

    std::mutex mutex_;
    std::string folder_;  // ends with "/" once open
    bool isOpen_ = false;
    bool isDirty_ = false;
    bool keepsBrokenFile_ = false;  // the broken store could not be moved aside
    rapidjson::Document values_;
};

}  // namespace eng
