#pragma once
#include <string>

// The player's language choice, saved under "LanguageType". Until a choice is
// made (-1) the device's language is used.
class ConfigLanguageSetting {
public:
    static ConfigLanguageSetting* instance();
    static void release();

    int getCurLanguage() const { return code_; }
    const std::string& getCurLanguageName() const { return name_; }
    // Saves the code at once and recomputes the name.
    void setCurLanguage(int code);

    // "English", "Chinese", ... for the codes the game knows, else "Default".
    static std::string languageName(int code);
    // The device's language code, from the process locale (LC_ALL,
    // LC_MESSAGES, LANG); English when it is not one the game knows.
    static int deviceLanguageCode();

    static constexpr const char* kKey = "LanguageType";
    static constexpr int kDeviceLanguage = -1;

private:
    ConfigLanguageSetting();

    int code_ = kDeviceLanguage;
    std::string name_;
};
