#include "framework/platform/DesktopDeviceBridge.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "framework/platform/YRUtils.h"

namespace {

// "title|text" or "text" -> (title, text)
std::pair<std::string, std::string> titleAndText(const std::string& message) {
    const size_t bar = message.find('|');
    if (bar == std::string::npos) return {"Pelmora", message};
    return {message.substr(0, bar), message.substr(bar + 1)};
}

}  // namespace

DesktopDeviceBridge::DesktopDeviceBridge(Options options) : options_(std::move(options)) {}

DesktopDeviceBridge::Options DesktopDeviceBridge::optionsFromEnvironment(bool headless) {
    Options options;
    options.headless = headless;
    if (const char* photo = std::getenv("PELMORA_PHOTO")) options.photoFile = photo;
    if (const char* answer = std::getenv("PELMORA_ANSWER")) {
        const std::string text = answer;
        options.scriptedAnswerCode = text == "no" ? 0 : text == "yes" ? 1 : std::atoi(answer);
    }
    return options;
}

std::string DesktopDeviceBridge::folder(const char* name) const {
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + name + "/";
    eng::FileUtils::getInstance()->createDirectory(path);
    return path;
}

void DesktopDeviceBridge::writeOutbox(const std::string& kind, const std::string& text) {
    const std::string path = folder("outbox") + kind + "-" + std::to_string(++outboxCounter_) + ".txt";
    eng::FileUtils::getInstance()->writeStringToFile(path, text + "\n");
    eng::logInfo("YRUtils", "%s: %s %s", "device", kind.c_str(), path.c_str());
}

int DesktopDeviceBridge::askQuestion(const std::string& message, int buttons) {
    if (options_.headless) return options_.scriptedAnswerCode;
    const auto [title, body] = titleAndText(message);
    SDL_MessageBoxButtonData data[3] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {0, 2, "Later"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = body.c_str();
    box.numbuttons = buttons;
    box.buttons = data;
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return options_.scriptedAnswerCode;
    return chosen;
}

bool DesktopDeviceBridge::actionVoid(int action, const std::string& text) {
    switch (action) {
        case 2: writeOutbox("mail", text); break;
        case 8: writeOutbox("share", text); break;
        case 16: answers_.push_back({0, "", 16}); break;  // the desktop exits when asked
        case 17: eng::logInfo("YRUtils", "%s: %s", "photo saved to album", text.c_str()); break;
        default:
            eng::logInfo("YRUtils", "%s: %d %s", "device action", action, text.c_str());
            break;
    }
    return true;
}

bool DesktopDeviceBridge::actionVoidCallback(int action, int /*tag*/, const std::string& text) {
    switch (action) {
        case 3: answers_.push_back({askQuestion(text, 2), "", action}); break;
        case 27: answers_.push_back({askQuestion(text, 3), "", action}); break;
        case 7:
            if (!options_.headless) {
                const auto [title, body] = titleAndText(text);
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), body.c_str(),
                                         nullptr);
            } else {
                eng::logInfo("YRUtils", "%s: %s", "message", text.c_str());
            }
            break;
        case 30: {
            if (options_.photoFile.empty()) {
                answers_.push_back({0, "", action});
                break;
            }
            const std::string copy = folder("tmp") + YRUtils::getFileName(options_.photoFile);
            const bool ok = YRUtils::copyFile(options_.photoFile, copy);
            answers_.push_back({ok ? 1 : 0, ok ? copy : "", action});
            break;
        }
        default:
            // Recording and video are not available on the desktop.
            answers_.push_back({0, "", action});
            break;
    }
    return true;
}

std::optional<std::string> DesktopDeviceBridge::actionRetString(int action,
                                                                const std::string& text) {
    switch (action) {
        case 5: return folder("album");
        case 18: return options_.version;
        case 28: {
            // "folder|suffix": names in the packaged folder ending with the suffix.
            const size_t bar = text.find('|');
            const std::string dir = text.substr(0, bar);
            const std::string suffix = bar == std::string::npos ? "" : text.substr(bar + 1);
            std::string names;
            for (const std::string& name : eng::FileUtils::getInstance()->listFiles(dir))
                if (YRUtils::endWith(name, suffix)) names += name + "|";
            return names;
        }
        case 32: return std::string("0");
        case 33: return options_.deviceType;
        case 40: return folder("tmp");
        case 64:
        case 104: return std::string("N");
        case 80: {
            std::ifstream uptime("/proc/uptime");
            double seconds = 0;
            uptime >> seconds;
            return std::to_string(static_cast<long>(seconds));
        }
        default: return std::string();
    }
}

void DesktopDeviceBridge::poll() {
    // One answer per frame, as a device would deliver them.
    if (answers_.empty()) return;
    Answer answer = answers_.front();
    answers_.pop_front();
    YRUtils::onDeviceCallback(answer.code, answer.text, answer.action);
}
