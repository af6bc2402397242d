// The screen keys. Splitting and the screen modes are the screen's own work; blanking waits for
// a key, which only the layers over the screen may do.
#include "core/commands.h"
#include "core/key_input.h"
#include "screen/screen.h"
#include "screen/split_screen.h"

namespace koz {

void cmd_split_window(Editor& e, uint8_t) { toggle_text_window(e); }
void cmd_split_window_files(Editor& e, uint8_t) { toggle_file_windows(e); }
void cmd_ega_mode(Editor& e, uint8_t) { toggle_ega_lines(e); }
void cmd_wide_mode(Editor& e, uint8_t) { toggle_132_columns(e); }

// ^OZ: blank until Esc or space.
void cmd_blank_screen(Editor& e, uint8_t) {
    save_screen(e);
    wait_esc_or_space(e);
    restore_screen(e);
}

}  // namespace koz
