/*
 * Holds the current language code and its name in a lazily made single instance. The saved choice
 * is read once at construction, and the device marker is resolved to a real code before the name
 * is looked up. Later changes go through setCurLanguage, which keeps store, code and name in step.
 */
#include "Classes/common/ConfigLanguageSetting.h"

#include <cstdlib>
#include <cstring>

#include "engine/platform/SettingsStore.h"

namespace {

ConfigLanguageSetting* g_instance = nullptr;

struct Language {
    int code;
    const char* name;
    const char* isoCode;  // the locale's two-letter language
};

// Code 6 has no name of its own: it reads as "Default".
const Language kLanguages[] = {
    {0, "English", "en"},  {1, "Chinese", "zh"},    {2, "French", "fr"},      {3, "Italian", "it"},
    {4, "German", "de"},   {5, "Spanish", "es"},    {7, "Russian", "ru"},     {8, "Korean", "ko"},
    {9, "Japanese", "ja"}, {10, "Hungarian", "hu"}, {11, "Portuguese", "pt"}, {12, "Arabic", "ar"},
};

}  // namespace

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (!g_instance) g_instance = new ConfigLanguageSetting();
    return g_instance;
}

// The next instance() call reads the store again. Name references handed out earlier die with the
// object.
void ConfigLanguageSetting::release() {
    delete g_instance;
    g_instance = nullptr;
}

ConfigLanguageSetting::ConfigLanguageSetting() {
    code_ = eng::SettingsStore::getInstance()->getIntegerForKey(kKey, kDeviceLanguage);
    if (code_ == kDeviceLanguage) code_ = deviceLanguageCode();
    name_ = languageName(code_);
}

void ConfigLanguageSetting::setCurLanguage(int code) {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->setIntegerForKey(kKey, code);
    store->flush();
    // The store keeps the raw -1 while memory holds the resolved code, so the next start follows
    // the device again.
    code_ = code == kDeviceLanguage ? deviceLanguageCode() : code;
    name_ = languageName(code_);
}

std::string ConfigLanguageSetting::languageName(int code) {
    for (const Language& language : kLanguages)
        if (language.code == code) return language.name;
    return "Default";
}

// The first variable that is set and not empty decides. "de_DE.UTF-8" matches "de" and gives 4;
// "C" is shorter than two letters and gives 0, English.
int ConfigLanguageSetting::deviceLanguageCode() {
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = std::getenv(variable);
        if (locale && *locale) break;
    }
    if (!locale || std::strlen(locale) < 2) return 0;
    for (const Language& language : kLanguages)
        if (std::strncmp(locale, language.isoCode, 2) == 0) return language.code;
    return 0;
}
