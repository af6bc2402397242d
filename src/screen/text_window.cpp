// The text window: keeps the rows of the window in step with the text buffer. Commands only
// raise a redraw level; the display step of the main loop draws, and draws nothing while keys
// are waiting.
#include <algorithm>
#include <cstring>

#include "buffer/text_buffer.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/screen_geometry.h"
#include "screen/split_screen.h"

namespace koz {

using namespace screen_detail;

namespace {


constexpr int shift_unit = 32;
constexpr uint8_t hard_cr_mark = '<';

// Turns text lines into screen rows on either path; one painter serves one drawing step.
//
// Columns here are line columns (0-based, tabs expanded). A row shows the columns from
// `visible_begin` up to `visible_end`; the output position stands at the screen cell of
// `visible_begin` when drawing starts.
class RowPainter {
public:
    explicit RowPainter(Editor& e)
        : e_(e),
          file_(e.file),
          ibm_(e.ibm()),
          tab_mask_(e.block.tab_spacing_mask),
          tab_marks_(e.file.file_mode != 'N'),
          hard_cr_(e.file.hcr_display != 0),
          normal_(e.block.normal_color),
          highlight_(e.block.highlight_color) {
        auto add = [&](uint8_t code) {
            if (code < 0x20) highlighted_ |= 1u << code;
        };
        for (uint8_t code : {uint8_t{0x1A}, e.block_marker, uint8_t{0x08}, uint8_t{0x0C}, uint8_t{0x1B}})
            add(code);
        for (uint8_t code : e.block.toggle_codes) add(code);
        for (uint8_t code : e.block.switch_codes) add(code);
    }

    enum class End { cr, gap, full };

    void begin_row(int visible_begin, int visible_end) {
        col_ = 0;
        prev_ = 0;
        visible_begin_ = visible_begin;
        visible_end_ = visible_end;
    }

    // Reads from `reader` until a CR, until `stop` (the gap) or until the row is full.
    End run(TextReader& reader, TextPos stop) {
        for (;;) {
            if (col_ >= visible_end_) return End::full;
            if (reader.pending == 0 && reader.pos >= stop) return End::gap;
            ReadChar c = next_char(file_, reader);
            if (c.is_cr) return End::cr;
            if (c.ch == text_code::tab) {
                int tab_end = (col_ | tab_mask_) + 1;
                for (int k = col_; k < tab_end && k < visible_end_; ++k) {
                    if (k < visible_begin_) continue;
                    if (k == col_ && tab_marks_)
                        emit_highlighted('I');
                    else
                        emit(' ');
                }
                col_ = tab_end;
            } else {
                if (col_ >= visible_begin_) show(c.ch);
                ++col_;
            }
            prev_ = c.ch;
        }
    }

    // After a CR: the hard-CR mark, then the rest of the row cleared.
    void end_line() {
        if (col_ < visible_begin_) {  // the line ends left of the window
            clear_rest(visible_end_ - visible_begin_);
            return;
        }
        if (hard_cr_ && prev_ != ' ' && col_ < visible_end_) {
            emit(hard_cr_mark);
            ++col_;
        }
        clear_rest(visible_end_ - col_);
    }

    // A row with no line on it.
    void blank_row(int cells) { clear_rest(cells); }

    // Draws a whole line from `start` on the current row.
    void draw_line(TextPos start) {
        TextReader reader{start, 0};
        if (run(reader, ~TextPos{0}) == End::cr) end_line();
    }

    // The cursor's line: the text before the gap, then the text after it.
    void draw_cursor_line(TextPos line_start) {
        if (run_line(line_start, true) == End::cr) end_line();
    }

    // Whether anything of the line shows in line column `col` (0-based), its hard-CR mark
    // included. Nothing is drawn.
    bool reaches(TextPos line_start, bool cursor_line, int col) {
        begin_row(col + 1, col + 1);  // an empty window: every character is skipped
        if (run_line(line_start, cursor_line) == End::full) return true;
        return col_ == col && hard_cr_ && prev_ != ' ';
    }

private:
    End run_line(TextPos line_start, bool cursor_line) {
        TextReader reader{line_start, 0};
        if (!cursor_line) return run(reader, ~TextPos{0});
        End end = run(reader, file_.before_end + 1);
        if (end != End::gap) return end;
        reader = TextReader{file_.after_start, 0};
        return run(reader, ~TextPos{0});
    }

