// The native side of the Java class yr.utils.YRUtils: its two native methods
// and the library's load hook, which installs the JNI device bridge.
#include <jni.h>

#include <memory>

#include "JniDeviceBridge.h"
#include "engine/base/Log.h"
#include "framework/platform/YRUtils.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = JniDeviceBridge::environment(vm);
    if (!env) return JNI_ERR;
    jclass local = env->FindClass("yr/utils/YRUtils");
    if (!local) {
        env->ExceptionClear();
        eng::logError("YRUtils", "%s: %s", "JNI_OnLoad", "class yr/utils/YRUtils not found");
        return JNI_VERSION_1_6;  // the game still runs; device requests do nothing
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    YRUtils::setDeviceBridge(std::make_unique<JniDeviceBridge>(vm, global));
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_yr_utils_YRUtils_cppcallback(JNIEnv* env, jclass /*cls*/, jint code,
                                                        jstring text, jint action) {
    const std::string copy = JniDeviceBridge::toString(env, text);
    YRUtils::onDeviceCallback(static_cast<int>(code), copy, static_cast<int>(action));
}

JNIEXPORT jstring JNICALL Java_yr_utils_YRUtils_javaActionRetString(JNIEnv* env, jclass /*cls*/,
                                                                   jint action) {
    return env->NewStringUTF(YRUtils::onDeviceTextRequest(static_cast<int>(action)).c_str());
}

}  // extern "C"
