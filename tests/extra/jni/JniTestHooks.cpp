// Test-only natives of yr.utils.YRUtils: they let the Java test make requests
// through the game's bridge, advance one engine frame and read what the
// game's callbacks received.
#include <jni.h>

#include <string>

#include "JniDeviceBridge.h"
#include "engine/scene/Director.h"
#include "framework/platform/YRUtils.h"

namespace {
std::string g_callbackLog;
}

extern "C" {

JNIEXPORT void JNICALL Java_yr_utils_YRUtils_testShowMessageYesNo(JNIEnv* env, jclass,
                                                                  jstring text, jint tag) {
    const std::string message = JniDeviceBridge::toString(env, text);
    YRUtils::showMessageYesNo(message.c_str(), static_cast<int>(tag),
                              [](int code, const std::string& answer) {
                                  g_callbackLog += std::to_string(code) + ":" + answer + ";";
                              });
}

JNIEXPORT void JNICALL Java_yr_utils_YRUtils_testOpenURL(JNIEnv* env, jclass, jstring url) {
    YRUtils::openURL(JniDeviceBridge::toString(env, url).c_str());
}

JNIEXPORT jstring JNICALL Java_yr_utils_YRUtils_testAppVersion(JNIEnv* env, jclass) {
    return env->NewStringUTF(YRUtils::getAppVersion().c_str());
}

JNIEXPORT void JNICALL Java_yr_utils_YRUtils_testTick(JNIEnv*, jclass) {
    eng::Director::getInstance()->step(1.0f / 60.0f);
}

JNIEXPORT jstring JNICALL Java_yr_utils_YRUtils_testCallbackLog(JNIEnv* env, jclass) {
    jstring result = env->NewStringUTF(g_callbackLog.c_str());
    g_callbackLog.clear();
    return result;
}

}  // extern "C"