    void emit(uint8_t ch) { put_cell(e_, ch, normal_); }

    void emit_highlighted(uint8_t ch) {
        if (ibm_) {
            put_cell(e_, ch, highlight_);
            return;
        }
        send_terminal_entry(e_, terminal_entry::reverse_video);
        put_cell(e_, ch, highlight_);
        send_terminal_entry(e_, terminal_entry::normal_video);
    }

    void show(uint8_t ch) {
        if (ch >= 0x20 && ch <= 0x7F) {
            emit(ch);
        } else if (ch >= 0x80) {
            uint8_t g = ch <= 0x9F ? e_.block.graphics_table[ch - 0x80] : static_cast<uint8_t>(ch & 0x7F);
            emit(g == graphics_entry_free ? graphics_free_stand_in : g);
        } else if ((highlighted_ >> ch & 1u) || !ibm_) {
            emit_highlighted(static_cast<uint8_t>(ch + 0x40));
        } else {
            emit(ch);  // the adapter has a glyph for it
        }
    }

    // `cells` is what the painter's budget leaves; the terminal erases to the real row end.
    void clear_rest(int cells) {
        if (cells <= 0) return;
        if (ibm_) {
            uint8_t keep = e_.screen.current_attribute;
            e_.screen.current_attribute = normal_;
            fill_spaces(e_, cells + 1);
            e_.screen.current_attribute = keep;
            return;
        }
        erase_to_eol(e_, columns(e_) - e_.screen.terminal_col + 1);
    }

