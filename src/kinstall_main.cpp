// KINSTALL on a Linux terminal: configures a KOZ executable named by any host path by
// patching the installation block inside it.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "installer/host_console.h"
#include "installer/kinstall.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "Usage: kinstall KOZFILE\n"
            "Configures the KOZ editor KOZFILE (a path to the koz program) through menus:\n"
            "display, options, printer, macro keys, function keys, graphic characters.\n"
            "Nothing is written unless you choose SAVE CHANGES or RESTORE DEFAULTS.\n");
        return 0;
    }
    if (argc > 2) {
        std::fprintf(stderr, "kinstall: one file name expected (try kinstall --help)\n");
        return 1;
    }
    std::optional<std::string> path;
    if (argc == 2) path = argv[1];
    koz::installer::HostConsole console;
    koz::installer::run_kinstall(console, path);
    return 0;
}
