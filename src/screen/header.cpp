// The header line (file, mode, position, toggles, indicator area) and the ruler row.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "buffer/text_buffer.h"
#include "screen/screen.h"
#include "screen/markup_text.h"
#include "screen/number_text.h"
#include "screen/screen_geometry.h"
#include "screen/split_screen.h"

namespace koz {

using namespace screen_detail;

namespace {

constexpr int file_field_col = 1;
constexpr int page_label_col = 22;
constexpr int page_number_col = 25;
constexpr int line_label_col = 30;
constexpr int column_number_end = 46;  // one past the column number's field
constexpr int insert_col = 46, variable_tabs_col = 52, hyphenation_col = 55, auto_indent_col = 58,
              double_spacing_col = 61, margin_release_col = 64;
constexpr int indicator_col = 68;
constexpr int prefix_key_col = 71;
constexpr int prefix_field_cells = 5;
constexpr int number_cells = 5;

// The fixed part: a first byte for the "*" (overwritten before printing), 29 spaces, "Ln", six
// spaces, "Cl", two spaces, and the rest of the row cleared.
constexpr auto header_template = markup_text<"*                             Ln      Cl  \n">();

bool pages_mode(const Editor& e) { return e.file.file_mode != 'N'; }

// The header's fields sit at fixed columns: on a narrow screen what lies past the last column
// is not seen (direct video would otherwise run on into the next row).
void put_clipped(Editor& e, int col, std::string_view text) {
    position(e, 0, col);
    const auto room = static_cast<size_t>(std::max(columns(e) - col, 0));
    put_text(e, text.substr(0, std::min(text.size(), room)));
}

void header_text_at(Editor& e, int col, std::string_view text, bool highlight = false) {
    if (highlight)
        use_highlight(e);
    else
        use_header(e);
    put_clipped(e, col, text);
    use_normal(e);
}

void toggle_field(Editor& e, int col, bool on, std::string_view text) {
    if (header_shown(e)) header_text_at(e, col, on ? text : "   ");
}

// Decimal without leading zeros, left-aligned in five cells.
void append_number(std::string& s, uint16_t value) {
    std::array<char, number_cells> digits{};
    s.append(digits.data(), format_number(value, number_cells, digits.data()));
}

uint8_t ruler_char(const Editor& e, int cell) {
    const FileState& f = e.file;
    int c = f.hscroll + cell + 1;
    if (f.variable_tabs_on) {
        if (c < 256 && std::find(e.block.variable_tabs.begin(), e.block.variable_tabs.end(), c) !=
                           e.block.variable_tabs.end())
            return 'T';
    } else if (((c - 1) & e.block.tab_spacing_mask) == 0) {
        return 'I';
    }
    int right = f.cur_right_margin;
    if (c >= 256) return right != 0 ? '.' : '-';
    if (right != 0) {
        if (c == right) return ']';
        if (c > right) return '.';
    }
    if (c == f.cur_left_margin) return '[';
    if (c < f.cur_left_margin) return '.';
    return '-';
}

// What lies under the indicator area when the header is hidden is drawn again.
void restore_under_indicator(Editor& e) {
    if (ruler_shown(e))
        draw_ruler(e);
    else
        redraw_top_row(e);
}

void show_indicator(Editor& e, std::string_view text) {
    header_text_at(e, indicator_col, text, true);
    e.display.indicator_dirty = 0xFF;
}

// Whether the text has a line for every row above the cursor.
bool lines_fill_window(const Editor& e) {
    int row = e.file.cursor_row;
    if (row <= 1) return true;
    LineStart ls = line_start_back(e.file, static_cast<uint32_t>(row));
    return ls.kind == LineStartKind::found ||
           (ls.kind == LineStartKind::text_start && ls.lines_missing == 0);
}

// ^OQ and ^OT keep every text line on its screen row; these are the steps for one window.
void header_switched(Editor& e) {
    FileState& f = e.file;
    if (!header_shown(e)) {
        if (f.cursor_row != e.screen.window_rows) ++f.cursor_row;
    } else if (f.cursor_row > 1) {
        --f.cursor_row;
    }
    redraw_all(e);
}

void ruler_switched(Editor& e) {
    FileState& f = e.file;
    if (ruler_shown(e)) {
        // The ruler covers the old top line; every other line stays where it was.
        if (f.cursor_row > 1) {
            --f.cursor_row;
            draw_ruler(e);
        } else {
            redraw_all(e);
        }
        return;
    }
    bool moved = f.cursor_row != e.screen.window_rows;
    if (moved) ++f.cursor_row;
    // The former ruler row now shows the line above the old top line, if there is one.
    if (moved && lines_fill_window(e))
        redraw_top_row(e);
    else
        redraw_all(e);
}

// With both files on the screen both windows change together.
void in_each_file_window(Editor& e, void (*steps)(Editor&)) {
    steps(e);
    if (!e.screen.files_split) return;
    switch_files(e);
    steps(e);
    switch_files(e);
}

}  // namespace

void draw_header(Editor& e) {
    if (!header_shown(e)) return;
    std::array<uint8_t, header_template.size()> tmpl = header_template;
    tmpl[0] = e.two_files ? '*' : ' ';
    position(e, 0, 0);
    print_header_text(e, tmpl.data());
    draw_file_field(e);
    const char* label = "   ";
    if (pages_mode(e))
        label = "Pg ";
    else if (e.cur_page_length == 0)
        label = "OP ";
    header_text_at(e, page_label_col, label);
    draw_insert_field(e);
    draw_variable_tabs_field(e);
    draw_hyphenation_field(e);
    draw_auto_indent_field(e);
    draw_double_spacing_field(e);
    draw_margin_release_field(e);
    // The template left the indicator area in the header colour; the main loop blanks it.
    e.display.indicator_dirty = 0xFF;
}

void draw_file_field(Editor& e) {
    if (!header_shown(e)) return;
    const FileState& f = e.file;
    use_header(e);
    // All of columns 1-20: a shorter name must not leave pieces of a longer one.
    put_clipped(e, file_field_col, std::string(20, ' '));
    std::string field{f.file_name[0], ':'};
    size_t length = strnlen(f.file_name.data(), f.file_name.size());
    if (length <= 2) {
        field += "untitled";
    } else {
        // Only the last component is shown.
        std::string_view name(f.file_name.data() + 2, length - 2);
        size_t slash = name.rfind('\\');
        field += name.substr(slash == std::string_view::npos ? 0 : slash + 1);
    }
    field += "  /";
    field += static_cast<char>(f.file_mode);
    put_clipped(e, file_field_col, field);
    use_normal(e);
}

void draw_position_numbers(Editor& e) {
    e.display.numbers_owed = 0;
    if (!header_shown(e)) return;
    // Shown even while output is off: a quiet macro still moves the position.
    uint8_t suppressed = e.screen.output_suppressed;
    e.screen.output_suppressed = 0;
    // One run from the first number to the last, labels included, costs one positioning.
    bool pages = pages_mode(e);
    std::string run;
    if (pages) append_number(run, e.display.page_shown);
    run += "Ln ";
    append_number(run, e.display.line_shown);
    run += "Cl ";
    append_number(run, e.file.cursor_col);
    use_header(e);
    put_clipped(e, pages ? page_number_col : line_label_col, run);
    use_normal(e);
    static_assert(page_number_col + number_cells == line_label_col);
    static_assert(line_label_col + 3 + number_cells + 3 + number_cells == column_number_end);
    e.screen.output_suppressed = suppressed;
}

void draw_insert_field(Editor& e) { toggle_field(e, insert_col, e.file.insert_mode, "INS"); }

void draw_variable_tabs_field(Editor& e) {
    toggle_field(e, variable_tabs_col, e.file.variable_tabs_on, "vt ");
}

void draw_hyphenation_field(Editor& e) {
    toggle_field(e, hyphenation_col, e.block.default_hyphenation && pages_mode(e), "hy ");
}

void draw_auto_indent_field(Editor& e) { toggle_field(e, auto_indent_col, e.file.auto_indent, "AI "); }

void draw_double_spacing_field(Editor& e) {
    toggle_field(e, double_spacing_col, e.file.double_spacing, "DS ");
}

void draw_margin_release_field(Editor& e) {
    toggle_field(e, margin_release_col, e.file.saved_right_margin != 1, "MR ");
}

void echo_prefix(Editor& e, const char* text) {
    std::array<char, 4> field = {' ', ' ', ' ', ' '};
    for (size_t i = 0; i < field.size() && text[i] != 0; ++i) field[i] = text[i];
    show_indicator(e, {field.data(), field.size()});
    position(e, 0, prefix_key_col);
    set_hw_cursor_to_output(e);
}

void echo_prefix_key(Editor& e, uint8_t key) {
    if (key >= 0x7F || key == 0x1B) return;
    uint8_t shown = key < 0x20 ? static_cast<uint8_t>(key + 0x40) : key;
    if (shown >= 'a' && shown <= 'z') shown = static_cast<uint8_t>(shown - 0x20);
    header_text_at(e, prefix_key_col, std::string_view(reinterpret_cast<const char*>(&shown), 1), true);
    e.display.indicator_dirty = 0xFF;
}

void clear_prefix_field(Editor& e) {
    // Blanked only when something was written there: the main loop asks at every pass.
    if (!e.display.indicator_dirty) return;
    e.display.indicator_dirty = 0;
    if (!header_shown(e)) {
        restore_under_indicator(e);
        return;
    }
    header_text_at(e, indicator_col, std::string(prefix_field_cells, ' '), true);
}

void show_wait(Editor& e) {
    show_indicator(e, "Wait...");
    position(e, 0, indicator_col);
    set_hw_cursor_to_output(e);
}

void clear_wait(Editor& e) {
    if (!header_shown(e)) {
        restore_under_indicator(e);
        return;
    }
    header_text_at(e, indicator_col, "       ");
}

void show_ready(Editor& e) { show_indicator(e, "Rdy"); }

void show_change_query(Editor& e) { show_indicator(e, "Chg (Y/N,*)?"); }

void clear_change_query(Editor& e) {
    if (!header_shown(e)) {
        restore_under_indicator(e);
        return;
    }
    header_text_at(e, indicator_col, "            ");
    e.display.indicator_dirty = 0xFF;
}

void draw_ruler(Editor& e) {
    if (!ruler_shown(e)) return;
    std::array<uint8_t, 257> line{};
    int cols = columns(e);
    for (int k = 0; k < cols; ++k) line[static_cast<size_t>(k)] = ruler_char(e, k);
    line[static_cast<size_t>(cols)] = markup::end;
    position(e, 1, 0);
    print_header_text(e, line.data());
    e.display.ruler_mark_cell = -1;
}

void ruler_mark_cursor(Editor& e) {
    if (!ruler_shown(e)) return;
    int cell = e.file.cursor_col - e.file.hscroll - 1;
    if (cell < 0 || cell >= columns(e)) return;
    position(e, 1, cell);
    use_highlight(e);
    put_char(e, e.ibm() ? 0x1F : 'v');
    use_normal(e);
    e.display.ruler_mark_cell = static_cast<int16_t>(cell);
}

void ruler_unmark_cursor(Editor& e) {
    int cell = e.display.ruler_mark_cell;
    e.display.ruler_mark_cell = -1;
    if (!ruler_shown(e) || cell < 0 || cell >= columns(e)) return;
    position(e, 1, cell);
    use_header(e);
    put_char(e, ruler_char(e, cell));
    use_normal(e);
}

void toggle_header(Editor& e) {
    e.block.suppress_header = header_shown(e) ? 0xFF : 0x00;
    compute_window_geometry(e);
    in_each_file_window(e, header_switched);
}

void toggle_ruler(Editor& e) {
    e.block.default_ruler = ruler_shown(e) ? 0x00 : 0xFF;
    compute_window_geometry(e);
    in_each_file_window(e, ruler_switched);
}

}  // namespace koz
