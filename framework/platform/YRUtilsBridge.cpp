// The numbered action bridge to the device layer.
#include <cstdio>
#include <optional>

#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "framework/platform/DeviceActionNames.h"
#include "framework/platform/DeviceBridge.h"
#include "framework/platform/YRUtils.h"
#include "framework/platform/YRUtilsTimer.h"

namespace {

// Packs device operations into an action number plus one text and passes them to the installed
// DeviceBridge, either as a plain call, as a call with a callback, or as a call that returns text
// at once. One BridgeState is shared by all of them, with room for one callback and one
// undelivered answer, so a new callback request replaces the earlier one. Answers enter through
// onDeviceCallback, which stores them and starts YRUtilsTimer; deliverPendingAnswer empties the
// slot and runs the callback. Install the bridge before asking anything: without it calls only log
// or return empty text, and an empty device type is remembered.
struct BridgeState {
    std::unique_ptr<DeviceBridge> bridge;
    // Stays set after an answer is delivered, so later answers reach the same callback until it is
    // replaced or cleared.
    YRUtils::ActionCallback pendingActionCallback;
    eng::WeakRef<eng::Ref> callbackOwner;
    // Tells a request made without an owner from one whose owner has died; the weak reference is
    // empty in both cases.
    bool callbackHasOwner = false;
    int lastActionCallbackType = 0;
    // Has meaning only while pendingResultText holds a value.
    int pendingResultCode = 0;
    std::optional<std::string> pendingResultText;  // the single pending slot
    std::optional<std::string> deviceType;         // asked once, then kept
};

// Built on first use, so it is ready even for a call made during static initialisation. It takes
// no lock, so the state must be used by one thread at a time.
BridgeState& state() {
    static BridgeState s;
    return s;
}

// A std::string must not be built from a null pointer, so null becomes empty text here and the
// packing code below needs no checks.
std::string orEmpty(const char* text) { return text ? std::string(text) : std::string(); }
const char* flagText(bool flag) { return flag ? "1" : "0"; }

// Writes six decimals, so 1.5 becomes "1.500000". The largest float has 39 digits before the
// point, which with sign, point and decimals still fits the 64 bytes.
std::string floatText(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

// Joins with commas, unlike the dialogs, which use '|'. Title "T", null message, url "U" and true
// give "T,,U,1".
std::string ratingText(const char* title, const char* message, const char* url, bool flag) {
    return orEmpty(title) + "," + orEmpty(message) + "," + orEmpty(url) + "," + flagText(flag);
}

// Compares the whole name, so "iPhone" does not match a device type of "iPhone5".
bool deviceTypeIs(const char* name) { return YRUtils::getDeviceType() == name; }

}  // namespace

// ---- the three outgoing calls ----

void YRUtils::setDeviceBridge(std::unique_ptr<DeviceBridge> bridge) {
    // Destroys the bridge installed before, so pointers obtained from getDeviceBridge are no
    // longer valid after this.
    state().bridge = std::move(bridge);
    // Give the bridge a turn every frame so it can deliver late answers.
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    scheduler->scheduleUpdate(YRUtilsTimer::shared(), 0, false, [](float) {
        // The bridge is looked up each frame instead of being captured, so replacing it or setting
        // it to null needs no change to the scheduled update.
        if (DeviceBridge* current = getDeviceBridge()) current->poll();
    });
    // Polling alone leaves the screen at rest; a delivered answer wakes it.
    scheduler->setUpdateQuiet(YRUtilsTimer::shared(), true);
}

// The state keeps ownership; the pointer is null until a bridge is installed.
DeviceBridge* YRUtils::getDeviceBridge() { return state().bridge.get(); }

// Nothing is returned to the caller: an absent bridge and an action the bridge turns down both end
// in a debug log line.
void YRUtils::callaction_void(int action, const char* text) {
    DeviceBridge* bridge = getDeviceBridge();
    if (!bridge || !bridge->actionVoid(action, orEmpty(text))) {
        eng::logDebug("YRUtils", "%s: %s %s (%d)", "callaction_void", "no device method for",
                      deviceActionName(action), action);
    }
}

void YRUtils::callaction_void_callback(int action, int tag, const char* text,
                                       const ActionCallback& callback, eng::Ref* owner) {
    // The state is filled in before the bridge is called, so an answer that arrives during that
    // call already finds its callback and owner.
    BridgeState& s = state();
    s.lastActionCallbackType = action;
    s.pendingActionCallback = callback;  // replaces any earlier one, even with an empty one
    s.callbackOwner = owner;
    s.callbackHasOwner = owner != nullptr;
    DeviceBridge* bridge = getDeviceBridge();
    // When the request cannot be passed on, the callback is not called from here; it stays
    // registered until the next request or clearActionCallback.
    if (!bridge || !bridge->actionVoidCallback(action, tag, orEmpty(text))) {
        eng::logDebug("YRUtils", "%s: %s %s (%d)", "callaction_void_callback", "no device method for",
                      deviceActionName(action), action);
    }
}

// No bridge, no answer and an empty answer all come back as empty text, so callers cannot tell
// them apart and must treat empty as the default.
std::string YRUtils::callaction_retstr(int action, const char* text) {
    DeviceBridge* bridge = getDeviceBridge();
    if (!bridge) return "";
    std::optional<std::string> answer = bridge->actionRetString(action, orEmpty(text));
    return answer ? *answer : std::string();
}

// Leaves an answer that is already stored in its slot; deliverPendingAnswer then drops it because
// it finds no callback.
void YRUtils::clearActionCallback() {
    BridgeState& s = state();
    s.pendingActionCallback = nullptr;
    s.callbackOwner.clear();
    s.callbackHasOwner = false;
}

int YRUtils::getLastActionCallbackType() { return state().lastActionCallbackType; }

// ---- incoming ----

void YRUtils::onDeviceCallback(int code, const std::string& text, int action) {
    eng::Director::getInstance()->requestRedraw();  // the answer may change what is shown
    BridgeState& s = state();
    // Handled before the slot is written, so a memory warning cannot overwrite an answer that is
    // still waiting.
    if (code == 15) {  // the device is short of memory
        releaseUnusedTextures();
        return;
    }
    if (action == 56) {  // a named event forwarded from the device: "name,value"
        // Only the first comma splits: "level,3,7" gives the name "level" and the value "3,7".
        // Text with no comma, or with nothing before it, is ignored, while "level," sends an empty
        // value.
        const size_t comma = text.find(',');
        if (comma != std::string::npos && comma >= 1) {
            std::string value = text.substr(comma + 1);
            // Listeners get a pointer to a local string, so they must copy the value if they need
            // it after the dispatch.
            eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
                text.substr(0, comma), &value);
        }
        return;
    }
    // There is one slot, so an answer that arrives before the previous one was delivered takes its
    // place.
    s.pendingResultCode = code;
    s.pendingResultText = text;
    if (action == 16) {  // the device confirms the exit request
        // Emptied before the director ends, so a confirmed exit leaves nothing to deliver to a
        // callback.
        s.pendingResultText.reset();
        eng::Director::getInstance()->end();
        return;
    }
    if (!s.pendingActionCallback) {
        s.pendingResultText.reset();  // nobody is waiting: drop it
        return;
    }
    // The callback is not run here; the answer waits in the slot until deliverPendingAnswer is
    // called.
    YRUtilsTimer::shared()->start();
}

