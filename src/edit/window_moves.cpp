// Moving the window over the text: one-line and quarter-window scrolls, the 32-column shifts
// and making the cursor line the top line.
#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "edit/movement.h"
#include "screen/screen.h"
#include "screen/screen_geometry.h"

namespace koz {

namespace {

constexpr int shift_columns = 32;

using screen_detail::window_rows;

// The text moves up one row under the cursor: the cursor row goes up, or on the top row the
// cursor goes down a line. False when nothing moved.
bool scroll_forward_step(Editor& e) {
    FileState& f = e.file;
    if (f.cursor_row > 1) {
        --f.cursor_row;
        return true;
    }
    if (!line_down(e)) return false;
    f.cursor_row = 1;
    return true;
}

// The text moves down one row: the cursor row goes down, or on the bottom row the cursor goes
// up a line.
void scroll_back_step(Editor& e) {
    FileState& f = e.file;
    if (f.cursor_row < window_rows(e)) {
        ++f.cursor_row;
        return;
    }
    line_up(e);
    f.cursor_row = static_cast<uint8_t>(window_rows(e));
}

// True when a line lies above the one on the window's top row.
bool line_above_window(const Editor& e) {
    LineStart ls = line_start_back(e.file, uint32_t{e.file.cursor_row} + 1);
    return ls.kind == LineStartKind::found ||
           (ls.kind == LineStartKind::text_start && ls.lines_missing == 0);
}

// Direct video redraws the window; a terminal scrolls its rows and draws only what came in,
// unless the screen is split, the terminal cannot, or keys are waiting (then it all waits).
void show_scroll(Editor& e, bool forward) {
    const ScreenState& s = e.screen;
    if (e.ibm() || s.window_split || s.files_split || s.output_suppressed || window_rows(e) < 2 ||
        keys_waiting(e)) {
        request_redraw(e, level_window);
        return;
    }
    position(e, first_text_row(e), 0);
    if (!send_terminal_entry(e, forward ? terminal_entry::delete_line : terminal_entry::insert_line)) {
        request_redraw(e, level_window);
        return;
    }
    if (forward) {
        request_redraw(e, level_to_bottom);  // the new bottom row, from the cursor row on
    } else {
        clear_pushed_last_cell(e);
        redraw_top_row(e);
    }
}

void quarter_scroll(Editor& e, bool forward) {
    const int n = window_rows(e) / 4 + 1;
    for (int i = 0; i < n; ++i) {
        if (forward)
            scroll_forward_step(e);
        else
            scroll_back_step(e);
    }
    request_redraw(e, level_window);
}

}  // namespace

void cmd_scroll_line_forward(Editor& e, uint8_t) {
    // A put-off cursor line belongs to the rows as they are now.
    complete_pending_line(e);
    if (scroll_forward_step(e)) show_scroll(e, true);
}

void cmd_scroll_line_back(Editor& e, uint8_t) {
    // With line 1 on the top row there is nothing above to bring in.
    if (!line_above_window(e)) return;
    complete_pending_line(e);
    scroll_back_step(e);
    show_scroll(e, false);
}

void cmd_quarter_down(Editor& e, uint8_t) { quarter_scroll(e, true); }
void cmd_quarter_up(Editor& e, uint8_t) { quarter_scroll(e, false); }

void cmd_shift_view_right(Editor& e, uint8_t) {
    FileState& f = e.file;
    if (f.cursor_screen_col < shift_columns + 1) return;
    f.cursor_screen_col = static_cast<uint8_t>(f.cursor_screen_col - shift_columns);
    f.hscroll = static_cast<uint16_t>(f.hscroll + shift_columns);
    request_redraw(e, level_window);
}

void cmd_shift_view_left(Editor& e, uint8_t) {
    FileState& f = e.file;
    if (f.cursor_screen_col + shift_columns >= e.block.screen_columns) return;
    f.cursor_screen_col = static_cast<uint8_t>(f.cursor_screen_col + shift_columns);
    if (f.hscroll >= shift_columns) {
        f.hscroll = static_cast<uint16_t>(f.hscroll - shift_columns);
        request_redraw(e, level_window);
    }
}

void cmd_cursor_line_to_top(Editor& e, uint8_t) {
    e.file.cursor_row = 1;
    request_redraw(e, level_window);
}

}  // namespace koz
