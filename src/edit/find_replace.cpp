#include "edit/find_replace.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "core/prompts.h"
#include "edit/insert_delete.h"
#include "edit/movement.h"
#include "platform/chars.h"
#include "screen/screen.h"

namespace koz {

namespace {


constexpr uint8_t fold(uint8_t c) { return ascii_upper(c); }

// One character of the text as the search sees it: a stored byte and, for a packed pair,
// which of its two characters (half 1 is the space).
struct CharAt {
    TextPos pos;
    uint8_t half;
    bool operator==(const CharAt&) const = default;
};

// Walks the characters of the text, stepping over the gap.
class TextView {
public:
    explicit TextView(const FileState& f) : f_(f) {}

    CharAt first() const { return {f_.before_end >= f_.text_start ? f_.text_start : f_.after_start, 0}; }
    CharAt cursor() const { return {f_.after_start, 0}; }
    CharAt end() const { return {f_.text_end + 1, 0}; }

    uint8_t at(CharAt c) const {
        if (c.half) return text_code::space;
        const uint8_t code = f_.text[c.pos];
        return is_packed_pair(code) ? static_cast<uint8_t>(code & 0x7F) : code;
    }
    // Pre: c is not end().
    void next(CharAt& c) const {
        if (c.half == 0 && is_packed_pair(f_.text[c.pos])) {
            c.half = 1;
            return;
        }
        c.half = 0;
        if (++c.pos == f_.before_end + 1) c.pos = f_.after_start;
    }
    // Pre: c is not first().
    void prev(CharAt& c) const {
        if (c.half) {
            c.half = 0;
            return;
        }
        c.pos = c.pos == f_.after_start ? f_.before_end : c.pos - 1;
        c.half = is_packed_pair(f_.text[c.pos]) ? 1 : 0;
    }

private:
    const FileState& f_;
};

enum class Fit : uint8_t { match, mismatch, no_room };

class Matcher {
public:
    explicit Matcher(const Editor& e) : fs_(e.find), view_(e.file), wildcard_(e.block.wildcard_char) {}

    // The string against the characters from c on; they must all lie before limit.
    Fit try_at(CharAt c, CharAt limit) const {
        for (int i = 0; i < fs_.find_length; ++i) {
            if (c == limit) return Fit::no_room;
            uint8_t ch = view_.at(c);
            if (fs_.ignore_case) ch = fold(ch);
            const uint8_t want = fs_.find_string[static_cast<size_t>(i)];
            // The wildcard is an ordinary character in the first position.
            if (ch != want && (i == 0 || want != wildcard_)) return Fit::mismatch;
            view_.next(c);
        }
        return Fit::match;
    }

    // Pre: start lies at or after the cursor.
    std::optional<CharAt> forward(const FileState& f, CharAt start) const {
        if (raw_scan_safe()) return forward_raw(f, start);
        const CharAt end = view_.end();
        for (CharAt c = start; c != end; view_.next(c)) {
            const Fit fit = try_at(c, end);
            if (fit == Fit::match) return c;
            if (fit == Fit::no_room) break;  // later starts end later still
        }
        return std::nullopt;
    }

    // Candidates from the (skip + 1)-th character before the cursor down to the first.
    std::optional<CharAt> backward(uint32_t skip, CharAt limit) const {
        const CharAt first = view_.first();
        CharAt c = view_.cursor();
        for (uint32_t i = 0; i <= skip; ++i) {
            if (c == first) return std::nullopt;
            view_.prev(c);
        }
        for (;;) {
            if (try_at(c, limit) == Fit::match) return c;
            if (c == first) return std::nullopt;
            view_.prev(c);
        }
    }

    const TextView& view() const { return view_; }

private:
    // The first character can be looked for among the raw bytes only when it cannot be hiding
    // in a packed pair: the character after it must match nothing but a non-space.
    bool raw_scan_safe() const {
        const auto& s = fs_.find_string;
        return !fs_.ignore_case && fs_.find_length >= 2 && s[0] != text_code::space &&
               s[1] != text_code::space && s[1] != wildcard_;
    }

    std::optional<CharAt> forward_raw(const FileState& f, CharAt start) const {
        const uint8_t first = fs_.find_string[0];
        // A space half never holds the first character.
        TextPos p = start.half ? start.pos + 1 : start.pos;
        while (p <= f.text_end) {
            const void* hit = std::memchr(f.text + p, first, f.text_end + 1 - p);
            if (!hit) break;
            p = static_cast<TextPos>(static_cast<const uint8_t*>(hit) - f.text);
            const Fit fit = try_at({p, 0}, view_.end());
            if (fit == Fit::match) return CharAt{p, 0};
            if (fit == Fit::no_room) break;
            ++p;
        }
        return std::nullopt;
    }

