#include "edit/movement.h"

#include <algorithm>

#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "screen/screen.h"
#include "screen/screen_geometry.h"

namespace koz {

namespace {

constexpr uint8_t cr = text_code::cr;
constexpr uint8_t tab = text_code::tab;

using screen_detail::columns;
using screen_detail::window_rows;

bool at_text_end(const FileState& f) { return f.after_start > f.text_end; }
bool at_line_start(const FileState& f) { return f.text[f.before_end] == cr; }

// Moves back to pos (within the text before the cursor) and takes the lines passed off
// line_number; a form feed passed makes it a recount.
void move_back_counting(Editor& e, TextPos pos) {
    FileState& f = e.file;
    TextPos old_after = f.after_start;
    move_back_to(f, pos);
    count_lines_back(f, old_after, e.cur_page_length);
}

// Moves forward past pos (within the text after the cursor), counting the lines passed.
void move_forward_counting(Editor& e, TextPos pos) {
    FileState& f = e.file;
    TextPos old = f.before_end + 1;
    move_forward_past(f, pos);
    count_lines_from(f, old, e.cur_page_length);
}

// Start of the line `lines` above the cursor's line, when the text has it.
std::optional<TextPos> line_start_above(const FileState& f, uint32_t lines) {
    LineStart ls = line_start_back(f, lines + 1);
    switch (ls.kind) {
    case LineStartKind::found:
        return ls.pos;
    case LineStartKind::text_start:
        if (ls.lines_missing == 0) return ls.pos;
        return std::nullopt;
    case LineStartKind::at_line_start:
        return ls.pos;
    case LineStartKind::no_text_before:
        if (lines == 0) return ls.pos;
        return std::nullopt;
    }
    return std::nullopt;
}

// The moves of Line up and Line down without the final column walk.
bool line_up_move(Editor& e) {
    FileState& f = e.file;
    complete_pending_line(e);
    std::optional<TextPos> start = line_start_above(f, 1);
    if (!start) return false;
    if (f.cursor_row <= 1) scroll_window_down(e);
    if (f.cursor_row > 1) --f.cursor_row;
    move_back_counting(e, *start);
    return true;
}

bool line_down_move(Editor& e) {
    FileState& f = e.file;
    complete_pending_line(e);
    LineEnd next = line_end_forward(f, 1);
    if (next.kind != LineEndKind::found) return false;
    if (f.cursor_row >= window_rows(e)) scroll_window_up(e);
    if (f.cursor_row < window_rows(e)) ++f.cursor_row;
    move_forward_counting(e, next.pos - 1);
    return true;
}

void aim_at_column(Editor& e, uint16_t column) {
    if (go_to_column(e, column) != 0) shift_check(e);
}

void word_right(Editor& e) {
    const FileState& f = e.file;
    if (char_at_cursor(f) == cr) {
        cursor_right(e);
        return;
    }
    if (!blank_at_cursor(e)) {
        for (int i = 0; i < 255; ++i) {
            if (!cursor_right(e)) return;
            uint8_t c = char_at_cursor(f);
            if (in_blank_set(c) || in_punctuation_set(c)) break;
            if (c == cr) return;  // the word ends the line
        }
    }
    // Over the blanks and punctuation to the next word; a CR ends this too.
    for (int i = 0; i < 255; ++i) {
        if (!cursor_right(e)) return;
        uint8_t c = char_at_cursor(f);
        if (!in_blank_set(c) && !in_punctuation_set(c)) return;
    }
}

void word_left(Editor& e) {
    FileState& f = e.file;
    const uint8_t started_on_row = f.cursor_row;
    const uint16_t started_on_line = f.line_number;
    auto keep_top_row = [&] {
        if (started_on_row == 1 && f.cursor_row > 1) --f.cursor_row;
        // Ending on a line above the top row: the steps inside the word did not scroll the
        // window (only a step from column 1 does), so the whole window follows the cursor.
        if (started_on_row == 1 && f.line_number < started_on_line) request_redraw(e, level_window);
    };
    if (char_before_cursor(f) == cr) {
        cursor_left(e);
        keep_top_row();
        return;
    }
    auto boundary = [&] { return separator_at_cursor(e) || punctuation_at_cursor(e); };
    // Back over blanks and punctuation to the end of the previous word.
    bool in_word = true;
    for (int i = 0; i < 255; ++i) {
        if (!cursor_left(e)) {
            in_word = false;
            break;
        }
        if (!boundary()) break;
        if (char_at_cursor(f) == cr) {
            in_word = false;
            break;
        }
    }
    // Back to the character before the word.
    if (in_word) {
        for (int i = 0; i < 255; ++i) {
            if (!cursor_left(e) || boundary()) break;
        }
    }
    if (char_at_cursor(f) == cr) f.cursor_screen_col = 1;
    // Onto the word's first character; at the start of the text the cursor is already there.
    if (f.before_end >= f.text_start) cursor_right(e);
    keep_top_row();
}

}  // namespace

// ---- Character classes

bool in_separator_set(const Editor& e, uint8_t c) {
    return c == cr || c == e.block_marker || c == text_code::place_marker || in_blank_set(c);
}

bool blank_at_cursor(const Editor& e) { return in_blank_set(char_at_cursor(e.file)); }
bool separator_at_cursor(const Editor& e) { return in_separator_set(e, char_at_cursor(e.file)); }
bool punctuation_at_cursor(const Editor& e) { return in_punctuation_set(char_at_cursor(e.file)); }
bool separator_before_cursor(const Editor& e) { return in_separator_set(e, char_before_cursor(e.file)); }
bool punctuation_before_cursor(const Editor& e) { return in_punctuation_set(char_before_cursor(e.file)); }

// ---- Single steps

void advance_screen_col_over_tab(Editor& e) {
    FileState& f = e.file;
    const int cols = columns(e);
    const int mask = e.block.tab_spacing_mask;
    if (f.cursor_screen_col + mask >= cols) shifted_line_redraw(e);
    int stop = ((f.cursor_screen_col - 1) | mask) + 1;
    if (stop < cols) f.cursor_screen_col = static_cast<uint8_t>(stop + 1);
}

void advance_screen_col(Editor& e) {
    FileState& f = e.file;
    const int cols = columns(e);
    if (f.cursor_screen_col >= cols)
        shifted_line_redraw(e);
    else
        ++f.cursor_screen_col;
}

std::optional<uint8_t> cursor_right(Editor& e) {
    FileState& f = e.file;
    // A step only needs a free byte when it splits a packed pair.
    const bool room = ensure_room(f);
    if (at_text_end(f)) return std::nullopt;
    if (!room && is_packed_pair(f.text[f.after_start])) {
        e.set_error(err_out_of_memory);
        return std::nullopt;
    }
    const int cols = columns(e);
    const uint8_t ch = char_at_cursor(f);
    if (ch == cr) {
        if (f.cursor_row >= window_rows(e)) scroll_window_up(e);
        complete_pending_line(e);
    } else if (f.cursor_screen_col >= cols) {
        shifted_line_redraw(e);
    }
    step_forward(f);
    switch (ch) {
    case tab:
        advance_screen_col_over_tab(e);
        break;
    case cr:
        shift_check(e);
        ++f.line_number;
        if (f.cursor_row < window_rows(e)) ++f.cursor_row;
        f.cursor_screen_col = 1;
        f.cursor_col = 1;
        break;
    case text_code::form_feed:
        if (pages_counted(f, e.cur_page_length)) f.line_number = next_page_line(f.line_number, e.cur_page_length);
        [[fallthrough]];
    default:
        if (f.cursor_screen_col < cols) ++f.cursor_screen_col;
        break;
    }
    return ch;
}

std::optional<uint8_t> cursor_left(Editor& e) {
    FileState& f = e.file;
    const bool room = ensure_room(f);
    if (f.before_end < f.text_start) return std::nullopt;
    if (!room && is_packed_pair(f.text[f.before_end])) {
        e.set_error(err_out_of_memory);
        return std::nullopt;
    }
    // A redraw of this line put off while keys were queued is done before the cursor leaves
    // it, as a step right over its end does.
    if (f.text[f.before_end] == cr) complete_pending_line(e);
    // cursor_col is the column the command started at: only a step from column 1 of the top
    // row leaves the window upwards.
    if (f.cursor_row <= 1 && f.cursor_col == 1) scroll_window_down(e);
    const int cols = columns(e);
    const uint8_t ch = *step_backward(f);
    switch (ch) {
    case tab:
        if (f.cursor_screen_col <= 1) {
            shifted_line_redraw(e);
            f.cursor_screen_col = static_cast<uint8_t>(cols);
        } else {
            int c = compute_cursor_col(f, e.block.tab_spacing_mask) - f.hscroll;
            f.cursor_screen_col = static_cast<uint8_t>(c < 0 || c > 255 ? cols : c);
        }
        break;
    case cr:
        f.cursor_screen_col = static_cast<uint8_t>(cols);
        --f.line_number;
        if (f.cursor_row > 1) --f.cursor_row;
        f.cursor_col = compute_cursor_col(f, e.block.tab_spacing_mask);
        if (f.cursor_col - 1 >= cols) shifted_line_redraw(e);
        break;
    case text_code::form_feed:
        recount_lines(f, e.cur_page_length);
        [[fallthrough]];
    default:
        if (f.cursor_screen_col > 1) {
            --f.cursor_screen_col;
        } else {
            f.cursor_screen_col = 1;
            shift_check(e);
        }
        break;
    }
    return ch;
}

int go_to_column(Editor& e, uint16_t target) {
    if (target == 1) return 0;
    FileState& f = e.file;
    // Steps across the right edge must not leave the other rows marked as unshifted.
    const uint8_t keep_idle_done = e.display.idle_done;
    const uint32_t mask = e.block.tab_spacing_mask;
    uint32_t col = compute_cursor_col(f, e.block.tab_spacing_mask);
    while (col < target) {
        if (at_text_end(f)) break;
        const uint8_t ch = char_at_cursor(f);
        if (ch == cr) break;
        const uint32_t next = ch == tab ? ((col - 1) | mask) + 2 : col + 1;
        if (!cursor_right(e)) break;
        col = next;
    }
    f.cursor_col = static_cast<uint16_t>(std::min<uint32_t>(col, 0xFFFF));
    e.display.idle_done = keep_idle_done;
    return static_cast<int>(target) - static_cast<int>(col);
}

// ---- Line, window and file moves

bool line_up(Editor& e) {
    const uint16_t column = e.file.cursor_col;
    if (!line_up_move(e)) return false;
    aim_at_column(e, column);
    return true;
}

bool line_down(Editor& e) {
    const uint16_t column = e.file.cursor_col;
    if (!line_down_move(e)) return false;
    aim_at_column(e, column);
    return true;
}

void line_start(Editor& e) {
    FileState& f = e.file;
    if (at_line_start(f)) return;  // also at the start of the text: the sentinel is a CR
    f.cursor_col = 1;
    LineStart ls = line_start_back(f, 1);
    move_back_counting(e, ls.pos);
    f.cursor_screen_col = 1;
    shift_check(e);
}

void line_end(Editor& e) {
    FileState& f = e.file;
    while (!at_text_end(f) && char_at_cursor(f) != cr) {
        if (!cursor_right(e)) break;
    }
    f.cursor_col = compute_cursor_col(f, e.block.tab_spacing_mask);
}

void file_start(Editor& e) {
    FileState& f = e.file;
    if (f.before_end >= f.text_start) move_back_to(f, f.text_start);
    f.cursor_row = 1;
    f.cursor_screen_col = 1;
    f.line_number = 1;
    request_redraw(e, level_window);
}

void file_end(Editor& e) {
    FileState& f = e.file;
    if (!at_text_end(f)) move_forward_counting(e, f.text_end);
    f.cursor_row = static_cast<uint8_t>(window_rows(e));
    f.cursor_screen_col = static_cast<uint8_t>(columns(e));
    request_redraw(e, level_window);
}

void page_forward(Editor& e) {
    FileState& f = e.file;
    request_redraw(e, level_window);
    const int rows = window_rows(e);
    const int overlap = e.block.scroll_overlap;
    const auto n = static_cast<uint32_t>(overlap >= rows ? rows : rows - overlap);
    LineEnd target = line_end_forward(f, n);
    if (target.kind != LineEndKind::found) {
        file_end(e);
        return;
    }
    const uint16_t column = f.cursor_col;
    move_forward_counting(e, target.pos - 1);
    go_to_column(e, column);
}

void page_back(Editor& e) {
    FileState& f = e.file;
    request_redraw(e, level_window);
    const int rows = window_rows(e);
    const int overlap = e.block.scroll_overlap;
    const int n = std::max(overlap >= rows ? rows - 2 : rows - overlap, 0);
    std::optional<TextPos> start = line_start_above(f, static_cast<uint32_t>(n));
    if (!start) {
        file_start(e);
        return;
    }
    const uint16_t column = f.cursor_col;
    if (*start <= f.before_end) move_back_counting(e, *start);
    go_to_column(e, column);
}

void move_to_text_offset(Editor& e, uint32_t offset) {
    FileState& f = e.file;
    const uint32_t before = f.before_end + 1 - f.text_start;
    if (offset < before) {
        move_back_to(f, f.text_start + offset);
    } else if (offset > before && !at_text_end(f)) {
        move_forward_past(f, std::min(f.after_start + (offset - before) - 1, f.text_end));
    }
}

// ---- Commands

void cmd_cursor_right(Editor& e, uint8_t) { cursor_right(e); }
void cmd_cursor_left(Editor& e, uint8_t) { cursor_left(e); }
void cmd_cursor_up(Editor& e, uint8_t) { line_up(e); }
void cmd_cursor_down(Editor& e, uint8_t) { line_down(e); }
void cmd_word_right(Editor& e, uint8_t) { word_right(e); }
void cmd_word_left(Editor& e, uint8_t) { word_left(e); }
void cmd_line_start(Editor& e, uint8_t) { line_start(e); }
void cmd_line_end(Editor& e, uint8_t) { line_end(e); }
void cmd_file_top(Editor& e, uint8_t) { file_start(e); }
void cmd_file_end(Editor& e, uint8_t) { file_end(e); }
void cmd_page_forward(Editor& e, uint8_t) { page_forward(e); }
void cmd_page_back(Editor& e, uint8_t) { page_back(e); }

void cmd_window_top(Editor& e, uint8_t) {
    FileState& f = e.file;
    const int n = f.cursor_row - 1;
    if (n <= 0) return;
    const uint16_t column = f.cursor_col;
    for (int i = 0; i < n; ++i) {
        if (!line_up_move(e)) break;
    }
    request_redraw(e, level_none);  // the window did not move
    f.cursor_col = column;
    aim_at_column(e, column);
}

void cmd_window_bottom(Editor& e, uint8_t) {
    FileState& f = e.file;
    const int n = window_rows(e) - f.cursor_row;
    if (n <= 0) return;
    const uint16_t column = f.cursor_col;
    for (int i = 0; i < n; ++i) {
        if (!line_down_move(e)) break;
    }
    request_redraw(e, level_none);
    f.cursor_col = column;
    aim_at_column(e, column);
}

}  // namespace koz
