// Starts the Java host from the class path given on the command line and
// prints what a few bridge calls return, one "name=value" a line. Runs in a
// process of its own because a process gets only one VM, with one class path.
#include <cstdio>
#include <string>

#include "desktop/JavaHost.h"
#include "platform/JniBridge.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CLASS_PATH\n", argc > 0 ? argv[0] : "host_probe");
        return 2;
    }
    pocko::JavaHost host;
    pocko::JavaHostSettings settings;
    settings.classPath = argv[1];
    std::printf("started=%d\n", host.start(settings) ? 1 : 0);
    std::printf("isNetworkAvailable=%d\n", jni_callIsNetworkAvailable() ? 1 : 0);
    std::printf("isLoggedInFacebook=%d\n", jni_callIsLoggedInFacebook() ? 1 : 0);
    // A host method that throws gives "", and the calls after it still work.
    std::printf("getFacebookToken=%s\n", jni_callGetFacebookToken().c_str());
    std::printf("getFacebookAppId=%s\n", jni_callGetFacebookAppId().c_str());
    std::printf("copyFile=%d\n", copyFile("database/gamedb", "gamedb") ? 1 : 0);
    jni_callPurchaseItem("mox_gem_1");
    host.tick(1);
    host.stop();
    pocko::JavaHost::destroyVm();
    return 0;
}
