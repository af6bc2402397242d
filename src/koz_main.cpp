// KOZ on a Linux terminal: the host layer prepares the command line and the terminal, then the
// editor runs over the installation block stored in this program's own data.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "config/koz_data.h"
#include "core/editor.h"
#include "core/emergency_save.h"
#include "core/startup.h"
#include "platform/host_platform.h"

int main(int argc, char** argv) {
    koz::platform::HostPlatform host;
    std::vector<std::string> args(argv + 1, argv + argc);
    koz::platform::HostStart start;
    try {
        start = koz::platform::host_prepare(args, host.files());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "koz: %s\n", ex.what());
        return 1;
    }
    if (start.done) return start.status;
    // A terminal that cannot show the editor is refused before anything is sent to it.
    const koz::platform::TerminalProfile profile =
        koz::platform::read_terminal_profile(std::getenv("TERM"), std::getenv("COLORTERM"));
    if (profile.refusal) {
        std::fprintf(stderr, "koz: %s\n", profile.refusal->c_str());
        return 1;
    }
    host.use_profile(profile);
    if (!host.open()) {
        std::fprintf(stderr, "koz: standard input and output must be a terminal\n");
        return 1;
    }
    koz::Editor editor(host, koz::koz_data.block, koz::koz_data.terminal, koz::koz_data.thin_font);
    host.emergency_save = [&editor] { return koz::emergency_save(editor); };
    std::string failure;
    try {
        koz::run_editor(editor, start.tail + "\r");
    } catch (const std::exception& ex) {
        failure = ex.what();
    } catch (...) {
        failure = "unexpected failure";
    }
    std::vector<std::string> saved;
    // Nothing may be lost on the way out of a failure: the texts go to their recovery files.
    if (!failure.empty() && host.emergency_save) {
        try {
            saved = host.emergency_save();
        } catch (...) {
        }
    }
    host.close();
    if (failure.empty()) return 0;
    std::fprintf(stderr, "koz: %s\n", failure.c_str());
    for (const std::string& line : saved) std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
}
