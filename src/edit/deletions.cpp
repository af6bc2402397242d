// Deleting and undeleting. Nothing deleted is cleared: it stays at the top of the gap, where
// the undelete commands take it back by lowering after_start again.
#include <algorithm>

#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "edit/insert_delete.h"
#include "edit/movement.h"
#include "screen/screen.h"

namespace koz {

namespace {

constexpr uint8_t cr = text_code::cr;
constexpr int max_rounds = 255;
// How far back ^QU looks for the CR that ends the line before the deleted piece.
constexpr uint32_t undelete_line_reach = 256;

bool at_text_end(const FileState& f) { return f.after_start > f.text_end; }
uint32_t gap_bytes(const FileState& f) { return f.after_start - f.before_end - 1; }

bool word_boundary_at_cursor(const Editor& e) { return separator_at_cursor(e) || punctuation_at_cursor(e); }

// Takes waiting keys out of the queue; true when one of them was Esc.
bool esc_waiting(Editor& e) {
    while (keys_waiting(e)) {
        if (get_key_nowait(e) == key::esc) return true;
    }
    return false;
}

// The next CR at or after the cursor, or text_end + 1 when none follows.
TextPos next_cr(const FileState& f) {
    if (at_text_end(f)) return f.text_end + 1;
    ScanResult r = scan_forward(f, f.after_start, f.text_end - f.after_start + 1, cr);
    return r.found ? r.pos - 1 : f.text_end + 1;
}

}  // namespace

std::optional<uint8_t> delete_at_cursor(Editor& e) {
    FileState& f = e.file;
    if (at_text_end(f)) return std::nullopt;
    f.modified = 0xFF;
    request_redraw(e, level_rest_of_line);
    const uint8_t code = f.text[f.after_start];
    if (is_packed_pair(code)) {
        // The space stays under the cursor; the character goes where undelete finds it.
        const auto ch = static_cast<uint8_t>(code & 0x7F);
        f.text[f.after_start] = text_code::space;
        push_undelete_byte(f, ch);
        return ch;
    }
    ++f.after_start;
    if (code == cr) request_redraw(e, level_to_bottom);
    return code;
}

bool delete_left(Editor& e) {
    if (!cursor_left(e)) return false;
    delete_at_cursor(e);
    return true;
}

void cmd_delete_at_cursor(Editor& e, uint8_t) { delete_at_cursor(e); }
void cmd_delete_left(Editor& e, uint8_t) { delete_left(e); }

void cmd_delete_word_right(Editor& e, uint8_t) {
    const FileState& f = e.file;
    bool trailing = true;
    if (char_at_cursor(f) == cr) {
        delete_at_cursor(e);  // joins the next line
    } else if (!word_boundary_at_cursor(e)) {
        for (int i = 0; i < max_rounds && !word_boundary_at_cursor(e); ++i) delete_at_cursor(e);
        // Begun inside a word, only the rest of the word goes.
        trailing = separator_before_cursor(e) || punctuation_before_cursor(e);
    }
    if (!trailing) return;
    for (int i = 0; i < max_rounds && word_boundary_at_cursor(e) && char_at_cursor(f) != cr; ++i) {
        if (!delete_at_cursor(e)) break;
    }
}

void cmd_delete_line(Editor& e, uint8_t) {
    FileState& f = e.file;
    f.modified = 0xFF;
    const bool at_end = at_text_end(f);
    // The part before the cursor moves up against the rest of the line, and the whole line
    // then lies above the gap, in text order, for ^QU.
    const TextPos keep = f.after_start;
    line_start(e);
    f.after_start = keep;
    if (at_end) {
        request_redraw(e, level_cursor_line);
        return;
    }
    f.after_start = std::min(next_cr(f) + 1, f.text_end + 1);
    request_redraw(e, level_to_bottom);
}

void cmd_delete_line_end(Editor& e, uint8_t) {
    FileState& f = e.file;
    f.modified = 0xFF;
    push_undelete_separator(f);
    f.after_start = next_cr(f);
    request_redraw(e, level_cursor_line);
}

void cmd_delete_line_start(Editor& e, uint8_t) {
    FileState& f = e.file;
    f.modified = 0xFF;
    const TextPos keep = f.after_start;
    line_start(e);
    push_undelete_separator(f);
    f.after_start = keep;
    request_redraw(e, level_cursor_line);
}

void cmd_delete_to_char(Editor& e, uint8_t) {
    FileState& f = e.file;
    // The target key is read with the cursor after the prefix echo.
    set_hw_cursor_to_output(e);
    const uint8_t target = get_key(e);
    if (target == key::esc || target == ' ') return;
    if (target >= 0x80) {
        e.set_error(err_general);
        return;
    }
    use_highlight(e);
    put_char(e, target < 0x20 ? static_cast<uint8_t>(target + 0x40) : target);
    use_normal(e);
    set_hw_cursor_to_output(e);
    e.display.indicator_dirty = 0xFF;

    std::optional<uint8_t> last = delete_at_cursor(e);
    if (!last) return;
    for (;;) {
        if (at_text_end(f) || esc_waiting(e)) return;
        if (char_at_cursor(f) == target) {
            // A CR after a space is a soft line end: deleting to CR runs to the paragraph's end.
            const bool soft_end = target == cr && f.file_mode != 'N' && *last == ' ';
            if (!soft_end) return;
        }
        last = delete_at_cursor(e);
    }
}

void cmd_undelete_char(Editor& e, uint8_t) {
    FileState& f = e.file;
    f.modified = 0xFF;
    if (gap_bytes(f) == 0) return;
    --f.after_start;
    request_redraw(e, f.text[f.after_start] == cr ? level_to_bottom : level_rest_of_line);
}

void cmd_undelete_line(Editor& e, uint8_t) {
    FileState& f = e.file;
    f.modified = 0xFF;
    const uint32_t gap = gap_bytes(f);
    if (gap == 0) return;
    // The reach counts the skipped byte directly below after_start (a deleted line's own CR),
    // so the search never leaves the gap.
    const uint32_t reach = std::min(gap, undelete_line_reach);
    if (reach < 2) return;
    ScanResult r = scan_backward(f, f.after_start - 2, reach - 1, cr);
    if (!r.found) return;
    f.after_start = r.pos + 2;  // just above the CR found
    request_redraw(e, level_to_bottom);
}

}  // namespace koz
