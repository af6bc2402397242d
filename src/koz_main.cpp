// KOZ on a Linux terminal: the host layer prepares the command line and the terminal, then the
// editor runs over the installation block stored in this program's own data.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/koz_data.h"
#include "core/editor.h"
#include "core/startup.h"
#include "platform/host_platform.h"

int main(int argc, char** argv) {
    koz::platform::HostPlatform host;
    std::vector<std::string> args(argv + 1, argv + argc);
    koz::platform::HostStart start = koz::platform::host_prepare(args, host.files());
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
    koz::run_editor(editor, start.tail + "\r");
    host.close();
    return 0;
}
