// The screen driver: every character the editor shows goes out here, either as cells in video
// memory (direct video) or as bytes and control sequences to the DOS console (terminal).
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/chars.h"
#include "screen/screen.h"
#include "screen/screen_geometry.h"
#include "screen/split_screen.h"

namespace koz {

using namespace screen_detail;

namespace {

constexpr uint8_t backspace = 0x08;
// The DOS screen save block: 0x2D6 paragraphs.
constexpr uint32_t dos_screen_cells = 5808;

// Saturates instead of wrapping, so 300 becomes 255 and -1 becomes 0.
uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The screen's cell count; direct-video writes at or past this index are dropped.
uint32_t area_cells(const Editor& e) { return static_cast<uint32_t>(columns(e) * rows(e)); }

// Maps the 1-based terminal_entry numbers onto TerminalTable's members, in that order.
const TerminalString& entry(const Editor& e, int k) {
    static constexpr std::array<TerminalString TerminalTable::*, 8> entries = {
        &TerminalTable::clear_screen, &TerminalTable::clear_screen_at_exit,
        &TerminalTable::erase_to_eol, &TerminalTable::insert_line,
        &TerminalTable::delete_line,  &TerminalTable::reverse_video,
        &TerminalTable::normal_video, &TerminalTable::cursor_position,
    };
    // k outside 1..8 is clamped, so 0 reads clear_screen and 9 reads cursor_position instead of
    // indexing past the table.
    return e.terminal.*entries[static_cast<size_t>(std::clamp(k, 1, 8) - 1)];
}

// Every console byte this driver sends passes here, so output_suppressed silences the whole
// terminal path in one place.
void send(Editor& e, uint8_t byte) {
    if (!e.screen.output_suppressed) e.platform.console_output(byte);
}

void send_span(Editor& e, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) send(e, b);
}

// Direct video: the cell at output_offset. Writes outside the screen are dropped, so a small
// screen clips instead of writing into rows it does not have.
void write_cell(Editor& e, uint8_t ch, uint8_t attr) {
    // output_offset counts bytes, two per cell, so offset 162 on 80 columns is cell 81: row 1,
    // column 1.
    uint32_t index = e.screen.output_offset / 2;
    if (!e.screen.output_suppressed && index < area_cells(e))
        e.platform.video().cells()[index] = static_cast<uint16_t>(attr << 8 | ch);
    // The offset advances even when the write is dropped or suppressed, so the positions that
    // follow stay in step.
    e.screen.output_offset += 2;
}

// Terminal: one byte at the tracked column. Nothing goes beyond the screen, and never into
// the bottom-right cell, which would make the terminal scroll.
void terminal_put(Editor& e, uint8_t ch) {
    ScreenState& s = e.screen;
    // Bytes past the screen width are not sent but still counted in terminal_col, so the tracked
    // column keeps matching what was written.
    bool inside = s.terminal_row < rows(e) && s.terminal_col < columns(e);
    bool last_cell = s.terminal_row == rows(e) - 1 && s.terminal_col == columns(e) - 1;
    if (inside && !last_cell) send(e, ch);
    // Held at 0xFFFF instead of wrapping back to column 0.
    if (s.terminal_col < 0xFFFF) ++s.terminal_col;
}

// Direct video: the first cell past the screen, where every write is dropped.
uint32_t off_screen(const Editor& e) { return area_cells(e) * 2; }

// screen_row counts from the top of the whole screen; position converts a window row before
// calling this.
void position_screen(Editor& e, int screen_row, int column) {
    ScreenState& s = e.screen;
    bool inside = screen_row >= 0 && screen_row < rows(e) && column >= 0 && column < columns(e);
    if (e.ibm()) {
        // A position outside the screen becomes off_screen, so everything written until the next
        // position call is dropped.
        s.output_offset = inside ? static_cast<uint32_t>(2 * (screen_row * columns(e) + column))
                                 : off_screen(e);
        return;
    }
    s.terminal_row = clamp_byte(screen_row);
    s.terminal_col = static_cast<uint16_t>(std::clamp(column, 0, 0xFFFF));
    // columns_left is one more than the cells remaining, the same convention fill_spaces and
    // print_markup use: column 0 of 80 gives 81.
    s.columns_left = static_cast<uint16_t>(std::max(columns(e) + 1 - column, 1));
    // Off-screen positions send no sequence; only the tracked row and column change.
    if (!inside) return;
    // Two digits as the template has them; three when a large terminal needs them.
    auto digits = [](std::array<uint8_t, 3>& out, int value) {
        int n = 0;
        if (value >= 100) out[n++] = static_cast<uint8_t>('0' + value / 100);
        out[n++] = static_cast<uint8_t>('0' + value / 10 % 10);
        out[n++] = static_cast<uint8_t>('0' + value % 10);
        return n;
    };
    // Template bytes 2-3 and 5-6 are replaced by the row and the column, byte 4 is kept between
    // them, and everything from byte 7 on follows; a template shorter than 7 bytes is sent as it
    // stands.
    std::span<const uint8_t> t = entry(e, terminal_entry::cursor_position).sequence();
    if (t.size() < 7) {
        send_span(e, t);
        return;
    }
    std::array<uint8_t, 3> d{};
    send_span(e, t.subspan(0, 2));
    // Sent 1-based: row 0 and column 9 go out as "01" and "10", and row 119 as "120".
    send_span(e, {d.data(), static_cast<size_t>(digits(d, screen_row + 1))});
    send(e, t[4]);
    send_span(e, {d.data(), static_cast<size_t>(digits(d, column + 1))});
    send_span(e, t.subspan(7));
}

// The direct-video column, taken from the byte offset: offset 170 on 80 columns is cell 85, column
// 5.
int output_column(const Editor& e) {
    return static_cast<int>(e.screen.output_offset / 2 % static_cast<uint32_t>(columns(e)));
}

// Direct video rewinds the offset to column 0 of the current row; the terminal sends nothing and
// only resets its count of cells left.
void to_row_start(Editor& e) {
    if (e.ibm())
        e.screen.output_offset -= static_cast<uint32_t>(2 * output_column(e));
    else
        e.screen.columns_left = static_cast<uint16_t>(columns(e) + 1);
}

// Splits a byte offset into row and column for the hardware cursor; rows beyond 255 are held at
// 255.
void set_hw_cursor_cell(Editor& e, uint32_t offset) {
    uint32_t cell = offset / 2;
    auto cols = static_cast<uint32_t>(columns(e));
    e.platform.video().set_cursor(clamp_byte(static_cast<int>(std::min<uint32_t>(cell / cols, 255))),
                                  static_cast<uint8_t>(cell % cols));
}

// Copies the smaller of the screen area and max_cells, two bytes per cell.
void copy_cells_out(Editor& e, uint8_t* dest, uint32_t max_cells) {
    uint32_t n = std::min(area_cells(e), max_cells);
    std::memcpy(dest, e.platform.video().cells(), n * 2);
}

void copy_cells_in(Editor& e, const uint8_t* src, uint32_t max_cells) {
    uint32_t n = std::min(area_cells(e), max_cells);
    std::memcpy(e.platform.video().cells(), src, n * 2);
}

}  // namespace