void YRUtils::deliverPendingAnswer() {
    BridgeState& s = state();
    // Tests whether an answer is present, not whether it has text: an empty string is still a
    // valid answer and is delivered.
    if (!s.pendingResultText) return;
    const int code = s.pendingResultCode;
    const std::string text = std::move(*s.pendingResultText);
    // Moving the string out leaves the optional engaged, so it must be reset. Doing so before the
    // callback runs also means a nested call cannot deliver the same answer twice.
    s.pendingResultText.reset();
    if (!s.pendingActionCallback) return;
    // A request without an owner skips this test and is always delivered.
    if (s.callbackHasOwner && !s.callbackOwner) {
        // The scene that asked has gone; calling it would touch a destroyed object.
        clearActionCallback();
        return;
    }
    // Copy: the callback may replace itself by making a new request.
    ActionCallback callback = s.pendingActionCallback;
    callback(code, text);
}

// The device asks and the game answers: action 39 gets "1", the rest get empty text.
std::string YRUtils::onDeviceTextRequest(int action) { return action == 39 ? "1" : ""; }

// Keeps the installed bridge and its per-frame update. The device type is asked again afterwards,
// but the device class functions that hold their result in a static keep their first answer.
void YRUtils::resetBridgeState() {
    BridgeState& s = state();
    clearActionCallback();
    s.lastActionCallbackType = 0;
    s.pendingResultCode = 0;
    s.pendingResultText.reset();
    s.deviceType.reset();
}

