/*
 * Embeds a JVM in the process and drives one Java class in it, one session at a time. start()
 * makes or reuses the VM, hands it to stage::JniHelper, registers the native callbacks and calls
 * the class's own Java start; tick() then passes frame numbers on until stop() undoes the session.
 * The VM's fate is process-wide state in vmState(), while the class reference and the tick method
 * belong to one JavaHost object. destroyVm() comes after stop(), because stop() still calls into
 * the VM.
 */
#include "desktop/JavaHost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/HostToast.h"
#include "engine/core/Log.h"
#include "engine/jni/JniHelper.h"
#include "platform/JniBridge.h"

namespace pocko {

namespace {

namespace fs = std::filesystem;

using CreateJavaVmFunction = jint (*)(JavaVM**, void**, void*);

const char* const HOST_LOG_TAG = "AppWrapper";

// The process's one VM. A JVM cannot be made twice, nor again after a failed
// attempt, so the outcome of the first attempt is kept.
struct VmState {
    // Set by a successful createVm() and null again after destroyVm().
    JavaVM* vm = nullptr;
    // The class path is fixed when the VM is made, so later requests are compared with this one.
    std::string classPath;
    // Set when the library, its entry point or the VM creation failed. A missing class path does
    // not set it, so a later start() may still succeed.
    bool failed = false;
    bool destroyed = false;
    // True while some JavaHost object is running; it is shared because all objects use the same VM
    // and the same helper.
    bool sessionActive = false;
};

VmState& vmState()
{
    static VmState state;
    return state;
}

void JNICALL onHostLog(JNIEnv* env, jclass cls, jint level, jstring line)
{
    (void)env;
    (void)cls;
    // Levels of 0 and below become Debug, 1 Info, 2 Warn, and 3 or more Error, so a level of 7 is
    // still written as an error.
    std::string text = stage::JniHelper::jstring2string(line);
    stage::LogLevel logLevel = stage::LogLevel::Debug;
    if (level == 1) logLevel = stage::LogLevel::Info;
    else if (level == 2) logLevel = stage::LogLevel::Warn;
    else if (level >= 3) logLevel = stage::LogLevel::Error;
    // The Java text is an argument, not the format, so a percent sign in it is printed as it
    // stands.
    stage::Log::write(logLevel, HOST_LOG_TAG, "%s", text.c_str());
}

void JNICALL onHostToast(JNIEnv* env, jclass cls, jstring text)
{
    (void)env;
    (void)cls;
    HostToast::show(stage::JniHelper::jstring2string(text));
}

// The game's answers and the launcher's services, by name and signature on
// the host class. Registered one by one so that a host class lacking one of
// them still gets the others.
const JNINativeMethod NATIVE_METHODS[] = {
    {const_cast<char*>("submitRequestFriend"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
     reinterpret_cast<void*>(&Java_zq_quillfen_mossvale_AppWrapper_submitRequestFriend)},
    {const_cast<char*>("sendRequestGift"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
     reinterpret_cast<void*>(&Java_zq_quillfen_mossvale_AppWrapper_sendRequestGift)},
    {const_cast<char*>("invitedFriend"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
     reinterpret_cast<void*>(&Java_zq_quillfen_mossvale_AppWrapper_invitedFriend)},
    {const_cast<char*>("responseIap"), const_cast<char*>("(ZLjava/lang/String;)V"),
     reinterpret_cast<void*>(&Java_zq_quillfen_mossvale_AppWrapper_responseIap)},
    {const_cast<char*>("getInvitableFriendResponse"), const_cast<char*>("(ZLjava/lang/String;)V"),
     reinterpret_cast<void*>(&Java_zq_quillfen_mossvale_AppWrapper_getInvitableFriendResponse)},
    {const_cast<char*>("onVideoWatched"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(&Java_zq_quillfen_mossvale_AppWrapper_onVideoWatched)},
    {const_cast<char*>("closeGame"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(&Java_zq_quillfen_mossvale_AppWrapper_closeGame)},
    {const_cast<char*>("nativeLog"), const_cast<char*>("(ILjava/lang/String;)V"), reinterpret_cast<void*>(&onHostLog)},
    {const_cast<char*>("nativeShowToast"), const_cast<char*>("(Ljava/lang/String;)V"),
     reinterpret_cast<void*>(&onHostToast)},
};

// Opens libjvm and makes the VM with `classPath`; false (logged) when it cannot.
bool createVm(const std::string& classPath)
{
    VmState& state = vmState();
    if (state.vm) {
        // The comparison is by exact text: "./a.jar" and "a.jar" count as different class paths
        // even if they name the same file.
        if (state.classPath == classPath) return true;
        STAGE_LOG_ERROR("pocko: the Java VM already runs with the class path '%s', not '%s'; running without the Java host",
                        state.classPath.c_str(), classPath.c_str());
        return false;
    }
    if (state.destroyed) {
        STAGE_LOG_ERROR("pocko: the Java VM has shut down and cannot be made again; running without the Java host");
        return false;
    }
    // Silent, because the first failure has already logged its reason.
    if (state.failed) return false;

    std::error_code ec;
    // The whole string is tested as one path, so it has to name a single existing file or
    // directory.
    if (!fs::exists(classPath, ec)) {
        STAGE_LOG_WARN("pocko: no host class path '%s'; running without the Java host", classPath.c_str());
        return false;
    }
    std::string library = JavaHost::getJvmLibraryPath();
    // libjvm stays loaded for the rest of the process.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once and kept, since dlerror() clears its message when called.
        const char* why = dlerror();
        STAGE_LOG_WARN("pocko: cannot load the Java VM library '%s' (%s); running without the Java host",
                       library.c_str(), why ? why : "unknown reason");
        state.failed = true;
        return false;
    }
    auto create = reinterpret_cast<CreateJavaVmFunction>(dlsym(handle, "JNI_CreateJavaVM"));
    if (!create) {
        STAGE_LOG_WARN("pocko: '%s' is not a Java VM library; running without the Java host", library.c_str());
        state.failed = true;
        return false;
    }

    // -Xrs leaves SIGINT and SIGTERM to the launcher; the rest keeps a
    // small, quick VM that leaves no files behind.
    std::vector<std::string> texts = {
        "-Djava.class.path=" + classPath,
        "-Xrs",
        "-Xmx128m",
        "-XX:+UseSerialGC",
        "-XX:TieredStopAtLevel=1",
        "-XX:-UsePerfData",
        "-Djava.awt.headless=true",
        "-Dfile.encoding=UTF-8",
    };
    std::vector<JavaVMOption> options(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // The options only point into texts, so texts must stay alive and unchanged until the
        // create call returns.
        options[i].optionString = texts[i].data();
        options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // With JNI_FALSE, an option the VM does not know makes creation fail instead of being ignored.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // The calling thread becomes attached to the VM as its main thread.
    jint result = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (result != JNI_OK || !vm) {
        STAGE_LOG_WARN("pocko: the Java VM from '%s' did not start (error %d); running without the Java host",
                       library.c_str(), static_cast<int>(result));
        state.failed = true;
        return false;
    }
    state.vm = vm;
    state.classPath = classPath;
    STAGE_LOG_INFO("pocko: Java VM started from '%s'", library.c_str());
    return true;
}

// The static method, or null (with the lookup's exception cleared).
jmethodID findStatic(JNIEnv* env, jclass cls, const char* name, const char* signature)
{
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    // A failed lookup leaves a Java exception pending, and ordinary JNI calls must not be made
    // while one is. Clearing it lets callers treat the method as optional.
    if (!method || env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return method;
}

} // namespace

JavaHost::~JavaHost()
{
    stop();
}

std::string JavaHost::getDefaultClassPath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without the link the bare jar name is returned, which is then looked up from the working
    // directory.
    if (ec || exe.empty()) return POCKO_HOST_JAR_NAME;
    return (exe.parent_path() / POCKO_HOST_JAR_NAME).string();
}

std::string JavaHost::getJvmLibraryPath()
{
    const char* javaHome = std::getenv("JAVA_HOME");
    // JAVA_HOME=/opt/jdk gives /opt/jdk/lib/server/libjvm.so. An empty JAVA_HOME counts as unset,
    // and a wrong one shows up only when createVm() tries to load the file.
    if (javaHome && javaHome[0]) return (fs::path(javaHome) / "lib" / "server" / "libjvm.so").string();
    return POCKO_JVM_LIBRARY;
}

bool JavaHost::start(const JavaHostSettings& settings)
{
    // Ends this object's own session first, so the check below refuses only when another object
    // holds the session.
    stop();
    VmState& state = vmState();
    if (state.sessionActive) {
        STAGE_LOG_ERROR("pocko: a Java host session is already running; this one runs without the host");
        return false;
    }
    std::string classPath = settings.classPath.empty() ? getDefaultClassPath() : settings.classPath;
    if (!createVm(classPath)) return false;

    stage::JniHelper::setJavaVM(state.vm);
    JNIEnv* env = stage::JniHelper::getEnv();
    jclass found = env ? env->FindClass(HOST_CLASS) : nullptr;
    if (!found) {
        if (env) stage::JniHelper::clearPendingException(env, "pocko: host class");
        STAGE_LOG_WARN("pocko: the class path '%s' has no %s; running without the Java host", classPath.c_str(),
                       HOST_CLASS);
        // Takes the VM back from the helper; the VM itself stays in vmState() for another try.
        stage::JniHelper::setJavaVM(nullptr);
        return false;
    }
    // FindClass gives a local reference, which does not outlive the native call or thread it
    // belongs to. The global one stays valid for tick() and stop().
    _hostClass = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    // Done before the Java start is called, so that it can already use the callbacks. Missing ones
    // are logged and do not stop the session.
    registerCallbacks(env);
    // May be null; tick() then does nothing.
    _tick = findStatic(env, _hostClass, "tick", "(J)V");

    if (jmethodID begin = findStatic(env, _hostClass, "start",
                                     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V")) {
        jstring config = stage::JniHelper::newStringUTF(env, settings.configFile.c_str());
        jstring dataDir = stage::JniHelper::newStringUTF(env, settings.dataDir.c_str());
        jstring assets = stage::JniHelper::newStringUTF(env, settings.assetRoot.c_str());
        env->CallStaticVoidMethod(_hostClass, begin, config, dataDir, assets);
        // An exception thrown by the Java start is cleared here, and the session still counts as
        // running.
        stage::JniHelper::clearPendingException(env, "pocko: host start");
        stage::JniHelper::deleteLocalRef(env, config);
        stage::JniHelper::deleteLocalRef(env, dataDir);
        stage::JniHelper::deleteLocalRef(env, assets);
    } else {
        STAGE_LOG_WARN("pocko: the host class in '%s' has no desktop session; its settings are not read",
                       classPath.c_str());
    }
    // The earlier returns leave this false, so stop() has nothing to undo after a failed start.
    _running = true;
    state.sessionActive = true;
    STAGE_LOG_INFO("pocko: Java host started (class path '%s', settings '%s')", classPath.c_str(),
                   settings.configFile.c_str());
    return true;
}

bool JavaHost::registerCallbacks(JNIEnv* env)
{
    bool all = true;
    for (const JNINativeMethod& method : NATIVE_METHODS) {
        if (env->RegisterNatives(_hostClass, &method, 1) != JNI_OK || env->ExceptionCheck()) {
            env->ExceptionClear();
            STAGE_LOG("pocko: the host class declares no native %s%s", method.name, method.signature);
            all = false;
        }
    }
    return all;
}

void JavaHost::tick(uint64_t frame)
{
    if (!_running || !_tick) return;
    JNIEnv* env = stage::JniHelper::getEnv();
    if (!env) return;
    env->CallStaticVoidMethod(_hostClass, _tick, static_cast<jlong>(frame));
    stage::JniHelper::clearPendingException(env, "pocko: host tick");
}

void JavaHost::stop()
{
    // Makes repeated calls harmless: start(), the destructor and the owner may each call this.
    if (!_running) return;
    JNIEnv* env = stage::JniHelper::getEnv();
    if (env) {
        // The Java stop runs while its native methods are still registered; only then are they
        // removed and the class reference released.
        if (jmethodID end = findStatic(env, _hostClass, "stop", "()V")) {
            env->CallStaticVoidMethod(_hostClass, end);
            stage::JniHelper::clearPendingException(env, "pocko: host stop");
        }
        env->UnregisterNatives(_hostClass);
        env->DeleteGlobalRef(_hostClass);
    }
    _hostClass = nullptr;
    _tick = nullptr;
    _running = false;
    vmState().sessionActive = false;
    stage::JniHelper::setJavaVM(nullptr);
    STAGE_LOG_INFO("pocko: Java host stopped");
}

JNIEnv* JavaHost::getEnv() const
{
    return _running ? stage::JniHelper::getEnv() : nullptr;
}

void JavaHost::destroyVm()
{
    VmState& state = vmState();
    if (!state.vm) return;
    stage::JniHelper::setJavaVM(nullptr);
    // DestroyJavaVM waits for the other non-daemon Java threads to end, so one still running holds
    // the process here.
    state.vm->DestroyJavaVM();
    state.vm = nullptr;
    // From now on createVm() refuses, even for the same class path.
    state.destroyed = true;
}

} // namespace pocko
