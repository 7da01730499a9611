#pragma once
// The desktop edition of the phone's Java side: a real JVM embedded in the
// process, running the host class from the jar beside pocko, with the game's
// native callbacks registered on it. One host session runs at a time; the VM
// is made once per process (a JVM cannot be made again after it is gone).
#include <jni.h>

#include <cstdint>
#include <string>

namespace pocko {

struct JavaHostSettings {
    // The class path of the VM; "" for pocko-host.jar beside the executable.
    std::string classPath;
    // The host settings file (JSON); a missing file means the defaults.
    std::string configFile;
    // Where the host writes host-calls.jsonl.
    std::string dataDir;
    // The packaged asset tree, the source of copyFile.
    std::string assetRoot;
};

class JavaHost {
public:
    static constexpr const char* HOST_CLASS = "zq/quillfen/mossvale/AppWrapper";

    JavaHost() = default;
    ~JavaHost();
    JavaHost(const JavaHost&) = delete;
    JavaHost& operator=(const JavaHost&) = delete;

    // Opens libjvm and makes the VM on first use, registers the game's
    // callbacks and starts a host session. False, with one log line saying
    // why, when there is no usable VM or host class: the game then runs as
    // without a host (every host call is skipped).
    bool start(const JavaHostSettings& settings);
    // The host's frame: its queued answers due by `frame` are delivered now,
    // on this (the game) thread.
    void tick(uint64_t frame);
    // Ends the session: queued answers are dropped, the host's files closed,
    // and the game's host calls are skipped again. The VM stays for a later
    // session.
    void stop();
    bool isRunning() const { return _running; }

    // What the start-up hook is handed, as the phone's activity hands it:
    // the game thread's environment and the activity (here the host class).
    // Null when the host is not running.
    JNIEnv* getEnv() const;
    jobject getActivity() const { return _running ? _hostClass : nullptr; }

    // Shuts the VM down at the end of the process (after stop).
    static void destroyVm();
    // pocko-host.jar beside the running executable.
    static std::string getDefaultClassPath();
    // JAVA_HOME's libjvm when JAVA_HOME is set, else the one of the JDK the
    // game was built with.
    static std::string getJvmLibraryPath();

private:
    bool registerCallbacks(JNIEnv* env);

    bool _running = false;
    jclass _hostClass = nullptr;  // global reference
    jmethodID _tick = nullptr;
};

} // namespace pocko
