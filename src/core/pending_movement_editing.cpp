// Placeholders for the cursor movement and editing commands, which are not built yet: each is its own function, so the
// tables already name the command a key reaches. Delete this file once they exist.
#include "core/commands.h"

#include "buffer/text_buffer.h"
#include "screen/screen.h"

namespace koz {

void cmd_cursor_up(Editor&, uint8_t) {}
void cmd_cursor_down(Editor&, uint8_t) {}
void cmd_cursor_right(Editor&, uint8_t) {}
void cmd_cursor_left(Editor&, uint8_t) {}
void cmd_window_top(Editor&, uint8_t) {}
void cmd_window_bottom(Editor&, uint8_t) {}
void cmd_page_back(Editor&, uint8_t) {}
void cmd_page_forward(Editor&, uint8_t) {}
void cmd_both_page_back(Editor&, uint8_t) {}
void cmd_both_page_forward(Editor&, uint8_t) {}
void cmd_word_left(Editor&, uint8_t) {}
void cmd_word_right(Editor&, uint8_t) {}
void cmd_file_top(Editor&, uint8_t) {}
void cmd_file_end(Editor&, uint8_t) {}
void cmd_scroll_line_forward(Editor&, uint8_t) {}
void cmd_scroll_line_back(Editor&, uint8_t) {}
void cmd_line_start(Editor&, uint8_t) {}
void cmd_line_end(Editor&, uint8_t) {}
void cmd_cursor_line_to_top(Editor&, uint8_t) {}
void cmd_go_to_page_or_line(Editor&, uint8_t) {}
void cmd_next_place_marker(Editor&, uint8_t) {}
void cmd_quarter_up(Editor&, uint8_t) {}
void cmd_quarter_down(Editor&, uint8_t) {}
void cmd_shift_view_right(Editor&, uint8_t) {}
void cmd_shift_view_left(Editor&, uint8_t) {}
void cmd_overview_line(Editor&, uint8_t) {}
void cmd_toggle_insert(Editor&, uint8_t) {}
void cmd_delete_left(Editor&, uint8_t) {}
void cmd_delete_at_cursor(Editor&, uint8_t) {}
void cmd_carriage_return(Editor&, uint8_t) {}
void cmd_insert_cr(Editor&, uint8_t) {}
void cmd_tab(Editor&, uint8_t) {}
void cmd_back_tab(Editor&, uint8_t) {}
void cmd_insert_control_code(Editor&, uint8_t) {}
void cmd_delete_word_right(Editor&, uint8_t) {}
void cmd_undelete_char(Editor&, uint8_t) {}
void cmd_undelete_line(Editor&, uint8_t) {}
void cmd_delete_line(Editor&, uint8_t) {}
void cmd_delete_line_start(Editor&, uint8_t) {}
void cmd_delete_line_end(Editor&, uint8_t) {}
void cmd_delete_to_char(Editor&, uint8_t) {}

void cmd_type_char(Editor& e, uint8_t key) {
    // The full typing command (overwrite, margins, wrap) arrives with the editing commands;
    // this keeps the text changing meanwhile.
    if (!insert_char(e.file, key)) {
        e.set_error(err_out_of_memory);
        return;
    }
    request_redraw(e, 2);
}

}  // namespace koz
