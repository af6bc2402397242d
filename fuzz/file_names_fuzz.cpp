// Any text typed as a file name: the parser completes it or refuses it, never more than the
// name field holds, and what it accepts names something the file system can look up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "buffer/file_names.h"
#include "buffer/load_save.h"
#include "config/installation_block.h"
#include "core/editor.h"
#include "core/startup.h"
#include "platform/dos_fs.h"
#include "platform/scripted_platform.h"

namespace {

struct World {
    koz::KozData data = koz::default_koz_data();
    koz::platform::ScriptedPlatform platform;
    koz::Editor e{platform, data.block, data.terminal, data.thin_font};
    World() {
        data.block.not_installed = 0;
        if (!koz::start_up(e, " \r")) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World w;
    std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 80));
    text.push_back('\0');
    koz::Editor& e = w.e;
    e.file.file_name.fill(0);
    e.file.file_name[0] = 'C';
    e.file.file_name[1] = ':';
    if (koz::parse_file_name(e, text.c_str())) {
        const char* name = e.file.file_name.data();
        if (strnlen(name, e.file.file_name.size()) >= e.file.file_name.size()) std::abort();
        (void)koz::backup_name(name);
        (void)w.platform.files().to_host(name, true);
    }
    if (!koz::is_file_mode(static_cast<char>(e.file.file_mode))) std::abort();
    return 0;
}
