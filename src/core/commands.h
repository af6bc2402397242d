// Every command the tables reach. Commands are plain functions over the editor state;
// each receives the key that chose it.
#pragma once

#include <cstdint>

#include "core/editor.h"

namespace koz {

// Quitting and saving the file (start-up and shutdown).
void cmd_quit_file(Editor& e, uint8_t key);
void cmd_save_and_quit(Editor& e, uint8_t key);
void cmd_save_and_new(Editor& e, uint8_t key);
void cmd_abandon_and_new(Editor& e, uint8_t key);
void cmd_quit_both(Editor& e, uint8_t key);
void cmd_save_and_exit_both(Editor& e, uint8_t key);
void cmd_save_file(Editor& e, uint8_t key);
// The header and ruler switches (^OQ, ^OT).
void cmd_toggle_header(Editor& e, uint8_t key);
void cmd_toggle_ruler(Editor& e, uint8_t key);
// Typing a character (the main table's default for 0x20-0x7F).
void cmd_type_char(Editor& e, uint8_t key);

// The commands the key tables lead to, defined beside the work they do (movement, editing,
// blocks, settings, screen, macros, printing and files).
void cmd_cursor_up(Editor& e, uint8_t key);
void cmd_cursor_down(Editor& e, uint8_t key);
void cmd_cursor_right(Editor& e, uint8_t key);
void cmd_cursor_left(Editor& e, uint8_t key);
void cmd_window_top(Editor& e, uint8_t key);
void cmd_window_bottom(Editor& e, uint8_t key);
void cmd_page_back(Editor& e, uint8_t key);
void cmd_page_forward(Editor& e, uint8_t key);
void cmd_both_page_back(Editor& e, uint8_t key);
void cmd_both_page_forward(Editor& e, uint8_t key);
void cmd_word_left(Editor& e, uint8_t key);
void cmd_word_right(Editor& e, uint8_t key);
void cmd_file_top(Editor& e, uint8_t key);
void cmd_file_end(Editor& e, uint8_t key);
void cmd_scroll_line_forward(Editor& e, uint8_t key);
void cmd_scroll_line_back(Editor& e, uint8_t key);
void cmd_line_start(Editor& e, uint8_t key);
void cmd_line_end(Editor& e, uint8_t key);
void cmd_cursor_line_to_top(Editor& e, uint8_t key);
void cmd_go_to_page_or_line(Editor& e, uint8_t key);
void cmd_next_place_marker(Editor& e, uint8_t key);
void cmd_quarter_up(Editor& e, uint8_t key);
void cmd_quarter_down(Editor& e, uint8_t key);
void cmd_shift_view_right(Editor& e, uint8_t key);
void cmd_shift_view_left(Editor& e, uint8_t key);
void cmd_overview_line(Editor& e, uint8_t key);
void cmd_toggle_insert(Editor& e, uint8_t key);
void cmd_delete_left(Editor& e, uint8_t key);
void cmd_delete_at_cursor(Editor& e, uint8_t key);
void cmd_carriage_return(Editor& e, uint8_t key);
void cmd_insert_cr(Editor& e, uint8_t key);
void cmd_tab(Editor& e, uint8_t key);
void cmd_back_tab(Editor& e, uint8_t key);
void cmd_insert_control_code(Editor& e, uint8_t key);
void cmd_delete_word_right(Editor& e, uint8_t key);
void cmd_undelete_char(Editor& e, uint8_t key);
void cmd_undelete_line(Editor& e, uint8_t key);
void cmd_delete_line(Editor& e, uint8_t key);
void cmd_delete_line_start(Editor& e, uint8_t key);
void cmd_delete_line_end(Editor& e, uint8_t key);
void cmd_delete_to_char(Editor& e, uint8_t key);
void cmd_find(Editor& e, uint8_t key);
void cmd_find_replace(Editor& e, uint8_t key);
void cmd_repeat_find(Editor& e, uint8_t key);
void cmd_begin_block(Editor& e, uint8_t key);
void cmd_end_block(Editor& e, uint8_t key);
void cmd_unmark_block(Editor& e, uint8_t key);
void cmd_copy_block(Editor& e, uint8_t key);
void cmd_move_block(Editor& e, uint8_t key);
void cmd_delete_block(Editor& e, uint8_t key);
void cmd_block_start(Editor& e, uint8_t key);
void cmd_copy_other_block(Editor& e, uint8_t key);
void cmd_toggle_auto_indent(Editor& e, uint8_t key);
void cmd_toggle_hcr_display(Editor& e, uint8_t key);
void cmd_toggle_hyphenation(Editor& e, uint8_t key);
void cmd_set_tabs(Editor& e, uint8_t key);
void cmd_clear_tab(Editor& e, uint8_t key);
void cmd_left_margin(Editor& e, uint8_t key);
void cmd_right_margin(Editor& e, uint8_t key);
void cmd_margin_release(Editor& e, uint8_t key);
void cmd_page_length(Editor& e, uint8_t key);
void cmd_toggle_double_spacing(Editor& e, uint8_t key);
void cmd_toggle_variable_tabs(Editor& e, uint8_t key);
void cmd_reformat(Editor& e, uint8_t key);
void cmd_center_or_flush(Editor& e, uint8_t key);
void cmd_case_toggle(Editor& e, uint8_t key);
void cmd_help_menus(Editor& e, uint8_t key);
void cmd_memory_info(Editor& e, uint8_t key);
void cmd_info_screen(Editor& e, uint8_t key);
void cmd_split_window(Editor& e, uint8_t key);
void cmd_blank_screen(Editor& e, uint8_t key);
void cmd_wide_mode(Editor& e, uint8_t key);
void cmd_ega_mode(Editor& e, uint8_t key);
void cmd_split_window_files(Editor& e, uint8_t key);
void cmd_store_key(Editor& e, uint8_t key);
void cmd_macro_definition(Editor& e, uint8_t key);
void cmd_macro_pause(Editor& e, uint8_t key);
void cmd_macro_jump(Editor& e, uint8_t key);
void cmd_macro_test(Editor& e, uint8_t key);
void cmd_macro_negated_test(Editor& e, uint8_t key);
void cmd_macro_chain(Editor& e, uint8_t key);
void cmd_play_stored_key(Editor& e, uint8_t key);
void cmd_play_function_key(Editor& e, uint8_t key);
void cmd_print(Editor& e, uint8_t key);
void cmd_erase_file(Editor& e, uint8_t key);
void cmd_file_directory(Editor& e, uint8_t key);
void cmd_rename_file(Editor& e, uint8_t key);
void cmd_read_file_in(Editor& e, uint8_t key);
void cmd_write_block(Editor& e, uint8_t key);
void cmd_second_file(Editor& e, uint8_t key);
void cmd_match_files(Editor& e, uint8_t key);
void cmd_split_file(Editor& e, uint8_t key);
void cmd_dos_command(Editor& e, uint8_t key);
void cmd_date_stamp(Editor& e, uint8_t key);
void cmd_time_stamp(Editor& e, uint8_t key);
void cmd_graphics_char(Editor& e, uint8_t key);
// The paste key in the text: the pasted text (e.keys.paste) goes in before the cursor as one
// insertion, whatever the insert mode: control characters as characters, LF or CR LF as line
// ends, tabs as tabs, without word wrap or auto indent, then one redraw. If it does not fit,
// nothing goes in and the error is "Out of Memory".
void cmd_paste(Editor& e, uint8_t key);

}  // namespace koz
