#pragma once
#include <optional>
#include <string>

// The three outgoing calls to the device layer. On Android they are static
// methods of the Java class "yr/utils/YRUtils"; on the desktop a window or a
// script answers; in tests a recording fake does.
//
// Late answers come back through YRUtils::onDeviceCallback(code, text, action)
// and text requests from the device through YRUtils::onDeviceTextRequest(action),
// both on the engine's thread.
class DeviceBridge {
public:
    virtual ~DeviceBridge() = default;

    // Each returns false (or nullopt) when the device side has no such method.
    virtual bool actionVoid(int action, const std::string& text) = 0;
    virtual bool actionVoidCallback(int action, int tag, const std::string& text) = 0;
    virtual std::optional<std::string> actionRetString(int action, const std::string& text) = 0;

    // Called once per frame on the engine thread, so a bridge can answer later.
    virtual void poll() {}
};
