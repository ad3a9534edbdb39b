// The device layer's answers, in any order and with any text: late callbacks
// (memory warnings, forwarded events, the exit confirmation, answers with or
// without a waiting request), text answers to the game's questions, and
// requests made again from inside a callback.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "framework/platform/DeviceBridge.h"
#include "framework/platform/YRUtils.h"
#include "support/FuzzSupport.h"

namespace {

// Answers every question with the next text the fuzzer gives, or not at all.
class ScriptedBridge : public DeviceBridge {
public:
    explicit ScriptedBridge(FuzzedDataProvider* data) : data_(data) {}
    bool actionVoid(int, const std::string&) override { return data_->ConsumeBool(); }
    bool actionVoidCallback(int, int, const std::string&) override { return data_->ConsumeBool(); }
    std::optional<std::string> actionRetString(int, const std::string&) override {
        if (data_->ConsumeBool()) return std::nullopt;
        return data_->ConsumeRandomLengthString(64);
    }

private:
    FuzzedDataProvider* data_;
};

// The actions the game gives meaning to, and one it does not.
constexpr int kActions[] = {5, 15, 16, 28, 32, 33, 39, 40, 56, 9999};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzz::quietLogs();
    FuzzedDataProvider data(bytes, size);
    YRUtils::resetBridgeState();
    YRUtils::setDeviceBridge(std::make_unique<ScriptedBridge>(&data));
    int answered = 0;
    YRUtils::ActionCallback callback = [&](int code, const std::string& text) {
        ++answered;
        // A callback may ask again at once, as dialogs that chain do.
        if (code % 3 == 0) YRUtils::showMessageYesNo(text.c_str(), code, callback);
    };
    for (int step = 0; step < 64 && data.remaining_bytes() > 0; ++step) {
        switch (data.ConsumeIntegralInRange(0, 6)) {
            case 0: {
                const int code = data.ConsumeIntegral<int>();
                const int action = data.PickValueInArray(kActions);
                YRUtils::onDeviceCallback(code, data.ConsumeRandomLengthString(128), action);
                break;
            }
            case 1: YRUtils::deliverPendingAnswer(); break;
            case 2: YRUtils::showMessageYesNo("Go on?", data.ConsumeIntegral<int>(), callback); break;
            case 3: YRUtils::selectPhotoFromDeviceAlbum(data.ConsumeIntegral<int>(), callback, "flag"); break;
            case 4: {
                (void)YRUtils::backPressed();
                (void)YRUtils::getDeviceType();
                (void)YRUtils::getTemporaryFolderPath();
                (void)YRUtils::getAppVersion();
                std::vector<std::string> files;
                YRUtils::getFolderFiles("game/json", files, ".json", data.ConsumeIntegralInRange(0, 2));
                break;
            }
            case 5: (void)YRUtils::onDeviceTextRequest(data.PickValueInArray(kActions)); break;
            default: YRUtils::clearActionCallback(); break;
        }
    }
    YRUtils::clearActionCallback();
    YRUtils::resetBridgeState();
    YRUtils::setDeviceBridge(nullptr);  // it reads this input, which ends here
    eng::Director::getInstance()->reset();  // an exit confirmation ends the director
    (void)answered;
    return 0;
}