void video_init(Editor& e) {
    platform::VideoMemory& v = e.platform.video();
    e.block.screen_columns = v.columns();
    e.block.screen_lines = static_cast<uint8_t>(v.rows_minus_one() + 1);
    // Only with an EGA is the BIOS row count kept and snow_removal turned off; otherwise
    // snow_removal keeps its value and the rows are set to 25.
    if (e.platform.ega_present()) {
        e.screen.ega_present = 0xFF;
        e.block.snow_removal = 0;
    } else {
        // Without an EGA the BIOS row count is not there to read. The colour probe of the CRT
        // controller has no counterpart here: a colour adapter is assumed.
        e.block.screen_lines = 25;
    }
    // compute_window_geometry divides screen_rows among the windows, so it must be set first.
    e.screen.screen_rows = e.block.screen_lines;
    compute_window_geometry(e);
}

void compute_window_geometry(Editor& e) {
    ScreenState& s = e.screen;
    int lines = s.screen_rows;
    // Either kind of split halves the rows per window: 25 screen rows give 12 per window.
    if (s.window_split || s.files_split) lines >>= 1;
    lines = std::max(lines, 1);
    // Header and ruler rows come out of the window: 12 lines with a header and a one-row ruler
    // leave 10 text rows.
    int text_rows = lines - (header_shown(e) ? 1 : 0) - ruler_rows(e);
    s.window_lines = static_cast<uint8_t>(lines);
    // A window always has a text row, even on a screen too small to show it.
    s.window_rows = static_cast<uint8_t>(std::max(text_rows, 1));
}