    const FindState& fs_;
    TextView view_;
    uint8_t wildcard_;
};

// Puts the cursor on the match, splitting a packed pair whose space begins it.
bool go_to_match(Editor& e, CharAt hit) {
    FileState& f = e.file;
    const bool forward = hit.pos >= f.after_start;
    if (forward) {
        const TextPos old = f.before_end + 1;
        if (hit.pos > f.after_start) move_forward_past(f, hit.pos - 1);
        count_lines_from(f, old, e.cur_page_length);
    } else {
        const TextPos old = f.after_start;
        const TextPos to = hit.half ? hit.pos + 1 : hit.pos;
        if (to <= f.before_end) move_back_to(f, to);
        count_lines_back(f, old, e.cur_page_length);
    }
    if (hit.half) {
        // Lines are counted already; a compression here moves nothing they depend on.
        if (!ensure_room(f)) {
            e.set_error(err_out_of_memory);
            return false;
        }
        forward ? step_forward(f) : step_backward(f);
    }
    f.cursor_row = static_cast<uint8_t>(std::max(1, e.screen.window_rows / 2));
    f.cursor_screen_col = e.block.screen_columns;
    return true;
}

// Replace mode searches from the cursor itself (the text after a replacement) and, going
// backward, leaves out `skip` characters before the cursor and ends matches there.
bool search_step(Editor& e, bool replacing, uint32_t skip) {
    const FindState& fs = e.find;
    if (fs.find_length == 0) return false;
    const Matcher m(e);
    const TextView& view = m.view();
    std::optional<CharAt> hit;
    if (fs.search_backward) {
        hit = m.backward(replacing ? skip : 0, replacing ? view.cursor() : view.end());
    } else {
        CharAt start = view.cursor();
        if (!replacing && start != view.end()) view.next(start);
        hit = m.forward(e.file, start);
    }
    if (!hit) {
        e.set_error(err_not_found);
        return false;
    }
    return go_to_match(e, *hit);
}

void find_step(Editor& e) {
    if (search_step(e, false, 0)) request_redraw(e, level_window);
}

// False when there is nothing to search for: "Error" after a bad option, or the entry had no
// characters at all (find_length stays 0 either way).
bool read_find_string(Editor& e) {
    FindState& fs = e.find;
    show_text_prompt(e, "Find string: ");
    const uint8_t n = read_line(e, text_line_limit);
    fs.find_length = 0;
    if (n == 0) return false;
    const auto* line = reinterpret_cast<const uint8_t*>(e.input_line.data());
    const bool default_fold = e.block.default_ignore_case != 0;
    fs.replace_mode = false;
    fs.ignore_case = default_fold;
    fs.search_backward = false;
    uint8_t i = 0;
    if (line[0] == '/') {
        for (i = 1; i < n && line[i] != '/'; ++i) {
            switch (fold(line[i])) {
            case 'I':
                fs.ignore_case = !default_fold;
                break;
            case 'B':
                fs.search_backward = true;
                break;
            default:
                e.set_error(err_general);
                return false;
            }
        }
        if (i == n) return true;  // no closing slash: an empty find string
        ++i;
    }
    for (; i < n; ++i) fs.find_string[fs.find_length++] = fs.ignore_case ? fold(line[i]) : line[i];
    return true;
}

enum class Step : uint8_t { done, failed, stop };

// One replace command, from its first step to the end of its loop.
struct ReplaceRun {
    Editor& e;
    uint32_t skip;            // characters before the cursor a backward step leaves out
    bool suppressed = false;  // this run switched screen output off

