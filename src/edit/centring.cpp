// ^OC and ^OF place the cursor line between the margins and move on to the next line, so that
// repeating them formats line after line; ^^ toggles the case of a letter and steps right.
#include <optional>

#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "edit/insert_delete.h"
#include "edit/movement.h"
#include "screen/screen.h"

namespace koz {

namespace {

constexpr uint8_t cr = text_code::cr;
constexpr uint8_t ctrl_c = 0x03;

bool at_text_end(const FileState& f) { return f.after_start > f.text_end; }
constexpr bool is_blank(uint8_t c) { return c == ' ' || c == text_code::tab; }
// Printer codes are shown on the screen but take no room on paper.
constexpr bool takes_no_room(uint8_t c) { return c < 0x20 && c != text_code::tab && c != cr; }

int controls_up_to_cursor(const FileState& f) {
    int n = takes_no_room(char_at_cursor(f)) ? 1 : 0;
    for (TextPos p = f.before_end; f.text[p] != cr; --p) {
        if (takes_no_room(f.text[p])) ++n;
    }
    return n;
}

enum class Trim { line, empty_line, cannot };

// The line without its leading and trailing blanks; the cursor ends on its last character.
Trim trim_line(Editor& e) {
    FileState& f = e.file;
    line_start(e);
    for (;;) {
        if (at_text_end(f)) return Trim::cannot;
        const uint8_t c = char_at_cursor(f);
        if (c == cr) return Trim::empty_line;
        if (!is_blank(c)) break;
        if (!delete_at_cursor(e)) return Trim::cannot;
    }
    // The soft line end's space goes too: the line ends hard from now on.
    line_end(e);
    for (;;) {
        if (!cursor_left(e)) return Trim::cannot;
        if (!is_blank(char_at_cursor(f))) return Trim::line;
        delete_at_cursor(e);
    }
}

// The line is drawn now (or once the waiting keys are done) and the cursor goes to the next.
void finish_line(Editor& e) {
    line_start(e);
    if (keys_waiting(e))
        e.display.pending_line_redraw = 0xFF;
    else
        draw_cursor_line(e);
    line_end(e);
    cursor_right(e);
}

}  // namespace

void cmd_center_or_flush(Editor& e, uint8_t key) {
    FileState& f = e.file;
    if (f.cur_right_margin < 2) return;
    const Trim trimmed = trim_line(e);
    if (trimmed == Trim::cannot) {
        request_redraw(e, level_cursor_line);
        e.set_error(err_cannot_reformat);
        return;
    }
    if (trimmed == Trim::line) {
        f.cursor_col = compute_cursor_col(f, e.block.tab_spacing_mask);
        const int free = f.cur_right_margin + controls_up_to_cursor(f) - (f.cur_left_margin - 1) - f.cursor_col;
        if (free < 0) {
            request_redraw(e, level_cursor_line);
            e.set_error(err_cannot_reformat);
            return;
        }
        const int n = key == ctrl_c ? free / 2 : free;
        // The left margin's spaces go in even when no more are needed: a line exactly as wide
        // as the margins still starts at the left margin.
        const int spaces = f.cur_left_margin - 1 + n;
        if (spaces > 0) {
            line_start(e);
            if (!insert_spaces(e, spaces)) {
                request_redraw(e, level_cursor_line);
                return;
            }
        }
    }
    finish_line(e);
}

void cmd_case_toggle(Editor& e, uint8_t) {
    FileState& f = e.file;
    f.modified = 0xFF;
    if (!at_text_end(f)) {
        uint8_t& b = f.text[f.after_start];
        const uint8_t letter = static_cast<uint8_t>(b & ~0xA0);
        // A packed pair keeps its space half (bit 7).
        if (letter >= 'A' && letter <= 'Z') b ^= 0x20;
    }
    cursor_right(e);
    request_redraw(e, level_cursor_line);
}

}  // namespace koz
