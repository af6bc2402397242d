// Placeholders for the commands of the later parts of the editor: each is its own function, so
// the tables already name the command a key reaches. Delete this file once they exist.
#include "core/commands.h"

namespace koz {

void cmd_center_or_flush(Editor&, uint8_t) {}
void cmd_case_toggle(Editor&, uint8_t) {}
void cmd_help_menus(Editor&, uint8_t) {}
void cmd_memory_info(Editor&, uint8_t) {}
void cmd_info_screen(Editor&, uint8_t) {}
void cmd_dos_command(Editor&, uint8_t) {}
void cmd_date_stamp(Editor&, uint8_t) {}
void cmd_time_stamp(Editor&, uint8_t) {}
void cmd_graphics_char(Editor&, uint8_t) {}

}  // namespace koz