std::string YRUtils::delayExecute(float delay, const std::function<void(float)>& callback) {
    return YRUtilsTimer::delayExecute(delay, callback);
}

// ---- operations ----

void YRUtils::openURL(const char* url) { callaction_void(1, url); }

void YRUtils::sendEMail(const char* to, const char* subject, const char* body,
                        const char* attachment) {
    // Fields are recognised by position, so a null one still leaves its separator: only the
    // subject "Hi" gives "|Hi||". A field must not contain '|' itself.
    const std::string text =
        orEmpty(to) + "|" + orEmpty(subject) + "|" + orEmpty(body) + "|" + orEmpty(attachment);
    callaction_void(2, text.c_str());
}

void YRUtils::showMessageYesNo(const char* text, int tag, const ActionCallback& callback,
                               eng::Ref* owner) {
    // The temporary string lives until the call returns, so its c_str() stays valid for the whole
    // call.
    callaction_void_callback(3, tag, orEmpty(text).c_str(), callback, owner);
}

void YRUtils::showMessageYesNo(const char* title, const char* text, int tag,
                               const ActionCallback& callback, eng::Ref* owner) {
    const std::string message = orEmpty(title) + "|" + orEmpty(text);
    callaction_void_callback(3, tag, message.c_str(), callback, owner);
}

// Goes through the callback route with an empty callback, so showing a plain message also forgets
// a callback still waiting for an earlier request.
void YRUtils::showMessage(const char* text) {
    callaction_void_callback(7, 0, orEmpty(text).c_str(), nullptr);
}

void YRUtils::showMessage(const char* title, const char* text) {
    const std::string message = orEmpty(title) + "|" + orEmpty(text);
    callaction_void_callback(7, 0, message.c_str(), nullptr);
}

void YRUtils::facebookUploadPhoto(const char* photoPath, const char* text, const char* appId) {
    // The app id comes first in the text although it is the last parameter.
    const std::string message = orEmpty(appId) + "|" + orEmpty(photoPath) + "|" + orEmpty(text);
    callaction_void(8, message.c_str());
}

void YRUtils::sharePhoto(const char* photoPath, const char* text, const char* appId) {
    facebookUploadPhoto(photoPath, text, appId);
}

void YRUtils::notifyStartupFinished() { callaction_void(14, ""); }

void YRUtils::requestExit() { callaction_void(16, ""); }

std::string YRUtils::getAppVersion() { return callaction_retstr(18, ""); }

void YRUtils::checkRatingOnStartup(const char* title, const char* message, const char* url,
                                   bool flag) {
    callaction_void(22, ratingText(title, message, url, flag).c_str());
}