    void suppress() {
        silence_output(e);
        suppressed = true;
    }
};

bool contains_cr(const std::array<uint8_t, FindState::max_length>& s, uint8_t length) {
    return std::find(s.begin(), s.begin() + length, text_code::cr) != s.begin() + length;
}

bool replace_match(ReplaceRun& run) {
    Editor& e = run.e;
    FileState& f = e.file;
    const FindState& fs = e.find;
    bool ok = true;
    for (int i = 0; ok && i < fs.find_length; ++i) {
        if (!delete_at_cursor(e)) {
            e.set_error(err_general);
            ok = false;
        }
    }
    // After a failure the rest would fail as well: the gap is empty and the text compressed.
    for (int i = 0; ok && i < fs.replace_length; ++i) {
        const uint8_t c = fs.replace_string[static_cast<size_t>(i)];
        if (!insert_char(f, c)) {
            e.set_error(err_out_of_memory);
            ok = false;
        } else if (c == text_code::cr) {
            ++f.line_number;
        } else if (c == text_code::form_feed && pages_counted(f, e.cur_page_length)) {
            f.line_number = next_page_line(f.line_number, e.cur_page_length);
        }
    }
    f.cursor_screen_col = e.block.screen_columns;
    const bool lines_change = contains_cr(fs.find_string, fs.find_length) ||
                              contains_cr(fs.replace_string, fs.replace_length);
    request_redraw(e, lines_change ? level_window : level_cursor_line);
    run.skip = fs.replace_length;
    return ok;
}

// The answer N: forward, past the match; backward, the next step looks before it.
Step skip_match(ReplaceRun& run) {
    Editor& e = run.e;
    if (e.find.search_backward) {
        run.skip = 0;
        return Step::done;
    }
    for (int i = 0; i < e.find.find_length; ++i) {
        if (!cursor_right(e)) return e.error_code ? Step::stop : Step::done;
    }
    return Step::done;
}

Step replace_step(ReplaceRun& run) {
    Editor& e = run.e;
    FindState& fs = e.find;
    if (!search_step(e, true, run.skip)) return Step::failed;
    // While output is off nothing would be drawn; the end of the run redraws once.
    if (!e.screen.output_suppressed) redraw_all(e);
    if (fs.ask_each) {
        if (e.screen.output_suppressed) {
            e.screen.output_suppressed = 0;
            e.display.pending_window_redraw = 0xFF;
            update_display(e);
        }
        switch (ask_change(e)) {
        case key::esc:
            return Step::stop;
        case 'N':
            return skip_match(run);
        case '*':
            fs.ask_each = false;
            run.suppress();
            break;
        default:  // Y
            break;
        }
    }
    return replace_match(run) ? Step::done : Step::stop;
}

// Only Esc ends a replace early; any other key typed meanwhile is dropped.
bool esc_typed(Editor& e) {
    for (uint8_t k = get_key_nowait(e); k != 0; k = get_key_nowait(e)) {
        if (k == key::esc) return true;
    }
    return false;
}

void replace_rest(ReplaceRun& run) {
    Editor& e = run.e;
    while (!esc_typed(e)) {
        const Step s = replace_step(run);
        if (s == Step::failed) {
            // Running out of matches after at least one step is no error.
            if (e.error_code == err_not_found) e.error_code = err_none;
            return;
        }
        if (s == Step::stop) return;
    }
}

void end_run(ReplaceRun& run) {
    if (run.suppressed) restore_output(run.e);
    request_redraw(run.e, level_window);
}

}  // namespace

uint8_t ask_change(Editor& e) {
    show_change_query(e);
    show_cursor(e);
    uint8_t k = 0;
    while (k != 'Y' && k != 'N' && k != key::esc && k != '*') k = fold(get_key(e));
    clear_change_query(e);
    return k;
}

void cmd_find(Editor& e, uint8_t) {
    if (!read_find_string(e)) {
        if (e.error_code == err_none) redraw_top_row(e);
        return;
    }
    redraw_top_row(e);
    find_step(e);
}

void cmd_find_replace(Editor& e, uint8_t) {
    FindState& fs = e.find;
    if (!read_find_string(e) || fs.find_length == 0) {
        if (e.error_code == err_none) redraw_top_row(e);
        return;
    }
    show_text_prompt(e, "Change to: ");
    const uint8_t n = read_line(e, text_line_limit);
    std::memcpy(fs.replace_string.data(), e.input_line.data(), n);
    fs.replace_length = n;
    fs.replace_mode = true;
    redraw_top_row(e);

    fs.ask_each = true;
    // Nothing has been inserted before the cursor yet, so the first step leaves nothing out.
    ReplaceRun run{e, 0};
    // Inside a macro nobody is there to answer.
    if (e.keys.macro_playing) {
        fs.ask_each = false;
        run.suppress();
    }
    if (replace_step(run) == Step::done) replace_rest(run);
    end_run(run);
}

void cmd_repeat_find(Editor& e, uint8_t) {
    FindState& fs = e.find;
    if (fs.find_length == 0) return;
    fs.ask_each = true;
    if (!fs.replace_mode) {
        find_step(e);
        return;
    }
    ReplaceRun run{e, fs.replace_length};
    const Step s = replace_step(run);
    if (fs.ask_each) return;
    // Answered "*": on as a replace-all.
    if (s == Step::done) replace_rest(run);
    end_run(run);
}

}  // namespace koz
