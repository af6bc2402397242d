// Typing, line breaks, tabs, control codes and the insert/overwrite switch.
#include "edit/insert_delete.h"

#include <algorithm>

#include "buffer/text_buffer.h"
#include "platform/chars.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "edit/movement.h"
#include "edit/word_wrap.h"
#include "screen/screen.h"
#include "screen/screen_geometry.h"

namespace koz {

namespace {

constexpr uint8_t cr = text_code::cr;
constexpr uint8_t tab = text_code::tab;

using screen_detail::window_rows;

bool out_of_memory(Editor& e) {
    e.set_error(err_out_of_memory);
    return false;
}

// A printable character goes straight to the screen, so that typing costs one cell; while
// keys are waiting nothing is drawn and the line is redrawn once they stop.
void echo_typed(Editor& e, uint8_t c) {
    const FileState& f = e.file;
    if (e.screen.output_suppressed || keys_waiting(e)) {
        request_redraw(e, level_rest_of_line);
        return;
    }
    position(e, first_text_row(e) + f.cursor_row - 1, f.cursor_screen_col - 1);
    put_char_except_last_cell(e, c);
}

// Overwrite mode: the character under the cursor goes, unless it is a line end. The redraw
// request stays as the typing left it.
void overwrite_at_cursor(Editor& e) {
    FileState& f = e.file;
    const uint8_t under = char_at_cursor(f);
    if (under == cr) return;
    if (under == tab) request_redraw(e, level_cursor_line);
    const uint8_t level = e.display.redraw_level;
    delete_at_cursor(e);
    e.display.redraw_level = level;
}

void insert_place_marker(Editor& e) {
    if (!insert_char(e.file, text_code::place_marker)) {
        out_of_memory(e);
        return;
    }
    advance_screen_col(e);
    request_redraw(e, level_rest_of_line);
}

void variable_tab(Editor& e) {
    FileState& f = e.file;
    const uint16_t col = compute_cursor_col(f, e.block.tab_spacing_mask);
    f.cursor_col = col;
    if (col >= 256) return;
    int stop = 0;
    for (uint8_t v : e.block.variable_tabs) {
        if (v > col) {
            stop = v;
            break;
        }
    }
    if (stop == 0) return;  // past the last stop
    if (stop - 1 >= e.block.screen_columns) shifted_line_redraw(e);
    int missing = stop - col;
    if (!f.insert_mode) missing = go_to_column(e, static_cast<uint16_t>(stop));
    if (missing > 0) insert_spaces(e, missing);
    request_redraw(e, level_cursor_line);
}

// Overwrite mode never splits a line: Enter goes to the start of the next one.
void overwrite_enter(Editor& e) {
    FileState& f = e.file;
    line_end(e);
    bool trimmed = false;
    // A line that ended in spaces ends with a hard CR now.
    if (f.file_mode != 'N') {
        while (char_before_cursor(f) == ' ' && delete_left(e)) trimmed = true;
    }
    if (trimmed) {
        // The line's new end (and its hard-CR mark) before the cursor leaves it.
        if (keys_waiting(e))
            request_redraw(e, level_to_bottom);
        else
            draw_cursor_line(e);
    }
    if (f.after_start > f.text_end) {
        insert_cr(e);
        return;
    }
    shift_check(e);
    cursor_right(e);
    auto_indent(e);
}

}  // namespace

bool insert_spaces(Editor& e, int n) {
    FileState& f = e.file;
    for (int i = 0; i < n; ++i) {
        if (!insert_char(f, ' ')) return out_of_memory(e);
        advance_screen_col(e);
        if (f.cursor_col < 0xFFFF) ++f.cursor_col;
    }
    return true;
}

void type_char(Editor& e, uint8_t c) {
    FileState& f = e.file;
    if (f.cursor_col < f.cur_left_margin) {
        const int missing = go_to_column(e, f.cur_left_margin);
        request_redraw(e, level_cursor_line);
        if (missing > 0 && !insert_spaces(e, missing)) return;
    }
    if (!insert_char(f, c)) {
        out_of_memory(e);
        return;
    }
    // Shown where the cursor stood, before the screen column moves on.
    if (c >= 0x20 && c <= 0x7E)
        echo_typed(e, c);
    else
        request_redraw(e, level_rest_of_line);
    advance_screen_col(e);
    // Kept right character by character: a stamp types several in one command.
    if (f.cursor_col < 0xFFFF) ++f.cursor_col;
    if (f.insert_mode)
        request_redraw(e, level_rest_of_line);
    else
        overwrite_at_cursor(e);
    if (c == text_code::form_feed) {
        if (pages_counted(f, e.cur_page_length)) f.line_number = next_page_line(f.line_number, e.cur_page_length);
        return;
    }
    if (c != ' ') {
        word_wrap_check(e);
    }
}

void insert_cr(Editor& e) {
    FileState& f = e.file;
    shift_check(e);
    if (!insert_char(f, cr)) {
        out_of_memory(e);
        return;
    }
    if (f.cursor_row >= window_rows(e)) scroll_window_up(e);
    request_redraw(e, level_to_bottom);
    ++f.line_number;
    if (f.cursor_row < window_rows(e)) ++f.cursor_row;
    f.cursor_screen_col = 1;
    f.cursor_col = 1;
    auto_indent(e);
}

void auto_indent(Editor& e) {
    FileState& f = e.file;
    if (!f.auto_indent) return;
    const bool text_after = f.after_start <= f.text_end;
    if (text_after && (!f.insert_mode || f.cur_right_margin != 1)) {
        while (char_at_cursor(f) == ' ') {
            if (!cursor_right(e)) break;
        }
        return;
    }
    if (f.text[f.before_end] != cr) line_start(e);
    if (f.before_end < f.text_start) return;
    // The line above ends just before the cursor; its leading spaces set the indent. A file
    // read in stores them packed in pairs, which count as the two spaces they are.
    LineStart above = line_start_back(f, 2);
    constexpr uint8_t space_pair = text_code::space | 0x80;
    uint32_t indent = 0;
    for (TextPos p = above.pos; p < f.before_end; ++p) {
        if (f.text[p] == text_code::space)
            indent += 1;
        else if (f.text[p] == space_pair)
            indent += 2;
        else
            break;
    }
    if (indent == 0) return;
    const int missing = go_to_column(e, static_cast<uint16_t>(std::min<uint32_t>(indent + 1, 0xFFFF)));
    if (missing > 0) {
        insert_spaces(e, missing);
        request_redraw(e, level_cursor_line);
    }
}

void hard_tab(Editor& e) {
    FileState& f = e.file;
    if (!insert_char(f, tab)) {
        out_of_memory(e);
        return;
    }
    request_redraw(e, level_cursor_line);
    if (!f.insert_mode) overwrite_at_cursor(e);
    advance_screen_col_over_tab(e);
}

// ---- Commands

void cmd_type_char(Editor& e, uint8_t key) { type_char(e, key); }

void cmd_carriage_return(Editor& e, uint8_t) {
    const int times = e.file.double_spacing ? 2 : 1;
    for (int i = 0; i < times && e.error_code == err_none; ++i) {
        if (e.file.insert_mode)
            insert_cr(e);
        else
            overwrite_enter(e);
    }
    // Two line ends may scroll the window twice; the line split by the first has moved two
    // rows up, out of reach of the redraw from the cursor row.
    if (times == 2) request_redraw(e, level_window);
}

void cmd_insert_cr(Editor& e, uint8_t) {
    FileState& f = e.file;
    if (!insert_after(f, cr)) {
        out_of_memory(e);
        return;
    }
    request_redraw(e, level_to_bottom);
    // Double spacing: CR, space, CR, the blank line carrying a soft end.
    if (f.double_spacing && !(insert_after(f, ' ') && insert_after(f, cr))) out_of_memory(e);
}

void cmd_tab(Editor& e, uint8_t) {
    if (e.file.variable_tabs_on)
        variable_tab(e);
    else
        hard_tab(e);
}

void cmd_back_tab(Editor& e, uint8_t) {
    FileState& f = e.file;
    uint16_t col = compute_cursor_col(f, e.block.tab_spacing_mask);
    f.cursor_col = col;
    uint16_t target = 1;
    if (f.variable_tabs_on) {
        col = std::min<uint16_t>(col, 255);
        for (uint8_t v : e.block.variable_tabs) {
            if (v != 0 && v < col && v > target) target = v;
        }
    } else {
        if (col <= 1) return;
        target = static_cast<uint16_t>(((col - 2) & ~uint32_t{e.block.tab_spacing_mask}) + 1);
    }
    line_start(e);
    go_to_column(e, target);
}

void cmd_insert_control_code(Editor& e, uint8_t) {
    const uint8_t k = control_key(get_key(e));
    if (k == ' ') return;
    // Printable keys and extended keys are not codes; block markers come only from ^KB/^KK.
    if ((k >= 0x21 && k != 0x7F) || k == e.block_marker) {
        e.set_error(err_invalid_key);
        return;
    }
    switch (k) {
    case tab:
        hard_tab(e);
        break;
    case cr:
        insert_cr(e);
        break;
    case text_code::place_marker:
        insert_place_marker(e);
        break;
    default:
        type_char(e, k);
        break;
    }
}

void cmd_toggle_insert(Editor& e, uint8_t) {
    e.file.insert_mode = e.file.insert_mode ? 0x00 : 0xFF;
    draw_insert_field(e);
}

}  // namespace koz