void YRUtils::promptForRating(const char* title, const char* message, const char* url,
                              bool flag) {
    callaction_void(23, ratingText(title, message, url, flag).c_str());
}

void YRUtils::showMessage3Button(const char* text, int tag, const ActionCallback& callback,
                                 eng::Ref* owner) {
    callaction_void_callback(27, tag, orEmpty(text).c_str(), callback, owner);
}

void YRUtils::showMessage3Button(const char* title, const char* text, const char* button1,
                                 const char* button2, const char* button3, int tag,
                                 const ActionCallback& callback, eng::Ref* owner) {
    std::string message = orEmpty(title) + "|" + orEmpty(text) + "|" + orEmpty(button1);
    // A null button is left out together with its separator, so the number of fields follows the
    // number of buttons. With button2 null, "T", "M", "A" and "C" give "T|M|A|C", and C takes the
    // second button's place.
    if (button2) message += std::string("|") + button2;
    if (button3) message += std::string("|") + button3;
    callaction_void_callback(27, tag, message.c_str(), callback, owner);
}

void YRUtils::showAwardDialog(const char* a, const char* b) {
    const std::string message = orEmpty(a) + "|" + orEmpty(b);
    callaction_void(29, message.c_str());
}

void YRUtils::showARCamera(int tag, const char* text, bool f1, bool f2, bool f3, bool f4,
                           const ActionCallback& callback, bool f5, const char* extra,
                           eng::Ref* owner) {
    // The order is fixed: text, f1 to f4, then f5, which comes after the callback in the parameter
    // list, then extra.
    const std::string message = orEmpty(text) + "|" + flagText(f1) + "|" + flagText(f2) + "|" +
                                flagText(f3) + "|" + flagText(f4) + "|" + flagText(f5) + "|" +
                                orEmpty(extra);
    callaction_void_callback(30, tag, message.c_str(), callback, owner);
}

void YRUtils::selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback,
                                         const char* flag, eng::Ref* owner) {
    // The album is reached through the camera action, told apart by the last field. With flag "1"
    // the full text is "|0|0|0|0|0|OPEN_ALBUM,1".
    const std::string extra = "OPEN_ALBUM," + orEmpty(flag);
    showARCamera(tag, "", false, false, false, false, callback, false, extra.c_str(), owner);
}

void YRUtils::selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback,
                                          const char* flag, eng::Ref* owner) {
    const std::string extra = "OPEN_CAMERA," + orEmpty(flag);
    showARCamera(tag, "", false, false, false, false, callback, false, extra.c_str(), owner);
}

bool YRUtils::backPressed() {
    const std::string answer = callaction_retstr(32, "");
    // Looks at the first character only and checks for empty text first, so without a bridge the
    // result is false.
    return !answer.empty() && answer[0] == '1';
}

std::string YRUtils::getDeviceType() {
    BridgeState& s = state();
    // An empty answer is kept as well, so asking before the bridge is installed fixes the type as
    // empty until resetBridgeState.
    if (!s.deviceType) s.deviceType = callaction_retstr(33, "");
    return *s.deviceType;
}

std::string YRUtils::getTemporaryFolderPath() { return callaction_retstr(40, ""); }

void YRUtils::talkingStartRecord(float a, float b, float c, bool flag, float d, int tag,
                                 const ActionCallback& callback, eng::Ref* owner) {
    const std::string message = floatText(a) + "," + floatText(b) + "," + floatText(c) + "," +
                                flagText(flag) + "," + floatText(d);
    callaction_void_callback(45, tag, message.c_str(), callback, owner);
}

void YRUtils::talkingStopRecord() { callaction_void(46, ""); }

void YRUtils::talkingStartPlayLast(float value, int tag, const ActionCallback& callback,
                                   eng::Ref* owner) {
    callaction_void_callback(47, tag, floatText(value).c_str(), callback, owner);
}

void YRUtils::talkingStopPlaying(bool flag) { callaction_void(48, flagText(flag)); }

