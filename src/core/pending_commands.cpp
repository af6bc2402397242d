// Placeholders for the commands of the later parts of the editor: each is its own function, so
// the tables already name the command a key reaches. Delete this file once they exist.
#include "core/commands.h"

namespace koz {

void cmd_copy_other_block(Editor&, uint8_t) {}
void cmd_split_window(Editor&, uint8_t) {}
void cmd_blank_screen(Editor&, uint8_t) {}
void cmd_wide_mode(Editor&, uint8_t) {}
void cmd_ega_mode(Editor&, uint8_t) {}
void cmd_split_window_files(Editor&, uint8_t) {}
void cmd_store_key(Editor&, uint8_t) {}
void cmd_macro_definition(Editor&, uint8_t) {}
void cmd_macro_pause(Editor&, uint8_t) {}
void cmd_macro_jump(Editor&, uint8_t) {}
void cmd_macro_test(Editor&, uint8_t) {}
void cmd_macro_negated_test(Editor&, uint8_t) {}
void cmd_macro_chain(Editor&, uint8_t) {}
void cmd_play_stored_key(Editor&, uint8_t) {}
void cmd_play_function_key(Editor&, uint8_t) {}
void cmd_print(Editor&, uint8_t) {}
void cmd_second_file(Editor&, uint8_t) {}
void cmd_match_files(Editor&, uint8_t) {}
void cmd_split_file(Editor&, uint8_t) {}

}  // namespace koz
