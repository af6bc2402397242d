/*
 * Keeps the emulated BIOS screen geometry in step with the host terminal and carries out the
 * scroll calls on the cell array. Each mode or font call counts as a BIOS call and recomputes
 * columns and rows through apply_geometry.
 */
#include "platform/video_memory.h"

#include <algorithm>

namespace koz::platform {

namespace {
// Caps a size at 255 so it fits the uint8_t BIOS fields, and at lo so a zero terminal size still
// gives one row or column.
uint8_t clamp_byte(int v, int lo) { return static_cast<uint8_t>(std::clamp(v, lo, 255)); }
}  // namespace

void VideoMemory::scroll_up(int top, int left, int bottom, int right, uint8_t attr) {
    ++bios_calls_;
    right = std::min(right, columns_ - 1);
    bottom = std::min(bottom, rows_ - 1);
    // The call is counted even when nothing moves. A right or bottom edge past the screen is cut
    // to the screen's edge, but a negative or inverted rectangle does nothing.
    if (top > bottom || left > right || top < 0 || left < 0) return;
    // Rows are copied from the top down, so each source row is read before it is overwritten.
    for (int r = top; r < bottom; ++r)
        for (int c = left; c <= right; ++c) cells_[index(r, c)] = cells_[index(r + 1, c)];
    for (int c = left; c <= right; ++c) cells_[index(bottom, c)] = static_cast<uint16_t>(attr << 8 | ' ');
}

void VideoMemory::scroll_down(int top, int left, int bottom, int right, uint8_t attr) {
    ++bios_calls_;
    right = std::min(right, columns_ - 1);
    bottom = std::min(bottom, rows_ - 1);
    if (top > bottom || left > right || top < 0 || left < 0) return;
    // The rows are copied from the bottom up here, the mirror of scroll_up.
    for (int r = bottom; r > top; --r)
        for (int c = left; c <= right; ++c) cells_[index(r, c)] = cells_[index(r - 1, c)];
    for (int c = left; c <= right; ++c) cells_[index(top, c)] = static_cast<uint16_t>(attr << 8 | ' ');
}

void VideoMemory::set_terminal_size(int columns, int rows) {
    terminal_columns_ = std::max(columns, 1);
    terminal_rows_ = std::max(rows, 1);
    apply_geometry();
}

void VideoMemory::set_mode(uint8_t mode) {
    mode_ = mode;
    ++bios_calls_;
    small_font_ = false;
    initial_geometry_ = false;
    std::fill(cells_.begin(), cells_.end(), uint16_t{0x0720});
    apply_geometry();
}

void VideoMemory::load_font(bool small_font) {
    small_font_ = small_font;
    ++bios_calls_;
    initial_geometry_ = false;
    apply_geometry();
}

void VideoMemory::apply_geometry() {
    // Before any set_mode or load_font, the program sees the whole terminal, up to 255 each way.
    if (initial_geometry_) {
        columns_ = clamp_byte(terminal_columns_, 1);
        rows_ = clamp_byte(terminal_rows_, 1);
        return;
    }
    // Example: a 132x50 terminal gives 80x25 in mode 3, 132x25 in mode 0x23, and 132x50 in mode
    // 0x23 once the 8x8 font is loaded.
    bool wide = mode_ == 0x23 || mode_ == 0x33;
    columns_ = clamp_byte(wide ? terminal_columns_ : std::min(terminal_columns_, 80), 1);
    rows_ = clamp_byte(small_font_ ? terminal_rows_ : std::min(terminal_rows_, 25), 1);
}

}  // namespace koz::platform