void YRUtils::clearAllLocalNotifications() { callaction_void(49, ""); }

void YRUtils::addLocalNotification(const char* text, float seconds, const char* repeat,
                                   const char* extra) {
    const std::string message =
        orEmpty(text) + "|" + floatText(seconds) + "|" + orEmpty(repeat) + "|" + orEmpty(extra);
    callaction_void(50, message.c_str());
}

void YRUtils::showForParentDialog(const char* code, const char* url) {
    const std::string message = orEmpty(code) + "|" + orEmpty(url);
    callaction_void(63, message.c_str());
}

// Needs exactly "Y"; other text, including the empty text of an absent bridge, counts as no
// network.
bool YRUtils::isNetworkAvailable() { return callaction_retstr(64, "") == "Y"; }

int YRUtils::getSystemUptime() {
    const std::string answer = callaction_retstr(80, "");
    // Text that does not start with a number also gives 0, so 0 can mean that the value is
    // unknown.
    return answer.empty() ? 0 : std::atoi(answer.c_str());
}

bool YRUtils::isWifiNetworkAvailable() { return callaction_retstr(104, "") == "Y"; }

void YRUtils::showVerificationDialog(int n) {
    callaction_void(108, std::to_string(n).c_str());
}

namespace {
// Converts from design to runtime coordinates and writes "x,y,w,h". Four ints of up to 11
// characters, three commas and the terminator need 48 bytes at most.
std::string deviceRect(const eng::Rect& r) {
    char text[64];
    std::snprintf(text, sizeof(text), "%d,%d,%d,%d", YRUtils::design2RuntimeX(r.origin.x, 1),
                  YRUtils::design2RuntimeY(r.origin.y, 1), YRUtils::design2RuntimeW(r.size.width),
                  YRUtils::design2RuntimeH(r.size.height));
    return text;
}
}  // namespace

void YRUtils::playVideo(const char* file, const ActionCallback& callback, const char* extra,
                        const eng::Rect& rect1, const eng::Rect& rect2, eng::Ref* owner) {
    // Commas separate numbers inside a rectangle and '|' separates the fields, so the text has
    // four fields: file, extra and the two rectangles.
    const std::string text =
        orEmpty(file) + "|" + orEmpty(extra) + "|" + deviceRect(rect1) + "|" + deviceRect(rect2);
    callaction_void_callback(90, 0, text.c_str(), callback, owner);
}

// ---- device classes, all from the device type ----

bool YRUtils::isSmallScreen() { return startWith(getDeviceType(), "iPhone"); }

bool YRUtils::isIPhone5() {
    // The static keeps the first result for the life of the process, so the bridge must be able to
    // answer before the first call. The same holds for the checks below.
    static const bool value = deviceTypeIs("iPhone5");
    return value;
}

bool YRUtils::isLowPerformanceDevice() {
    // Matches only the bare "iPhone", but every type that begins with "Android".
    static const bool value = deviceTypeIs("iPhone") || startWith(getDeviceType(), "Android");
    return value;
}

bool YRUtils::isIosLowPerformanceDevice() {
    static const bool value = deviceTypeIs("iPad1") || deviceTypeIs("iPhone");
    return value;
}

bool YRUtils::isIosLowPerformanceDeviceIPad2() {
    // Each of these checks widens the one before: "iPad1" passes all three, "iPad2" the last two,
    // and "iPadMini1" only the last.
    static const bool value = isIosLowPerformanceDevice() || deviceTypeIs("iPad2");
    return value;
}

bool YRUtils::isIosLowPerformanceDeviceIPad2Mini1() {
    static const bool value = isIosLowPerformanceDeviceIPad2() || deviceTypeIs("iPadMini1");
    return value;
}

void YRUtils::releaseUnusedTextures() { eng::TextureCache::getInstance()->removeUnusedTextures(); }