int first_text_row(const Editor& e) { return 1 + ruler_rows(e); }

void position(Editor& e, int row, int column) { position_screen(e, screen_row_of(e, row), column); }

void put_char(Editor& e, uint8_t ch) {
    if (e.ibm()) {
        // Direct video treats backspace as a step one cell back, never below offset 0, and writes
        // nothing.
        if (ch == backspace)
            e.screen.output_offset -= std::min<uint32_t>(e.screen.output_offset, 2);
        else
            write_cell(e, ch, e.screen.current_attribute);
        return;
    }
    // On the terminal the backspace byte itself is sent, and the tracked column follows it back,
    // stopping at 0.
    if (ch == backspace) {
        send(e, ch);
        if (e.screen.terminal_col > 0) --e.screen.terminal_col;
        return;
    }
    terminal_put(e, ch);
}

void put_char_except_last_cell(Editor& e, uint8_t ch) {
    // The test uses the text cursor's row, shifted by the ruler rows, and its screen column, not
    // the tracked output position.
    if (!e.ibm() && e.file.cursor_screen_col >= columns(e) &&
        on_last_screen_row(e, e.file.cursor_row + ruler_rows(e))) {
        return;
    }
    put_char(e, ch);
}

void put_text(Editor& e, std::string_view s) {
    for (char c : s) put_char(e, static_cast<uint8_t>(c));
}

void put_spaces(Editor& e, int n) {
    for (int i = 0; i < n; ++i) put_char(e, ' ');
}

void put_cell(Editor& e, uint8_t ch, uint8_t attr) {
    if (e.ibm())
        write_cell(e, ch, attr);
    else
        terminal_put(e, ch);
}

void use_normal(Editor& e) {
    e.screen.current_attribute = e.block.normal_color;
    if (!e.ibm()) send_terminal_entry(e, terminal_entry::normal_video);
}

void use_header(Editor& e) {
    e.screen.current_attribute = e.block.header_color;
    if (!e.ibm()) send_terminal_entry(e, terminal_entry::reverse_video);
}

// On the terminal header and highlight both send reverse video; only direct video shows them in
// different colours.
void use_highlight(Editor& e) {
    e.screen.current_attribute = e.block.highlight_color;
    if (!e.ibm()) send_terminal_entry(e, terminal_entry::reverse_video);
}

// Cells are counted against the row so that text past its end is dropped, not wrapped.
void print_markup(Editor& e, const uint8_t* s) {
    ScreenState& st = e.screen;
    // Direct video counts the column here: after a row's last cell the offset already names
    // the next row's first, which must not read as room for a whole row.
    int ibm_col = output_column(e);
    // One more than the cells remaining, so show needs at least 2, that is one real cell: 81 at
    // column 0 of 80.
    auto cells_left = [&] { return e.ibm() ? columns(e) + 1 - ibm_col : int{st.columns_left}; };
    auto show = [&](uint8_t ch) {
        if (cells_left() < 2) return;  // beyond the row: dropped
        if (e.ibm())
            ++ibm_col;
        else
            --st.columns_left;
        put_char(e, ch);
    };
    for (;;) {
        uint8_t b = *s++;
        if (b == markup::end) return;
        if (b == markup::spaces) {
            // The count byte follows the spaces code: 0x80 0x05 shows five blanks, clipped at the
            // row's end.
            uint8_t n = *s++;
            if (n == markup::end) return;  // a truncated string must not run on
            for (int i = 0; i < n; ++i) show(' ');
        } else if (b == markup::mark) {
            uint8_t what = *s++;
            if (what == markup::end) return;
            if (what == markup::mark_on) {
                // Only one level is saved: a second mark_on overwrites saved_attribute, and
                // mark_off goes back to the attribute in force before the latest mark_on.
                st.saved_attribute = st.current_attribute;
                // Emphasis inside an already highlighted prompt must still stand out.
                st.current_attribute = st.current_attribute == e.block.highlight_color
                                           ? e.block.header_color
                                           : e.block.highlight_color;
            } else if (what == markup::mark_off) {
                st.current_attribute = st.saved_attribute;
            }
        } else if (b == markup::line_end) {
            // The rest of the row is padded in the current attribute; cells_left already carries
            // the one-more count fill_spaces expects.
            fill_spaces(e, cells_left());
            if (!e.ibm()) {
                if (!e.terminal.terminal_autowrap) {
                    send(e, '\r');
                    send(e, '\n');
                }
                // The tracked row and column move on in both cases, so the next row's bytes are
                // counted from column 0.
                st.terminal_row = clamp_byte(st.terminal_row + 1);
                st.terminal_col = 0;
            }
            // After the padding the direct-video offset already names the next row's first cell,
            // so to_row_start leaves it there.
            to_row_start(e);
            ibm_col = 0;
        } else {
            show(b);
        }
    }
}

