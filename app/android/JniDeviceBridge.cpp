/*
 * Passes device requests from C++ to static Java methods through JNI. Each request fetches the
 * thread's environment, looks the method up by name and signature, calls it with a temporary Java
 * string and clears an exception it may have thrown. The caller learns whether the method was
 * found, not whether Java carried the request out.
 */
#include "JniDeviceBridge.h"

#include "engine/base/Log.h"

JniDeviceBridge::JniDeviceBridge(JavaVM* vm, jclass javaClass) : vm_(vm), class_(javaClass) {}

// A JNIEnv is valid only on its own thread, so it is asked for at each request instead of being
// kept.
JNIEnv* JniDeviceBridge::environment(JavaVM* vm) {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    return env;
}

std::string JniDeviceBridge::toString(JNIEnv* env, jstring text) {
    if (!env || !text) return "";
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) return "";
    // Copied before the release, after which the pointer is no longer valid.
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

jmethodID JniDeviceBridge::method(JNIEnv* env, const char* name, const char* signature) {
    if (!env || !class_) return nullptr;
    jmethodID id = env->GetStaticMethodID(class_, name, signature);
    if (!id) {
        // A pending exception must be cleared before further JNI calls such as another lookup.
        env->ExceptionClear();  // NoSuchMethodError: the request does nothing
        eng::logWarn("YRUtils", "%s: %s", "device method not found", name);
    }
    return id;
}

bool JniDeviceBridge::actionVoid(int action, const std::string& text) {
    JNIEnv* env = environment(vm_);
    jmethodID id = method(env, "cpp_actionvoid", "(ILjava/lang/String;)V");
    if (!id) return false;
    jstring jtext = env->NewStringUTF(text.c_str());
    // The arguments are variadic and unchecked, so their types and order must match the signature
    // string above.
    env->CallStaticVoidMethod(class_, id, static_cast<jint>(action), jtext);
    if (env->ExceptionCheck()) env->ExceptionClear();
    // Local references otherwise last until control returns to Java, and would pile up over many
    // requests.
    env->DeleteLocalRef(jtext);
    return true;
}

bool JniDeviceBridge::actionVoidCallback(int action, int tag, const std::string& text) {
    JNIEnv* env = environment(vm_);
    jmethodID id = method(env, "cpp_actionvoid_callback", "(IILjava/lang/String;)V");
    if (!id) return false;
    jstring jtext = env->NewStringUTF(text.c_str());
    env->CallStaticVoidMethod(class_, id, static_cast<jint>(action), static_cast<jint>(tag), jtext);
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(jtext);
    return true;
}

// An empty optional means the method was not found; an empty string can also mean that Java
// returned null or threw.
std::optional<std::string> JniDeviceBridge::actionRetString(int action, const std::string& text) {
    JNIEnv* env = environment(vm_);
    jmethodID id = method(env, "cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;");
    if (!id) return std::nullopt;
    jstring jtext = env->NewStringUTF(text.c_str());
    auto answer = static_cast<jstring>(
        env->CallStaticObjectMethod(class_, id, static_cast<jint>(action), jtext));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        // After an exception the returned reference must not be used; null makes toString give "".
        answer = nullptr;
    }
    std::string result = toString(env, answer);
    if (answer) env->DeleteLocalRef(answer);
    env->DeleteLocalRef(jtext);
    return result;
}
