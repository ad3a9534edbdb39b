#pragma once
#include <jni.h>

#include "framework/platform/DeviceBridge.h"

// The device bridge on Android: static methods of the Java class
// "yr/utils/YRUtils", called on the engine's thread.
class JniDeviceBridge : public DeviceBridge {
public:
    // `javaClass` must be a global reference to yr.utils.YRUtils.
    JniDeviceBridge(JavaVM* vm, jclass javaClass);

    bool actionVoid(int action, const std::string& text) override;
    bool actionVoidCallback(int action, int tag, const std::string& text) override;
    std::optional<std::string> actionRetString(int action, const std::string& text) override;

    // The JNI environment of the calling thread, attaching it when needed.
    static JNIEnv* environment(JavaVM* vm);
    static std::string toString(JNIEnv* env, jstring text);

private:
    jmethodID method(JNIEnv* env, const char* name, const char* signature);

    JavaVM* vm_;
    jclass class_;
};
