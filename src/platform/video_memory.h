// The text-mode adapter as the BIOS shows it: cells, cursor, scrolling, mode and font.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace koz::platform {

class VideoMemory {
public:
    // Large enough for 255 x 255 cells, so no mode or terminal size can make a write land outside.
    static constexpr uint32_t cell_count = 0x10000;

    VideoMemory() : cells_(cell_count, 0x0720) {}

    uint16_t* cells() { return cells_.data(); }
    const uint16_t* cells() const { return cells_.data(); }
    uint16_t cell(int row, int col) const { return cells_[index(row, col)]; }

    // BIOS data: columns of the mode (0040:004A) and rows - 1 (0040:0084).
    uint8_t columns() const { return columns_; }
    uint8_t rows_minus_one() const { return static_cast<uint8_t>(rows_ - 1); }
    uint8_t rows() const { return rows_; }

    // Counts BIOS video calls, so a host can tell that the program draws through video memory.
    uint32_t bios_calls() const { return bios_calls_; }

    void set_cursor(uint8_t row, uint8_t col) {  // 02h
        cursor_row_ = row;
        cursor_col_ = col;
        ++bios_calls_;
    }
    uint8_t cursor_row() const { return cursor_row_; }                                    // 03h
    uint8_t cursor_col() const { return cursor_col_; }
    void set_cursor_shape(uint16_t shape) {  // 01h
        cursor_shape_ = shape;
        ++bios_calls_;
    }
    uint16_t cursor_shape() const { return cursor_shape_; }

    // 06h / 07h: scroll the rectangle up or down by one row, filling the freed row.
    void scroll_up(int top, int left, int bottom, int right, uint8_t attr);
    void scroll_down(int top, int left, int bottom, int right, uint8_t attr);

    // The host terminal's size; the BIOS values follow from it and the current mode.
    void set_terminal_size(int columns, int rows);
    // 00h set mode: 3 is 80-column text, 0x23 and 0x33 the wide modes; clears the screen.
    void set_mode(uint8_t mode);
    uint8_t mode() const { return mode_; }
    // 11h: 8x8 font (small_font true) gives the tall mode, 8x14 the 25-row one.
    void load_font(bool small_font);

private:
    uint32_t index(int row, int col) const {
        return (static_cast<uint32_t>(row) * columns_ + static_cast<uint32_t>(col)) % cell_count;
    }
    void apply_geometry();

    std::vector<uint16_t> cells_;
    int terminal_columns_ = 80, terminal_rows_ = 25;
    uint8_t columns_ = 80, rows_ = 25;
    uint8_t mode_ = 3;
    bool small_font_ = false;
    bool initial_geometry_ = true;  // until the program sets a mode it sees the whole terminal
    uint8_t cursor_row_ = 0, cursor_col_ = 0;
    uint16_t cursor_shape_ = 0x0607;
    uint32_t bios_calls_ = 0;
};

}  // namespace koz::platform
