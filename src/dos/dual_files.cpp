// The second file: opening it (Alt-F, or a second name on the command line), switching between
// the two, and comparing them (Alt-M).
#include "dos/dual_files.h"

#include <cstring>
#include <optional>
#include <utility>

#include "buffer/file_names.h"
#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/prompts.h"
#include "core/startup.h"
#include "screen/screen.h"
#include "screen/split_screen.h"

namespace koz {

namespace {

// After a failed open: the first file back, shown as switch_files shows it.
void give_up_second(Editor& e) {
    exchange_file_states(e);
    draw_header(e);
    request_redraw(e, level_window);
}

// The characters of the text from the cursor on, as displayed: a packed pair reads as its
// character and then a space. nullopt at the end of the text.
std::optional<uint8_t> next_shown(const FileState& f, TextReader& r) {
    if (r.pending == 0 && r.pos > f.text_end) return std::nullopt;
    return next_char(f, r).ch;
}

// The cursor moves `count` characters on (splitting a packed pair where it must stop inside
// one) and its line goes to the top row of the window.
void place_at_difference(Editor& e, uint32_t count) {
    FileState& f = e.file;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ensure_room(f) || !step_forward(f)) break;
    }
    recount_lines(f, e.cur_page_length);
    f.cursor_row = 1;
    f.cursor_screen_col = e.block.screen_columns;
}

}  // namespace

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

void edit_second_file(Editor& e) {
    if (e.two_files) {
        switch_files(e);
        return;
    }
    if (e.second_file_pending) {
        e.second_file_pending = false;
        const auto& pending = e.other_file.file_name;
        e.input_line.fill(0);
        std::memcpy(e.input_line.data(), pending.data(), strnlen(pending.data(), pending.size()));
    } else {
        show_text_prompt(e, "Second file: ");
        if (read_line(e, text_line_limit) == 0) e.set_error(err_general);
    }

    // A fresh record, on the current file's drive, becomes current; the first file waits.
    FileState fresh;
    fresh.file_name[0] = e.file.file_name[0];
    fresh.file_name[1] = ':';
    e.other_file = fresh;
    exchange_file_states(e);

    if (e.error_code == err_none) {
        const char* name = e.input_line.data();
        if (*name == '+') ++name;
        if (!parse_file_name(e, name)) e.set_error(err_general);
    }
    if (e.error_code != err_none) {
        give_up_second(e);
        return;
    }
    if (!open_text_buffer(e, e.file, true)) {
        e.set_error(err_out_of_memory);
        give_up_second(e);
        return;
    }
    e.two_files = true;
    e.file.cur_left_margin = e.block.left_margin;
    e.file.cur_right_margin = e.block.right_margin;
    start_file(e);
}

void match_files(Editor& e) {
    if (!e.two_files) {
        e.set_error(err_general);
        return;
    }
    // Each comparison starts after the character at the cursor, so that a repeated Alt-M moves
    // on past the difference it found last.
    TextReader here{e.file.after_start, 0};
    TextReader there{e.other_file.after_start, 0};
    next_shown(e.file, here);
    next_shown(e.other_file, there);
    uint32_t count = 0;
    for (;;) {
        ++count;
        const auto a = next_shown(e.file, here);
        const auto b = next_shown(e.other_file, there);
        if (!a && !b) {
            e.set_error(err_not_found);
            return;
        }
        if (a != b) break;
    }
    if (!e.screen.files_split) toggle_file_windows(e);
    switch_files(e);
    place_at_difference(e, count);
    redraw_all(e);
    switch_files(e);
    place_at_difference(e, count);
    request_redraw(e, level_window);
}

void cmd_second_file(Editor& e, uint8_t) { edit_second_file(e); }
void cmd_match_files(Editor& e, uint8_t) { match_files(e); }

}  // namespace koz
