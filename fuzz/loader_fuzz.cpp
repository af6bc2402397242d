// Any bytes as a file read in W, A or N mode (the first byte picks the mode): the read keeps the
// buffer's layout, and what it read saves and reads back without harm.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "buffer/load_save.h"
#include "buffer/text_buffer.h"
#include "config/installation_block.h"
#include "core/editor.h"
#include "core/startup.h"
#include "platform/scripted_platform.h"

namespace {

// Built once and reused for every input. Startup must succeed, or there is nothing to test. table
// keeps the graphics table as startup left it.
struct World {
    koz::KozData data = koz::default_koz_data();
    koz::platform::ScriptedPlatform platform;
    koz::Editor e{platform, data.block, data.terminal, data.thin_font};
    std::array<uint8_t, 32> table{};
    World() {
        data.block.not_installed = 0;
        if (!koz::start_up(e, " \r")) std::abort();
        table = data.block.graphics_table;
    }
};

// The buffer holds text_paras paragraphs of 16 bytes each, so 4096 paragraphs make 65536 bytes.
// The text bounds and the gap must nest in order inside it, and a CR byte must sit just before the
// text and just after it.
void check_layout(const koz::FileState& f) {
    const uint32_t size = uint32_t{f.text_paras} * 16;
    if (!(f.text_start - 1 <= f.before_end && f.before_end < f.after_start && f.after_start <= f.text_end + 1 &&
          f.text_end + 1 < size))
        std::abort();
    if (f.text[f.text_start - 1] != 0x0D || f.text[f.text_end + 1] != 0x0D) std::abort();
}

// The field is zeroed first so the copied name stays NUL-terminated.
void set_name(koz::Editor& e, const char* name) {
    e.file.file_name.fill(0);
    std::copy_n(name, std::strlen(name), e.file.file_name.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World w;
    if (size == 0) return 0;
    koz::Editor& e = w.e;
    koz::FileState& f = e.file;
    // Restoring the table stops entries claimed by earlier inputs from changing how this input
    // reads.
    w.data.block.graphics_table = w.table;
    // The first byte, taken modulo 3, picks the mode: 0x41 (65) gives 65 % 3 = 2, which is 'N'.
    f.file_mode = static_cast<uint8_t>("WAN"[data[0] % 3]);
    const uint8_t mode = f.file_mode;
    koz::buffer_reset(f);
    // The chosen mode is set again after buffer_reset, whatever the reset left in file_mode.
    f.file_mode = mode;
    std::ofstream(w.platform.root() / "in.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    set_name(e, "C:\\IN.TXT");
    // The layout has to hold whether the read returns or throws.
    try {
        koz::read_file_at_cursor(e);
    } catch (...) {
    }
    check_layout(f);
    // Save what was read and read it back.
    koz::move_back_to(f, f.text_start);
    const uint32_t count = f.text_end + 1 - f.after_start;
    set_name(e, "C:\\OUT.TXT");
    // With backup_pending off, the save does not try to make a backup of OUT.TXT.
    e.backup_pending = false;
    // The file is read back only when there was text to write and the write succeeded, and the
    // reloaded buffer must keep the same layout.
    if (count > 0 && koz::write_range(e, f.after_start, count, false)) {
        koz::buffer_reset(f);
        f.file_mode = mode;
        koz::read_file_at_cursor(e);
        check_layout(f);
    }
    return 0;
}
