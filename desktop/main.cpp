// The pocko executable: checks the whole command line before anything
// starts, then hands over to the launcher.
#include <cstdio>
#include <string>

#include "desktop/Launcher.h"
#include "desktop/Options.h"

int main(int argc, char** argv)
{
    pocko::Options options;
    std::string error;
    const std::string program = argc > 0 && argv[0] ? argv[0] : "pocko";
    if (!pocko::Options::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "pocko: %s\nTry '%s --help'.\n", error.c_str(), program.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(pocko::Options::getUsage(program).c_str(), stdout);
        return 0;
    }
    pocko::Launcher launcher(options);
    if (!launcher.prepare(error)) {
        std::fprintf(stderr, "pocko: %s\n", error.c_str());
        return 2;
    }
    return launcher.run();
}
