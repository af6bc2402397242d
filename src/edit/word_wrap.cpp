// Word wrap, ^B and the hyphen question. Everything moves with the cursor steps and edits of the
// editing commands, so line numbers, window rows and the undelete area stay right throughout.
#include "edit/word_wrap.h"

#include <algorithm>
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
constexpr uint8_t tab = text_code::tab;
constexpr int max_joined_separators = 255;

bool at_text_end(const FileState& f) { return f.after_start > f.text_end; }

// Control codes are shown on screen but take no room on paper.
constexpr bool takes_no_room(uint8_t c) { return c < 0x20 && c != tab && c != cr; }

bool hyphenation_on(const Editor& e) { return e.block.default_hyphenation != 0; }

uint16_t current_column(const Editor& e) { return compute_cursor_col(e.file, e.block.tab_spacing_mask); }

int left_indent(const FileState& f) { return std::max(f.cur_left_margin - 1, 0); }

// Between the start of the cursor line and the cursor; the CR before the text ends the walk.
int controls_before_cursor(const FileState& f) {
    int n = 0;
    for (TextPos p = f.before_end; f.text[p] != cr; --p) {
        if (takes_no_room(f.text[p])) ++n;
    }
    return n;
}

bool past_right_margin(const FileState& f, uint32_t col) {
    return f.cur_right_margin != 0 && col > f.cur_right_margin + 1u;
}

// col is the column just after the character examined, `controls` the control codes before the
// cursor in its line; one at the cursor counts as well.
bool overflows(const Editor& e, uint32_t col, int controls) {
    const FileState& f = e.file;
    if (!past_right_margin(f, col)) return false;
    if (takes_no_room(char_at_cursor(f))) ++controls;
    return col > f.cur_right_margin + 1u + static_cast<uint32_t>(controls);
}

// A line holding one space: the blank line between the lines of double spacing. The check for
// a CR stops short of the sentinel after the text.
bool soft_blank_line_at_cursor(const FileState& f) {
    return f.after_start + 1 <= f.text_end && f.text[f.after_start] == ' ' && f.text[f.after_start + 1] == cr;
}

// The character before the space just before the cursor, whether or not the two are packed.
uint8_t char_before_that_space(const FileState& f) {
    const uint8_t last = f.text[f.before_end];
    if (is_packed_pair(last)) return static_cast<uint8_t>(last & 0x7F);
    const uint8_t earlier = f.text[f.before_end - 1];
    return is_packed_pair(earlier) ? static_cast<uint8_t>(' ') : earlier;
}

// insert_cr reports a full buffer only through error_code.
bool insert_cr_checked(Editor& e) {
    const uint8_t earlier = e.error_code;
    e.error_code = err_none;
    insert_cr(e);
    const bool done = e.error_code != err_out_of_memory;
    if (e.error_code == err_none) e.error_code = earlier;
    return done;
}

// The line break of both word wrap and ^B: CR, or CR, space, CR with double spacing.
bool insert_break(Editor& e) {
    if (!insert_cr_checked(e)) return false;
    if (!e.file.double_spacing) return true;
    return insert_spaces(e, 1) && insert_cr_checked(e);
}

void cannot_reformat(Editor& e) {
    e.set_error(err_cannot_reformat);
    e.file.cursor_col = current_column(e);
}

// Output stays off while a paragraph is reformatted; every way out puts back what was there.
class QuietOutput {
public:
    explicit QuietOutput(Editor& e) : e_(e) { silence_output(e_); }
    ~QuietOutput() { restore_output(e_); }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    Editor& e_;
};

// ---- ^B

enum class Walk { line_end, overflow, text_end, escaped, stuck };
enum class Found { break_point, cannot, stuck };
enum class Next { rescan, paragraph_end, stuck };
enum class Outcome { paragraph_end, text_end, cannot_reformat, escaped, stuck };
enum class HyphenAnswer { remove, keep, soft_end };

