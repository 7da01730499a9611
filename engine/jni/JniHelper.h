#pragma once
// Access to the Java VM that hosts the game: the environment of the calling
// thread, static-method lookup on host classes, and string conversion both
// ways. Every operation is safe without a VM: lookups then fail and strings
// come back empty.
#include <jni.h>

#include <string>

namespace stage {

// What a successful lookup yields. `classID` is a local reference that the
// caller deletes (JniHelper::deleteLocalRef) once the call is made.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    // The VM the process runs (null forgets it; every later lookup fails).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The calling thread's environment, attaching the thread to the VM the
    // first time (it is detached again when the thread ends). Null without
    // a VM or when the attach fails.
    static JNIEnv* getEnv();

    // Finds the static method `methodName` with the JNI `signature` on the
    // class at `classPath` ("a/b/C"). False, with no Java exception left
    // pending, when there is no VM or the class or method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);

    // The UTF-8 text of a Java string; "" for null.
    static std::string jstring2string(jstring text);
    // A new local Java string from UTF-8 text; null for null text. Bytes that
    // are not valid UTF-8 become U+FFFD instead of upsetting the VM.
    static jstring newStringUTF(JNIEnv* env, const char* text);
    // Deletes a local reference; null references and environments are ignored.
    static void deleteLocalRef(JNIEnv* env, jobject ref);

    // When a Java exception is pending: logs it with `context`, clears it and
    // returns true.
    static bool clearPendingException(JNIEnv* env, const char* context);
};

} // namespace stage

// The start-up hook the host's activity calls once at launch, with its JNI
// environment and itself. The game defines it; on the desktop the launcher
// calls it the same way (with nulls when it runs without a host).
extern "C" void stage_app_init(JNIEnv* env, jobject activity);