    Editor& e_;
    const FileState& file_;
    bool ibm_;
    int tab_mask_;
    bool tab_marks_;
    bool hard_cr_;
    uint8_t normal_;
    uint8_t highlight_;
    uint32_t highlighted_ = 0;  // control codes shown highlighted, one bit each
    int col_ = 0;
    uint8_t prev_ = 0;
    int visible_begin_ = 0;
    int visible_end_ = 0;
};

// Cells a text row may take: on the terminal the bottom-right cell stays unwritten.
int row_cells(const Editor& e, int text_row) {
    int cells = columns(e);
    if (!e.ibm() && on_last_screen_row(e, text_row + ruler_rows(e))) --cells;
    return cells;
}

// Start of the line after the one that starts at or before `pos`, looking no further than
// `limit`; text_end + 2 (no line) when there is none.
TextPos next_line_start(const FileState& f, TextPos pos, TextPos limit) {
    if (pos <= limit) {
        const void* cr = std::memchr(f.text + pos, text_code::cr, limit - pos + 1);
        if (cr != nullptr) return static_cast<TextPos>(static_cast<const uint8_t*>(cr) - f.text) + 1;
    }
    return f.text_end + 2;
}

bool is_line(const FileState& f, TextPos pos) { return pos <= f.text_end + 1; }

TextPos cursor_line_start(const FileState& f) {
    LineStart ls = line_start_back(f, 1);
    if (ls.kind == LineStartKind::found || ls.kind == LineStartKind::text_start) return ls.pos;
    return f.before_end + 1;
}

void start_row(Editor& e, RowPainter& p, int text_row) {
    if (!e.ibm()) keys_waiting(e);  // a slow terminal must not lose keys typed meanwhile
    position(e, text_row + ruler_rows(e), 0);
    p.begin_row(e.file.hscroll, e.file.hscroll + row_cells(e, text_row));
}

// Draws text rows first..last of the window, 1-based.
void draw_text_rows(Editor& e, int first, int last) {
    if (e.screen.output_suppressed || first > last) return;
    const FileState& f = e.file;
    RowPainter p(e);
    const int cursor_row = f.cursor_row;

    TextPos pos = f.text_end + 2;
    int blank_above = 0;
    if (first < cursor_row) {
        LineStart ls = line_start_back(f, static_cast<uint32_t>(cursor_row - first + 1));
        pos = ls.pos;
        if (ls.kind == LineStartKind::text_start) blank_above = static_cast<int>(ls.lines_missing);
        if (ls.kind == LineStartKind::no_text_before) blank_above = cursor_row - first;
    } else if (first > cursor_row) {
        LineEnd le = line_end_forward(f, static_cast<uint32_t>(first - cursor_row));
        if (le.kind == LineEndKind::found) pos = le.pos;
    }

    for (int row = first; row <= last; ++row) {
        start_row(e, p, row);
        if (row < cursor_row) {
            if (blank_above > 0) {
                --blank_above;
                p.blank_row(row_cells(e, row));
                continue;
            }
            p.draw_line(pos);
            pos = next_line_start(f, pos, f.before_end);
        } else if (row == cursor_row) {
            p.draw_cursor_line(cursor_line_start(f));
            pos = f.after_start <= f.text_end ? next_line_start(f, f.after_start, f.text_end)
                                              : f.text_end + 2;
        } else if (is_line(f, pos)) {
            p.draw_line(pos);
            pos = next_line_start(f, pos, f.text_end);
        } else {
            p.blank_row(row_cells(e, row));
        }
    }
}

// Terminal, typing: only from the character left of the cursor to the end of the row.
void draw_rest_of_line(Editor& e) {
    const FileState& f = e.file;
    if (e.ibm() || f.cursor_screen_col <= 1 || char_before_cursor(f) == text_code::tab ||
        e.screen.output_suppressed) {
        draw_text_rows(e, f.cursor_row, f.cursor_row);
        return;
    }
    keys_waiting(e);
    RowPainter p(e);
    position(e, f.cursor_row + ruler_rows(e), f.cursor_screen_col - 2);
    p.begin_row(f.cursor_col - 2, f.hscroll + row_cells(e, f.cursor_row));
    p.draw_cursor_line(cursor_line_start(f));
}

void carry_out(Editor& e, uint8_t level) {
    const FileState& f = e.file;
    switch (level) {
    case 0:
        return;
    case level_rest_of_line:
        draw_rest_of_line(e);
        return;
    case level_cursor_line:
        draw_cursor_line(e);
        return;
    case level_to_bottom: {
        if (e.ibm()) break;
        int from = f.cursor_row - (f.double_spacing ? 2 : 1);
        if (from <= 0) break;
        draw_text_rows(e, from, e.screen.window_rows);
        return;
    }
    default:
        break;
    }
    redraw_window(e);
}

// Terminal: the bottom row was drawn one cell short. When a scroll has just moved it up one
// row it is an ordinary row, so its last cell is drawn now. The line on it is the one
// window_rows - cursor_row lines below the cursor line (the cursor has not moved yet).
void complete_row_moved_up(Editor& e) {
    const FileState& f = e.file;
    const int bottom = e.screen.window_rows;
    if (e.screen.output_suppressed || bottom < 2 || row_cells(e, bottom) == columns(e)) return;
    const bool cursor_line = f.cursor_row >= bottom;
    TextPos start = 0;
    if (cursor_line) {
        start = cursor_line_start(f);
    } else {
        LineEnd le = line_end_forward(f, static_cast<uint32_t>(bottom - f.cursor_row));
        if (le.kind != LineEndKind::found) return;
        start = le.pos;
    }
    // A line that stops short of the last column left that cell blank: nothing to send.
    const int last = f.hscroll + columns(e) - 1;
    RowPainter p(e);
    if (!p.reaches(start, cursor_line, last)) return;
    position(e, bottom - 1 + ruler_rows(e), columns(e) - 1);
    p.begin_row(last, last + 1);
    if (cursor_line)
        p.draw_cursor_line(start);
    else
        p.draw_line(start);
}

int round_up(int v, int unit) { return (v + unit - 1) / unit * unit; }

// The shift moves by 32 columns; a screen narrower than that shifts by what it can show.
int shift_step(const Editor& e) {
    int step = shift_unit;
    while (step > columns(e)) step >>= 1;
    return step;
}

void scroll_window(Editor& e, bool up) {
    ScreenState& s = e.screen;
    if (e.ibm()) {
        if (s.output_suppressed) {
            request_redraw(e, level_window);
            return;
        }
        complete_pending_line(e);
        int base = s.lower_window_active ? s.window_lines : 0;
        int top = screen_row_of(e, first_text_row(e));
        int bottom = std::min(base + s.window_lines - 1, rows(e) - 1);
        if (top > bottom) {
            request_redraw(e, level_window);
            return;
        }
        platform::VideoMemory& v = e.platform.video();
        if (up)
            v.scroll_up(top, 0, bottom, columns(e) - 1, e.block.normal_color);
        else
            v.scroll_down(top, 0, bottom, columns(e) - 1, e.block.normal_color);
        request_redraw(e, level_cursor_line);
        return;
    }
    complete_pending_line(e);
    if (s.window_split || s.files_split) {
        request_redraw(e, level_window);
        return;
    }
    position(e, first_text_row(e), 0);
    if (!send_terminal_entry(e, up ? terminal_entry::delete_line : terminal_entry::insert_line)) {
        request_redraw(e, level_window);
        return;
    }
    if (up)
        complete_row_moved_up(e);
    else
        clear_pushed_last_cell(e);
    request_redraw(e, level_cursor_line);
}

}  // namespace

void request_redraw(Editor& e, uint8_t level) {
    DisplayState& d = e.display;
    d.redraw_level = level == level_none ? level_none : std::max(d.redraw_level, level);
}

void fit_window(Editor& e) {
    FileState& f = e.file;
    const int window_rows = e.screen.window_rows;
    if (f.cursor_row < 1) f.cursor_row = 1;
    if (f.cursor_row - 1 >= window_rows) f.cursor_row = static_cast<uint8_t>(window_rows);
    if (f.cursor_row > 1) {
        LineStart ls = line_start_back(f, f.cursor_row);
        if (ls.kind == LineStartKind::no_text_before)
            f.cursor_row = 1;
        else if (ls.kind == LineStartKind::text_start)
            f.cursor_row = static_cast<uint8_t>(f.cursor_row - ls.lines_missing);
    }

    f.cursor_col = compute_cursor_col(f, e.block.tab_spacing_mask);
    const int cols = columns(e);
    const int step = shift_step(e);
    if (f.cursor_screen_col < 1) f.cursor_screen_col = 1;
    if (f.cursor_screen_col > cols) f.cursor_screen_col = static_cast<uint8_t>(cols);
    int cursor_col = f.cursor_col;
    int hscroll = f.hscroll;
    int a = round_up(std::max(cursor_col - f.cursor_screen_col, 0), step);
    if (a > hscroll)
        hscroll = a;
    else if (cursor_col <= hscroll)
        hscroll = (cursor_col - 1) / step * step;
    if (cursor_col - hscroll < 1 || cursor_col - hscroll > cols)  // stale screen column
        hscroll = (cursor_col - 1) / step * step;
    f.hscroll = static_cast<uint16_t>(hscroll);
    f.cursor_screen_col = static_cast<uint8_t>(cursor_col - hscroll);

    DisplayState& d = e.display;
    if (pages_counted(f, e.cur_page_length)) {
        d.page_shown = static_cast<uint16_t>((f.line_number - 1) / e.cur_page_length + 1);
        d.line_shown = static_cast<uint16_t>((f.line_number - 1) % e.cur_page_length + 1);
    } else {
        d.page_shown = 0;
        d.line_shown = f.line_number;
    }
}

void update_display(Editor& e) {
    DisplayState& d = e.display;
    bool queued = keys_waiting(e);
    if (!queued) {
        if (d.pending_window_redraw) {
            d.pending_window_redraw = 0;
            redraw_all(e);
            return;
        }
        // Drawing much of the window goes out as one large update, and the numbers go with it;
        // typing and moving within the window leave them until the keyboard rests.
        if (d.redraw_level == level_to_bottom || d.redraw_level == level_window)
            draw_position_numbers(e);
        else
            d.numbers_owed = 0xFF;
        if (d.pending_line_redraw) {
            d.pending_line_redraw = 0;
            uint8_t level = d.redraw_level == level_to_bottom || d.redraw_level == level_window
                                ? d.redraw_level
                                : level_cursor_line;
            carry_out(e, level);
            return;
        }
    }
    switch (d.redraw_level) {
    case 0:
        return;
    case level_rest_of_line:
    case level_cursor_line:
        if (queued) {
            d.pending_line_redraw = 0xFF;
            return;
        }
        break;
    default:
        if (queued) {
            d.pending_window_redraw = 0xFF;
            return;
        }
        break;
    }
    carry_out(e, d.redraw_level);
}

void show_cursor(Editor& e) {
    const FileState& f = e.file;
    place_text_cursor(e);
    if (f.hcr_display && char_at_cursor(f) == text_code::cr) {
        // A partial redraw may have left the mark of the old line end at the cursor. The end
        // of the text shows its mark as a line end does: a blank here would stay behind when
        // the cursor moves off it.
        bool soft = char_before_cursor(f) == ' ';
        uint32_t before = e.screen.output_offset;
        uint16_t before_col = e.screen.terminal_col;
        uint8_t keep = e.screen.current_attribute;
        e.screen.current_attribute = e.block.normal_color;
        put_char_except_last_cell(e, soft ? ' ' : hard_cr_mark);
        e.screen.current_attribute = keep;
        bool moved = e.ibm() ? e.screen.output_offset != before : e.screen.terminal_col != before_col;
        if (moved) put_char(e, 0x08);
    }
    set_hw_cursor_to_text(e);
}

void draw_owed_numbers(Editor& e) {
    if (!e.display.numbers_owed) return;
    draw_position_numbers(e);
    // On the terminal path writing them moved the cursor; direct video leaves it alone.
    if (!e.ibm()) place_text_cursor(e);
}

void idle_redraw(Editor& e) {
    if (e.display.idle_done) return;
    e.display.idle_done = 0xFF;
    redraw_all(e);
    ruler_mark_cursor(e);
    show_cursor(e);
}

void redraw_window(Editor& e) {
    draw_ruler(e);
    draw_text_rows(e, 1, e.screen.window_rows);
    DisplayState& d = e.display;
    d.redraw_level = 0;
    d.pending_line_redraw = 0;
    d.idle_done = 0xFF;
}

void redraw_all(Editor& e) {
    fit_window(e);
    draw_header(e);
    draw_position_numbers(e);
    redraw_window(e);
}

void redraw_top_row(Editor& e) { draw_text_rows(e, 1, 1); }

void draw_cursor_line(Editor& e) { draw_text_rows(e, e.file.cursor_row, e.file.cursor_row); }

void complete_pending_line(Editor& e) {
    if (!e.display.pending_line_redraw) return;
    e.display.pending_line_redraw = 0;
    draw_cursor_line(e);
}

void scroll_window_up(Editor& e) { scroll_window(e, true); }

void scroll_window_down(Editor& e) { scroll_window(e, false); }

void clear_pushed_last_cell(Editor& e) {
    const int bottom = e.screen.window_rows;
    if (e.ibm() || row_cells(e, bottom) == columns(e)) return;
    position(e, bottom + ruler_rows(e), columns(e) - 1);
    erase_to_eol(e, 2);
}

void shifted_line_redraw(Editor& e) {
    request_redraw(e, level_cursor_line);
    e.display.idle_done = 0;
}

void shift_check(Editor& e) {
    if (e.file.hscroll != 0) shifted_line_redraw(e);
}

void adopt_screen_size(Editor& e) {
    if (e.ibm()) {
        platform::VideoMemory& v = e.platform.video();
        auto new_rows = static_cast<uint8_t>(v.rows_minus_one() + 1);
        // In the tall mode screen_rows differs from screen_lines, which the exit path needs.
        if (e.screen.screen_rows == e.block.screen_lines) e.block.screen_lines = new_rows;
        e.block.screen_columns = v.columns();
        e.screen.screen_rows = new_rows;
    }
    compute_window_geometry(e);
    if (e.file.cursor_screen_col > columns(e)) e.file.cursor_screen_col = static_cast<uint8_t>(columns(e));
    use_normal(e);
    clear_screen(e);
    redraw_screen(e);  // both windows of a split screen, laid out for the new size
    // Called from the key wait: no main-loop pass follows to put the cursor back.
    ruler_mark_cursor(e);
    show_cursor(e);
}

}  // namespace koz