// The first line takes the left margin while keeping its indentation relative to the body,
// whose indentation is that of the next line holding more than spaces.
void indent_first_line(Editor& e) {
    FileState& f = e.file;
    TextPos p = f.after_start;
    while (p <= f.text_end && f.text[p] != cr) ++p;
    if (p >= f.text_end) return;  // no line follows
    ++p;
    if (f.text[p] == cr) return;  // the paragraph is one line
    uint32_t body_indent = 0;
    for (;;) {
        body_indent = 0;
        for (; p <= f.text_end; ++p) {
            if (f.text[p] == ' ')
                body_indent += 1;
            else if (f.text[p] == (' ' | 0x80))  // two spaces packed
                body_indent += 2;
            else
                break;
        }
        if (p > f.text_end) return;
        if (f.text[p] != cr) break;
        ++p;
    }
    for (uint32_t i = 0; i < body_indent && !at_text_end(f) && char_at_cursor(f) == ' '; ++i) delete_at_cursor(e);
    insert_spaces(e, left_indent(f));  // a full buffer only costs the indentation
}

// From the cursor to the end of the line or to the first character past the margin.
Walk walk_line(Editor& e) {
    FileState& f = e.file;
    // Only Esc stops; another key typed meanwhile is dropped.
    if (get_key_nowait(e) == key::esc) return Walk::escaped;
    const uint32_t mask = e.block.tab_spacing_mask;
    uint32_t col = current_column(e);
    int controls = controls_before_cursor(f);
    f.cursor_col = static_cast<uint16_t>(col);
    for (;;) {
        if (at_text_end(f)) return Walk::text_end;
        const uint8_t c = char_at_cursor(f);
        if (c == cr) return Walk::line_end;
        if (!cursor_right(e)) return Walk::stuck;
        col = c == tab ? ((col - 1) | mask) + 2 : col + 1;
        f.cursor_col = static_cast<uint16_t>(std::min<uint32_t>(col, 0xFFFF));
        if (takes_no_room(c)) ++controls;
        if (overflows(e, col, controls)) return Walk::overflow;
    }
}

// Back from the overflow to the last space, tab or (with hyphenation) hyphen; the
// cursor ends where the new line is to start.
Found find_break(Editor& e) {
    FileState& f = e.file;
    for (;;) {
        if (!cursor_left(e)) return Found::stuck;
        if (char_before_cursor(f) == cr) return Found::cannot;
        const uint8_t c = char_at_cursor(f);
        if (hyphenation_on(e) && c == '-') {
            if (!cursor_right(e)) return Found::stuck;
            // Refused before the space goes in, so that a failed break leaves the word alone.
            if (current_column(e) + 1u <= f.cur_left_margin) return Found::cannot;
            if (!insert_spaces(e, 1)) return Found::stuck;
            break;
        }
        if (c == ' ' || c == tab) {
            if (!cursor_right(e)) return Found::stuck;
            break;
        }
    }
    f.cursor_col = current_column(e);
    return f.cursor_col <= f.cur_left_margin ? Found::cannot : Found::break_point;
}

// After a break the new line loses its leading spaces and starts at the left margin; if nothing but
// spaces was left of it, the line after joins at once.
bool break_line(Editor& e) {
    FileState& f = e.file;
    if (!insert_break(e)) return false;
    while (!at_text_end(f) && char_at_cursor(f) == ' ') delete_at_cursor(e);
    if (!at_text_end(f) && char_at_cursor(f) == cr) {
        delete_at_cursor(e);
        return true;
    }
    insert_spaces(e, left_indent(f));
    return true;
}

// The paragraph's end: the cursor passes the hard CR; the soft blank line after it goes, and double spacing
// puts a fresh one there.
void end_paragraph(Editor& e) {
    FileState& f = e.file;
    cursor_right(e);
    if (soft_blank_line_at_cursor(f)) {
        delete_at_cursor(e);
        delete_at_cursor(e);
    }
    if (f.double_spacing && insert_spaces(e, 1)) insert_cr(e);
}

