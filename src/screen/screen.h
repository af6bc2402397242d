// What the rest of the editor calls on the screen: the driver's operations, the text window's
// redraw requests and the header line.
//
// Rows passed to `position` and friends are window rows: 0 the header, 1 the ruler when it is
// shown, then the text rows. Columns are 0-based cells.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/editor.h"

namespace koz {

// Markup string bytes (see print_markup).
namespace markup {
inline constexpr uint8_t end = 0x00;
inline constexpr uint8_t spaces = 0x80;      // followed by a count
inline constexpr uint8_t mark = 0xFF;        // followed by on or off
inline constexpr uint8_t mark_on = 0x01;
inline constexpr uint8_t mark_off = 0x02;
inline constexpr uint8_t line_end = 0x0D;    // clear the rest of the row, go on at the next
}  // namespace markup

// Terminal control table entries, numbered as stored.
namespace terminal_entry {
inline constexpr int clear_screen = 1, clear_at_exit = 2, erase_to_eol = 3, insert_line = 4,
                     delete_line = 5, reverse_video = 6, normal_video = 7, cursor_position = 8;
}

// ---- Screen driver (both output paths, chosen at every call from ibm_compatible)
void video_init(Editor& e);
void compute_window_geometry(Editor& e);
int first_text_row(const Editor& e);  // window row of text row 1
void position(Editor& e, int row, int column);
void put_char(Editor& e, uint8_t ch);
// As put_char, but on the terminal the last cell of the screen is never written (it would scroll).
void put_char_except_last_cell(Editor& e, uint8_t ch);
void put_text(Editor& e, std::string_view s);
void put_spaces(Editor& e, int n);
// Direct video: one cell in the given attribute at the output position (the text renderer's
// write); the terminal path ignores the attribute.
void put_cell(Editor& e, uint8_t ch, uint8_t attr);
void use_normal(Editor& e);
void use_header(Editor& e);
void use_highlight(Editor& e);
void print_markup(Editor& e, const uint8_t* s);
void print_markup_line(Editor& e, const uint8_t* s);
// n is one more than the cells to fill.
void fill_spaces(Editor& e, int n);
void erase_to_eol(Editor& e, int n);
void clear_screen(Editor& e);
void ring_bell(Editor& e);
void hide_cursor(Editor& e);
void place_text_cursor(Editor& e);
void set_hw_cursor_to_output(Editor& e);
void set_hw_cursor_to_text(Editor& e);
void show_prompt(Editor& e, const uint8_t* markup);
void show_top_text(Editor& e, const uint8_t* markup);
void print_header_text(Editor& e, const uint8_t* markup);
void draw_rule_line(Editor& e);
void draw_rule_if_mono(Editor& e);
bool send_terminal_entry(Editor& e, int k);  // k 1..8; false when the entry is empty
void save_dos_screen(Editor& e);
void restore_dos_screen(Editor& e);
void save_screen(Editor& e);
void restore_screen(Editor& e);
void erase_bottom_row(Editor& e);
// Ctrl-2: invert ibm_compatible, clear and redraw everything on the other path.
void switch_output_path(Editor& e);

// Redraw requests for request_redraw, smallest first; level_none takes back what was asked.
inline constexpr uint8_t level_none = 0;
inline constexpr uint8_t level_rest_of_line = 1;
inline constexpr uint8_t level_cursor_line = 2;
inline constexpr uint8_t level_to_bottom = 3;
inline constexpr uint8_t level_window = 0xFF;

// ---- Text window
void request_redraw(Editor& e, uint8_t level);
void fit_window(Editor& e);
void update_display(Editor& e);
void show_cursor(Editor& e);
void idle_redraw(Editor& e);     // the redraw done once while the main loop waits for a key
void draw_owed_numbers(Editor& e);  // the header's numbers, when the last display step put them off
void redraw_window(Editor& e);
void redraw_all(Editor& e);
void redraw_top_row(Editor& e);
void draw_cursor_line(Editor& e);
void complete_pending_line(Editor& e);
void scroll_window_up(Editor& e);
void scroll_window_down(Editor& e);
// Terminal: after an insert-line the row pushed to the bottom has a character in the screen's
// last cell, which no row drawing writes or clears; this blanks it.
void clear_pushed_last_cell(Editor& e);
// The cursor line now with the new shift, the other rows when idle.
void shifted_line_redraw(Editor& e);
void shift_check(Editor& e);

// ---- Header line and ruler
void draw_header(Editor& e);
void draw_file_field(Editor& e);
void draw_position_numbers(Editor& e);
void draw_insert_field(Editor& e);
void draw_variable_tabs_field(Editor& e);
void draw_hyphenation_field(Editor& e);
void draw_auto_indent_field(Editor& e);
void draw_double_spacing_field(Editor& e);
void draw_margin_release_field(Editor& e);
void echo_prefix(Editor& e, const char* text);  // "Esc", "Alt" or " ^K " into the indicator field
void echo_prefix_key(Editor& e, uint8_t key);   // the second key of a prefix
void clear_prefix_field(Editor& e);
void show_wait(Editor& e);
void clear_wait(Editor& e);
void show_ready(Editor& e);          // "Rdy": printing paused before a page
void show_change_query(Editor& e);   // "Chg (Y/N,*)?"
void clear_change_query(Editor& e);
void draw_ruler(Editor& e);
void ruler_mark_cursor(Editor& e);
void ruler_unmark_cursor(Editor& e);
void toggle_header(Editor& e);  // ^OQ
void toggle_ruler(Editor& e);   // ^OT
// Called when the host terminal changed size: adopt the new size and redraw everything.
void adopt_screen_size(Editor& e);

}  // namespace koz