void print_markup_line(Editor& e, const uint8_t* s) {
    to_row_start(e);
    print_markup(e, s);
}

void fill_spaces(Editor& e, int n) {
    // n is one more than the cells to fill, so an n of 1 or less fills nothing.
    int count = n - 1;
    if (count <= 0) return;
    if (!e.ibm()) {
        // On the terminal's last row one cell fewer is written, leaving the bottom-right cell
        // untouched.
        if (e.screen.terminal_row + 1 == rows(e)) --count;
        for (int i = 0; i < count; ++i) terminal_put(e, ' ');
        return;
    }
    // The offset moves past the whole run even when output is suppressed or the run leaves the
    // screen; only cells inside the screen are filled.
    uint32_t first = e.screen.output_offset / 2;
    e.screen.output_offset += static_cast<uint32_t>(2 * count);
    if (e.screen.output_suppressed) return;
    uint32_t end = std::min(first + static_cast<uint32_t>(count), area_cells(e));
    auto cell = static_cast<uint16_t>(e.screen.current_attribute << 8 | ' ');
    uint16_t* cells = e.platform.video().cells();
    for (uint32_t i = first; i < end; ++i) cells[i] = cell;
}

void erase_to_eol(Editor& e, int n) {
    // The terminal's erase entry is used when it is defined; otherwise, and always on direct
    // video, n-1 spaces are written.
    if (!e.ibm() && send_terminal_entry(e, terminal_entry::erase_to_eol)) return;
    fill_spaces(e, n);
}

void clear_screen(Editor& e) {
    if (!e.ibm()) {
        // The terminal clears through its table entry, so an empty entry clears nothing; the
        // tracked row and column are not reset.
        send_terminal_entry(e, terminal_entry::clear_screen);
        return;
    }
    if (!e.screen.output_suppressed) {
        auto cell = static_cast<uint16_t>(e.block.normal_color << 8 | ' ');
        std::fill_n(e.platform.video().cells(), area_cells(e), cell);
    }
    // The hardware cursor goes to the top-left even while output is suppressed.
    e.platform.video().set_cursor(0, 0);
}

void ring_bell(Editor& e) { send(e, ascii_bell); }

void hide_cursor(Editor& e) {
    // On direct video the cursor goes to a row below the screen; the terminal's cursor is left
    // where it is.
    if (e.ibm()) e.platform.video().set_cursor(clamp_byte(rows(e) + 1), 0);
}

void place_text_cursor(Editor& e) {
    // The ruler rows shift the text row down, and the 1-based screen column becomes 0-based.
    position(e, e.file.cursor_row + ruler_rows(e), e.file.cursor_screen_col - 1);
    if (!e.ibm()) return;
    // cursor_cell keeps this offset so that set_hw_cursor_to_text can bring the hardware cursor
    // back after other output has moved it.
    e.screen.cursor_cell = e.screen.output_offset;
    if (!e.screen.output_suppressed) set_hw_cursor_to_text(e);
}

void set_hw_cursor_to_output(Editor& e) {
    if (e.ibm()) set_hw_cursor_cell(e, e.screen.output_offset);
}

void set_hw_cursor_to_text(Editor& e) {
    if (e.ibm()) set_hw_cursor_cell(e, e.screen.cursor_cell);
}

void show_top_text(Editor& e, const uint8_t* markup) {
    // The row is not blanked first: old text past the markup stays unless the markup ends its row
    // with a line end.
    position(e, first_text_row(e), 0);
    use_highlight(e);
    print_markup(e, markup);
    use_normal(e);
    set_hw_cursor_to_output(e);
}