// A join that took the last CR of the text puts one back: the paragraph that runs to the end
// of the text still ends its line, now with a hard CR.
bool keep_last_line_end(Editor& e) {
    FileState& f = e.file;
    if (!at_text_end(f) || insert_after(f, cr)) return true;
    e.set_error(err_out_of_memory);
    return false;
}

// The join of a soft line end; the cursor stands before the one space left before the CR.
Next join_lines(Editor& e) {
    FileState& f = e.file;
    if (!cursor_right(e)) return Next::stuck;
    delete_at_cursor(e);  // the CR
    if (soft_blank_line_at_cursor(f)) {
        delete_at_cursor(e);
        delete_at_cursor(e);
    }
    while (!at_text_end(f) && char_at_cursor(f) == ' ') delete_at_cursor(e);
    if (!keep_last_line_end(e)) return Next::stuck;
    if (char_at_cursor(f) == cr) {
        // The next line was empty: its CR ends the paragraph.
        if (!delete_left(e)) return Next::stuck;
        return Next::paragraph_end;
    }
    if (in_sentence_end_set(char_before_that_space(f))) insert_spaces(e, 1);
    return Next::rescan;
}

std::optional<HyphenAnswer> hyphen_answer(uint8_t key) {
    switch (key) {
    case 'Y':
    case 'y':
        return HyphenAnswer::remove;
    case 'N':
    case 'n':
        return HyphenAnswer::keep;
    case key::esc:
        return HyphenAnswer::soft_end;
    default:
        return std::nullopt;  // "*" and any other key ask again
    }
}

// The question about a hyphen at a soft line end. Output comes back while it is asked and goes off again afterwards.
HyphenAnswer ask_about_hyphen(Editor& e) {
    e.screen.output_suppressed = 0;
    e.display.pending_window_redraw = 0xFF;
    redraw_all(e);
    show_change_query(e);
    show_cursor(e);
    std::optional<HyphenAnswer> answer;
    while (!answer) answer = hyphen_answer(get_key(e));
    clear_change_query(e);
    silence_output(e);
    return *answer;
}

// The separators between the halves of a hyphenated word go: the space, the line end and the
// next line's indentation, over a double-spaced blank line. An empty line after it is the
// paragraph's end, not more blanks to swallow: deleting it would glue on the next paragraph.
Next join_word_halves(Editor& e) {
    FileState& f = e.file;
    bool line_end_passed = false;
    for (int i = 0; i < max_joined_separators && !at_text_end(f) &&
                    (separator_at_cursor(e) || punctuation_at_cursor(e));
         ++i) {
        const bool line_end = char_at_cursor(f) == cr;
        if (line_end && line_end_passed) break;
        delete_at_cursor(e);
        if (!line_end) continue;
        line_end_passed = true;
        if (soft_blank_line_at_cursor(f)) {
            delete_at_cursor(e);
            delete_at_cursor(e);
        }
    }
    if (!keep_last_line_end(e)) return Next::stuck;
    if (line_end_passed && !at_text_end(f) && char_at_cursor(f) == cr) {
        // The next line was empty: its CR ends the paragraph, hard.
        while (char_before_cursor(f) == ' ') {
            if (!delete_left(e)) return Next::stuck;
        }
        return Next::paragraph_end;
    }
    return Next::rescan;
}

// A hyphen at a soft line end: joined without it (Y), joined with it as a hyphenated word (N),
// or joined as any soft line end (Esc). The cursor stands between the hyphen and the space.
Next settle_hyphen(Editor& e) {
    switch (ask_about_hyphen(e)) {
    case HyphenAnswer::remove:
        if (!delete_left(e)) return Next::stuck;
        [[fallthrough]];
    case HyphenAnswer::keep:
        return join_word_halves(e);
    case HyphenAnswer::soft_end:
        break;
    }
    return join_lines(e);
}

