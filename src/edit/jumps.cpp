// Long jumps: to a page or line number, to the next place marker, and through the overview
// line that stands for the whole file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "buffer/text_buffer.h"
#include "core/command_tables.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "core/prompts.h"
#include "edit/movement.h"
#include "screen/screen.h"
#include "screen/screen_geometry.h"

namespace koz {

namespace {

constexpr uint32_t lines_per_step = 256;

using screen_detail::columns;

// After a jump the cursor line goes to the middle of the window, as far right as needed.
void centre_cursor(Editor& e) {
    FileState& f = e.file;
    f.cursor_row = static_cast<uint8_t>(std::max(e.screen.window_rows / 2, 1));
    f.cursor_screen_col = static_cast<uint8_t>(columns(e));
    recount_lines(f, e.cur_page_length);
}

// From the start of the text: n lines down, or the last line when the text is shorter.
void go_down_lines(FileState& f, uint32_t n) {
    while (n > 0) {
        const uint32_t step = std::min(n, lines_per_step);
        LineEnd next = line_end_forward(f, step);
        if (next.kind != LineEndKind::found && next.kind != LineEndKind::last_line) return;
        move_forward_past(f, next.pos - 1);
        if (next.kind == LineEndKind::last_line) return;
        n -= step;
    }
}

// From the start of the text: just after the character that brings the running line count
// to target, or the end of the text.
void go_to_counted_line(FileState& f, uint16_t target, uint8_t page_length) {
    uint16_t line = 1;
    if (line >= target) return;
    for (TextPos p = f.after_start; p <= f.text_end; ++p) {
        const uint8_t b = f.text[p];
        if (b == text_code::cr)
            ++line;
        else if (b == text_code::form_feed)
            line = next_page_line(line, page_length);
        else
            continue;
        if (line >= target) {
            move_forward_past(f, p);
            return;
        }
    }
    if (f.after_start <= f.text_end) move_forward_past(f, f.text_end);
}

class OverviewBar {
public:
    OverviewBar(Editor& e, uint32_t cells) : e_(e), cells_(cells), row_(first_text_row(e)) {}

    void draw(uint32_t current) {
        std::vector<uint8_t> markup(cells_, e_.ibm() ? 0x09 : '=');
        markup.push_back(markup::line_end);
        markup.push_back(markup::end);
        position(e_, row_, 0);
        print_header_text(e_, markup.data());
        mark(current, true);
    }

    void move(uint32_t from, uint32_t to) {
        mark(from, false);
        mark(to, true);
    }

private:
    void mark(uint32_t cell, bool on) {
        position(e_, row_, static_cast<int>(cell));
        if (on) {
            use_highlight(e_);
            put_char(e_, e_.ibm() ? 0x04 : '*');
        } else {
            use_header(e_);
            put_char(e_, e_.ibm() ? 0x09 : '=');
        }
        use_normal(e_);
        position(e_, row_, static_cast<int>(cell));
        set_hw_cursor_to_output(e_);
    }

    Editor& e_;
    uint32_t cells_;
    int row_;
};

}  // namespace

void cmd_go_to_page_or_line(Editor& e, uint8_t) {
    FileState& f = e.file;
    const bool pages = pages_counted(f, e.cur_page_length);
    show_text_prompt(e, pages ? "Go to page: " : "Go to line: ");
    std::optional<uint16_t> n = read_number(e, 1);
    if (!n || *n == 0) {
        e.set_error(err_general);
        return;
    }
    file_start(e);
    if (pages)
        go_to_counted_line(f, static_cast<uint16_t>((*n - 1) * e.cur_page_length + 1), e.cur_page_length);
    else
        go_down_lines(f, *n - 1u);
    centre_cursor(e);
    request_redraw(e, level_window);
}

void cmd_next_place_marker(Editor& e, uint8_t) {
    FileState& f = e.file;
    auto find = [&](TextPos from, TextPos to) -> std::optional<TextPos> {
        if (from > to) return std::nullopt;
        const void* hit = std::memchr(f.text + from, text_code::place_marker, to - from + 1);
        if (hit == nullptr) return std::nullopt;
        return static_cast<TextPos>(static_cast<const uint8_t*>(hit) - f.text);
    };
    if (std::optional<TextPos> ahead = find(f.after_start, f.text_end)) {
        move_forward_past(f, *ahead);
    } else if (std::optional<TextPos> behind = find(f.text_start, f.before_end)) {
        // Wrapped round to the first marker of the text.
        if (*behind + 1 <= f.before_end) move_back_to(f, *behind + 1);
    } else {
        e.set_error(err_general);
        return;
    }
    centre_cursor(e);
    request_redraw(e, level_window);
}

void cmd_overview_line(Editor& e, uint8_t) {
    FileState& f = e.file;
    const uint32_t capacity = f.text_end + 1 - f.text_start;  // text and free space
    const uint32_t length = capacity - (f.after_start - f.before_end - 1);
    const auto cols = static_cast<uint32_t>(columns(e));
    const uint32_t chunk = capacity / cols;
    if (chunk == 0) return;
    // Rounding up can make one cell more than the row holds.
    const uint32_t cells = std::min((length + chunk - 1) / chunk, cols);
    if (cells < 2) return;
    const uint32_t start = std::min((f.before_end + 1 - f.text_start) / chunk, cells - 1);
    uint32_t current = start;

    OverviewBar bar(e, cells);
    bar.draw(current);
    for (;;) {
        uint8_t k = translate_main(get_key(e));
        if (k == key::bs) k = key::left;
        if (k == key::right || k == key::left) {
            const uint32_t next = k == key::right ? (current + 1) % cells : (current + cells - 1) % cells;
            bar.move(current, next);
            current = next;
        } else if (k == key::esc || k == ' ') {
            redraw_all(e);
            return;
        } else if (k == key::enter) {
            break;
        }
    }
    if (current == start) {
        redraw_all(e);
    } else if (current == 0) {
        file_start(e);
    } else if (current == cells - 1) {
        file_end(e);
    } else {
        move_to_text_offset(e, chunk * current);
        centre_cursor(e);
        redraw_all(e);
    }
}

}  // namespace koz
