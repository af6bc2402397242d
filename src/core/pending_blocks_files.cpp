// Placeholders for blocks and the file commands, which are not built yet: each is its own function, so the
// tables already name the command a key reaches. Delete this file once they exist.
#include "core/commands.h"

namespace koz {

void cmd_begin_block(Editor&, uint8_t) {}
void cmd_end_block(Editor&, uint8_t) {}
void cmd_unmark_block(Editor&, uint8_t) {}
void cmd_copy_block(Editor&, uint8_t) {}
void cmd_move_block(Editor&, uint8_t) {}
void cmd_delete_block(Editor&, uint8_t) {}
void cmd_block_start(Editor&, uint8_t) {}
void cmd_erase_file(Editor&, uint8_t) {}
void cmd_file_directory(Editor&, uint8_t) {}
void cmd_rename_file(Editor&, uint8_t) {}
void cmd_read_file_in(Editor&, uint8_t) {}
void cmd_write_block(Editor&, uint8_t) {}

void cmd_save_file(Editor& e, uint8_t) {
    // Saving arrives with the file commands. Until then it must fail loudly: a save that
    // reported success would let ^KX close the file and lose the text.
    e.set_error(err_io);
}

}  // namespace koz
