// The per-file state record: name, mode, toggles, cursor and window position,
// and the gap buffer that holds the file's text.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace koz {

// An offset within a file's buffer. A 64 KB buffer runs to 0xFFFF and its size
// (0x10000) does not fit 16 bits, so offsets are computed in 32 bits.
using TextPos = uint32_t;

// Flags hold 0x00 (off) or 0xFF (on) and nothing else: some enter row
// arithmetic as 0 or -1.
struct FileState {
    std::array<char, 64> file_name{};  // drive, ':', path, name; NUL-terminated
    uint8_t file_complete = 0;
    uint8_t file_mode = 'N';  // 'W', 'A' or 'N'
    uint8_t modified = 0;
    uint8_t insert_mode = 0;
    uint8_t auto_indent = 0;
    uint8_t double_spacing = 0;
    uint8_t variable_tabs_on = 0;
    uint8_t hcr_display = 0;
    uint8_t cur_left_margin = 0;
    uint8_t cur_right_margin = 0;
    uint8_t saved_left_margin = 0;
    uint8_t saved_right_margin = 0;
    uint8_t cursor_screen_col = 1;
    uint8_t cursor_row = 1;
    uint16_t hscroll = 0;
    uint16_t cursor_pos = 0;
    uint16_t cursor_col = 1;
    uint16_t line_number = 1;
    uint16_t text_seg = 0;
    uint16_t text_paras = 0;
    TextPos text_start = 0;
    TextPos text_end = 0;
    TextPos before_end = 0;   // last character before the cursor
    TextPos after_start = 0;  // character under the cursor
    // Host address of the buffer's byte 0 (text_seg resolved through the memory arena).
    uint8_t* text = nullptr;
    // 0xFF when lines are written with LF alone: a file loaded with Linux line ends, and a new
    // text in mode A or N; 0x00 for CR LF.
    uint8_t lf_line_ends = 0;
};

// Switching files exchanges two records whole.
static_assert(std::is_trivially_copyable_v<FileState>);

}  // namespace koz