void show_prompt(Editor& e, const uint8_t* markup) {
    int row = first_text_row(e);
    position(e, row, 0);
    use_highlight(e);
    // The whole row goes to the highlight attribute before the text is printed, so a shorter
    // prompt still stands on a full bar.
    fill_spaces(e, columns(e) + 1);
    position(e, row, 0);
    print_markup(e, markup);
    use_normal(e);
    set_hw_cursor_to_output(e);
}

void print_header_text(Editor& e, const uint8_t* markup) {
    use_header(e);
    // Starts at column 0 of the positioned row; marks in the markup switch from the header colour
    // to the highlight colour.
    print_markup_line(e, markup);
    use_normal(e);
    set_hw_cursor_to_output(e);
}

void draw_rule_line(Editor& e) {
    use_header(e);
    for (int i = 0; i < columns(e); ++i) put_char(e, '-');
    use_normal(e);
}

void draw_rule_if_mono(Editor& e) {
    // Only on direct video, when the header colour equals the normal one and the header row cannot
    // be told apart by its colour.
    if (e.ibm() && e.block.normal_color == e.block.header_color) draw_rule_line(e);
}

bool send_terminal_entry(Editor& e, int k) {
    std::span<const uint8_t> bytes = entry(e, k).sequence();
    // An empty entry sends nothing and returns false, which lets erase_to_eol fall back to writing
    // spaces.
    if (bytes.empty()) return false;
    send_span(e, bytes);
    return true;
}

void save_dos_screen(Editor& e) {
    platform::VideoMemory& v = e.platform.video();
    // The cursor is packed with the row in the high byte and the column in the low byte;
    // restore_dos_screen unpacks it the same way.
    e.screen.saved_dos_cursor = static_cast<uint16_t>(v.cursor_row() << 8 | v.cursor_col());
    platform::MemoryArena& mem = e.platform.memory();
    // The save block's size, dos_screen_cells and the screen area all bound the copy; with no save
    // block only the cursor is kept.
    uint32_t room = mem.block_bytes(e.screen_save_seg) / 2;
    if (room == 0) return;
    copy_cells_out(e, mem.segment_ptr(e.screen_save_seg), std::min(room, dos_screen_cells));
}

void restore_dos_screen(Editor& e) {
    platform::MemoryArena& mem = e.platform.memory();
    uint32_t room = mem.block_bytes(e.screen_save_seg) / 2;
    if (room != 0) copy_cells_in(e, mem.segment_ptr(e.screen_save_seg), std::min(room, dos_screen_cells));
    e.platform.video().set_cursor(static_cast<uint8_t>(e.screen.saved_dos_cursor >> 8),
                                  static_cast<uint8_t>(e.screen.saved_dos_cursor & 0xFF));
}

void save_screen(Editor& e) {
    if (e.ibm()) {
        // Direct video keeps the cells in the transfer area for restore_screen to copy back; with
        // no transfer segment nothing is kept.
        if (e.xfer_seg != 0) copy_cells_out(e, e.xfer(), e.xfer_size / 2);
    } else {
        // The terminal cannot be read back; the split is given up and redrawn whole later.
        e.screen.window_split = 0;
        e.screen.files_split = 0;
        e.screen.lower_window_active = 0;
        compute_window_geometry(e);
    }
    clear_screen(e);
    hide_cursor(e);
}

void restore_screen(Editor& e) {
    if (e.ibm()) {
        if (e.xfer_seg != 0) copy_cells_in(e, e.xfer(), e.xfer_size / 2);
        return;
    }
    // The terminal screen is rebuilt by drawing: the header at once, and the whole window through
    // a redraw request.
    draw_header(e);
    request_redraw(e, level_window);
}

void erase_bottom_row(Editor& e) {
    // Positioned by screen row, not window row, so the last row of the whole screen is erased
    // whichever window is active.
    position_screen(e, rows(e) - 1, 0);
    erase_to_eol(e, columns(e) + 1);
}

void switch_output_path(Editor& e) {
    e.block.ibm_compatible = e.block.ibm_compatible ? 0x00 : 0xFF;
    if (e.ibm()) {
        // The terminal path's size came from the installation block; video memory has its own.
        adopt_screen_size(e);
        return;
    }
    // The terminal is set back to normal video before it is cleared and everything is drawn again.
    use_normal(e);
    clear_screen(e);
    redraw_screen(e);
}

}  // namespace koz