// The end of a line, the cursor at its CR: a hard end ends the paragraph, a soft one joins the
// next line.
Next end_line(Editor& e) {
    FileState& f = e.file;
    if (char_before_cursor(f) != ' ') return Next::paragraph_end;
    // A soft line end keeps exactly one space.
    if (!cursor_left(e)) return Next::stuck;
    while (char_before_cursor(f) == ' ') {
        if (!delete_left(e)) return Next::stuck;
    }
    if (hyphenation_on(e) && char_before_cursor(f) == '-') return settle_hyphen(e);
    return join_lines(e);
}

Outcome reformat_lines(Editor& e) {
    FileState& f = e.file;
    for (;;) {
        switch (walk_line(e)) {
        case Walk::text_end:
            return Outcome::text_end;
        case Walk::escaped:
            return Outcome::escaped;
        case Walk::stuck:
            return Outcome::stuck;
        case Walk::overflow:
            if (at_text_end(f)) return Outcome::text_end;
            // A line whose last character alone passes the margin is left as it is.
            if (char_at_cursor(f) == cr) break;
            switch (find_break(e)) {
            case Found::cannot:
                return Outcome::cannot_reformat;
            case Found::stuck:
                return Outcome::stuck;
            case Found::break_point:
                break;
            }
            if (!break_line(e)) return Outcome::stuck;
            continue;
        case Walk::line_end:
            break;
        }
        switch (end_line(e)) {
        case Next::paragraph_end:
            end_paragraph(e);
            return Outcome::paragraph_end;
        case Next::stuck:
            return Outcome::stuck;
        case Next::rescan:
            line_start(e);
            break;
        }
    }
}

}  // namespace

void word_wrap_check(Editor& e) {
    FileState& f = e.file;
    if (f.cur_right_margin < 2) return;
    // Typing inside the margin costs nothing more; control codes are counted only past it.
    if (!past_right_margin(f, f.cursor_col)) return;
    if (!overflows(e, f.cursor_col, controls_before_cursor(f))) return;

    int steps = 0;  // back from just after the typed character
    for (;;) {
        if (!cursor_left(e)) return;
        ++steps;
        const uint8_t before = char_before_cursor(f);
        if (before == cr) {
            cannot_reformat(e);
            return;
        }
        const uint8_t here = char_at_cursor(f);
        if (hyphenation_on(e) && before == '-' && here != ' ') {
            // The break goes after a space put behind the hyphen, unless that is refused anyway.
            if (current_column(e) + 1u <= f.cur_left_margin) {
                cannot_reformat(e);
                return;
            }
            if (!insert_spaces(e, 1)) return;
            ++steps;
            break;
        }
        if (here == ' ') {
            if (!cursor_right(e)) return;
            break;
        }
    }
    f.cursor_col = current_column(e);
    if (f.cursor_col <= f.cur_left_margin) {
        cannot_reformat(e);
        return;
    }
    if (!insert_break(e)) return;
    insert_spaces(e, left_indent(f));
    for (int i = 1; i < steps; ++i) cursor_right(e);
    f.cursor_col = current_column(e);
}

void reformat_paragraph(Editor& e) {
    FileState& f = e.file;
    if (f.cur_right_margin == 1) return;
    line_start(e);
    if (at_text_end(f)) {
        e.set_error(err_silent);
        return;
    }
    if (char_at_cursor(f) == cr) {
        line_down(e);
        return;
    }
    Outcome outcome = Outcome::stuck;
    {
        QuietOutput quiet(e);
        indent_first_line(e);
        outcome = reformat_lines(e);
    }
    request_redraw(e, level_window);
    switch (outcome) {
    case Outcome::text_end:
        e.set_error(err_silent);
        break;
    case Outcome::cannot_reformat:
        e.set_error(err_cannot_reformat);
        break;
    case Outcome::paragraph_end:
    case Outcome::escaped:
    case Outcome::stuck:  // "Out of Memory" is already set
        break;
    }
}

void cmd_reformat(Editor& e, uint8_t) { reformat_paragraph(e); }

}  // namespace koz
