// What the rest of the editor calls on the screen: the driver's operations, the text window's
// redraw requests and the header line.
#pragma once

#include <cstdint>

#include "core/editor.h"

namespace koz {

// ---- Screen driver (both output paths, chosen at every call from ibm_compatible)
void video_init(Editor& e);
void compute_window_geometry(Editor& e);
void position(Editor& e, int row, int column);
void put_char(Editor& e, uint8_t ch);
void use_normal(Editor& e);
void use_header(Editor& e);
void use_highlight(Editor& e);
void print_markup(Editor& e, const uint8_t* s);
void print_markup_line(Editor& e, const uint8_t* s);
void clear_screen(Editor& e);
void ring_bell(Editor& e);
void hide_cursor(Editor& e);
void show_prompt(Editor& e, const uint8_t* markup);
bool send_terminal_entry(Editor& e, int k);  // k 1..8; false when the entry is empty
void save_dos_screen(Editor& e);
void restore_dos_screen(Editor& e);

// ---- Text window
void request_redraw(Editor& e, uint8_t level);
void fit_window(Editor& e);
void update_display(Editor& e);
void show_cursor(Editor& e);
void idle_redraw(Editor& e);     // the redraw done once while the main loop waits for a key
void redraw_all(Editor& e);
void redraw_top_row(Editor& e);

// ---- Header line and ruler
void draw_header(Editor& e);
void echo_prefix(Editor& e, const char* text);  // "Esc", "Alt" or " ^K " into the indicator field
void echo_prefix_key(Editor& e, uint8_t key);   // the second key of a prefix
void clear_prefix_field(Editor& e);
void ruler_mark_cursor(Editor& e);
void ruler_unmark_cursor(Editor& e);
// Called when the host terminal changed size: adopt the new size and redraw everything.
void adopt_screen_size(Editor& e);

}  // namespace koz
