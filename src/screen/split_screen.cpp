// Split windows, switching between the two files, and the screen-mode keys.
//
// While the screen is split each window has window_lines rows (half the screen, rounded down)
// and its own header and ruler; output goes to the lower one while lower_window_active is set.
// An odd screen leaves its bottom row empty below both windows.
#include "screen/split_screen.h"

#include <utility>

#include "screen/screen.h"
#include "screen/screen_geometry.h"

namespace koz {

using namespace screen_detail;

namespace {

constexpr uint8_t on = 0xFF;
constexpr int short_rows = 25, tall_rows = 50;
constexpr int narrow_columns = 80, wide_columns = 132;
constexpr uint16_t small_font_cursor = 0x0007;  // lines 0 to 7 of an 8-line cell

void erase_odd_row(Editor& e) {
    if (e.screen.screen_rows % 2 != 0) erase_bottom_row(e);
}

// ^OW's lower window: the text from the cursor line down, as it is now. Its header row is a
// rule with the file field over it.
void draw_frozen_picture(Editor& e) {
    ScreenState& s = e.screen;
    FileState& f = e.file;
    const uint8_t row = f.cursor_row;
    f.cursor_row = 1;
    s.lower_window_active = on;
    fit_window(e);
    redraw_window(e);
    if (header_shown(e)) {
        position(e, 0, 0);
        draw_rule_line(e);
        draw_file_field(e);
    }
    s.lower_window_active = 0;
    f.cursor_row = row;
}

// The other file into its window, and back.
void draw_other_window(Editor& e) {
    ScreenState& s = e.screen;
    exchange_file_states(e);
    s.lower_window_active ^= on;
    redraw_all(e);
    s.lower_window_active ^= on;
    exchange_file_states(e);
}

// Asks the terminal for a new shape. The first request remembers the shape to give back at exit.
void ask_for_shape(Editor& e, int rows, int columns) {
    ScreenState& s = e.screen;
    if (!s.size_requested) {
        s.size_requested = on;
        s.rows_before_request = s.screen_rows;
        s.columns_before_request = e.block.screen_columns;
    }
    e.platform.request_window_size(rows, columns);
}

// What Alt-E and Alt-A do before asking: refused without the adapter for it, else one window.
bool begin_shape_change(Editor& e) {
    if (!e.screen.ega_present) {
        e.set_error(err_invalid_key);
        return false;
    }
    join_windows(e);
    return true;
}

// What Alt-E and Alt-A do after asking: the size in force now (a terminal that changes its
// size reports it as a resize, handled when it comes), and everything drawn again.
void after_shape_request(Editor& e) {
    if (e.ibm()) e.screen.screen_rows = static_cast<uint8_t>(e.platform.video().rows_minus_one() + 1);
    compute_window_geometry(e);
    request_redraw(e, level_window);
    draw_header(e);
}

}  // namespace

void join_windows(Editor& e) {
    ScreenState& s = e.screen;
    if (!s.window_split && !s.files_split) return;
    s.window_split = 0;
    s.files_split = 0;
    s.lower_window_active = 0;
    compute_window_geometry(e);
    draw_header(e);
    request_redraw(e, level_window);
}

void toggle_text_window(Editor& e) {
    ScreenState& s = e.screen;
    if (s.files_split) join_windows(e);
    s.window_split ^= on;
    compute_window_geometry(e);
    if (s.window_split) {
        erase_odd_row(e);
        e.file.cursor_row = 1;
        draw_frozen_picture(e);
    }
    request_redraw(e, level_window);
}

void toggle_file_windows(Editor& e) {
    ScreenState& s = e.screen;
    if (!e.two_files) {
        e.set_error(err_general);
        return;
    }
    if (s.window_split) join_windows(e);
    s.files_split ^= on;
    compute_window_geometry(e);
    if (s.files_split) {
        erase_odd_row(e);
        draw_other_window(e);
    } else {
        s.lower_window_active = 0;
        draw_header(e);
    }
    request_redraw(e, level_window);
}

void redraw_screen(Editor& e) {
    ScreenState& s = e.screen;
    if (s.files_split)
        draw_other_window(e);
    else if (s.window_split)
        // The old picture cannot be laid out again at a new size: it is taken afresh.
        draw_frozen_picture(e);
    redraw_all(e);
}

void redraw_lower_if_covered(Editor& e, int rows) {
    ScreenState& s = e.screen;
    if (!(s.files_split || s.window_split)) return;
    // The screen row just below the last one the information screen filled.
    const int end = (s.lower_window_active ? s.window_lines : 0) + first_text_row(e) + rows;
    // Nothing else draws the empty row an odd screen keeps below both windows.
    if (end > 2 * s.window_lines) erase_odd_row(e);
    if (s.lower_window_active || end <= s.window_lines) return;
    if (s.files_split)
        draw_other_window(e);
    else
        draw_frozen_picture(e);
}

void toggle_ega_lines(Editor& e) {
    if (!begin_shape_change(e)) return;
    ScreenState& s = e.screen;
    platform::VideoMemory& v = e.platform.video();
    int rows = short_rows;
    if (s.screen_rows == short_rows) {
        if (e.ibm()) {
            s.saved_cursor_shape = v.cursor_shape();
            v.set_cursor_shape(small_font_cursor);
        }
        s.tall_lines = on;
        rows = tall_rows;
    } else {
        // Only a shape saved on the way into the tall mode is put back.
        if (e.ibm() && s.tall_lines) v.set_cursor_shape(s.saved_cursor_shape);
        s.tall_lines = 0;
    }
    ask_for_shape(e, rows, e.block.screen_columns);
    after_shape_request(e);
}

void toggle_132_columns(Editor& e) {
    if (!begin_shape_change(e)) return;
    ScreenState& s = e.screen;
    s.ati_132 ^= on;
    ask_for_shape(e, s.screen_rows, e.block.screen_columns != wide_columns ? wide_columns : narrow_columns);
    after_shape_request(e);
}

void undo_screen_modes(Editor& e) {
    ScreenState& s = e.screen;
    if (e.ibm() && s.tall_lines) e.platform.video().set_cursor_shape(s.saved_cursor_shape);
    s.tall_lines = 0;
    s.ati_132 = 0;
    if (!s.size_requested) return;
    s.size_requested = 0;
    e.platform.request_window_size(s.rows_before_request, s.columns_before_request);
}

void exchange_file_states(Editor& e) { std::swap(e.file, e.other_file); }

void switch_files(Editor& e) {
    if (!e.screen.files_split) {
        exchange_file_states(e);
        draw_header(e);
        request_redraw(e, level_window);
        return;
    }
    // The window being left is not drawn again while the other is current: whatever it still
    // owes (put off while keys were waiting) is drawn now.
    DisplayState& d = e.display;
    if (d.pending_window_redraw || d.pending_line_redraw || !d.idle_done) {
        d.pending_window_redraw = 0;
        redraw_all(e);
    }
    draw_owed_numbers(e);
    // Nor would the prefix echo ("Alt F") in its header be blanked.
    clear_prefix_field(e);
    exchange_file_states(e);
    e.screen.lower_window_active ^= 0xFF;
}

}  // namespace koz
