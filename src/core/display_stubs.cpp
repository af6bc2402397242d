// Placeholders until the screen code lands; they keep the editor runnable headless.
#include "screen/screen.h"

namespace koz {

// 0
void video_init(Editor&) {}
void compute_window_geometry(Editor&) {}
void position(Editor&, int, int) {}
void put_char(Editor&, uint8_t) {}
void use_normal(Editor&) {}
void use_header(Editor&) {}
void use_highlight(Editor&) {}
void print_markup(Editor&, const uint8_t*) {}
void print_markup_line(Editor&, const uint8_t*) {}
void clear_screen(Editor&) {}
void ring_bell(Editor&) {}
void hide_cursor(Editor&) {}
void show_prompt(Editor&, const uint8_t*) {}
// Reports false for every entry it is given.
bool send_terminal_entry(Editor&, int) { return false; }
void save_dos_screen(Editor&) {}
void restore_dos_screen(Editor&) {}
// A request of level 0 clears the pending level, and any other request can only raise it. A weaker
// request never lowers a stronger one that is still pending: with 2 pending, a request for 1
// leaves 2 and a request for 3 makes it 3.
void request_redraw(Editor& e, uint8_t level) {
    e.display.redraw_level = level == 0 ? 0 : (level > e.display.redraw_level ? level : e.display.redraw_level);
}
void fit_window(Editor&) {}
void update_display(Editor&) {}
void show_cursor(Editor&) {}
// Draws nothing and only sets idle_done, to 0xFF.
void idle_redraw(Editor& e) { e.display.idle_done = 0xFF; }
void redraw_all(Editor&) {}
void redraw_top_row(Editor&) {}
void draw_header(Editor&) {}
void echo_prefix(Editor&, const char*) {}
void echo_prefix_key(Editor&, uint8_t) {}
void clear_prefix_field(Editor&) {}
void ruler_mark_cursor(Editor&) {}
void ruler_unmark_cursor(Editor&) {}
void adopt_screen_size(Editor&) {}

}  // namespace koz
