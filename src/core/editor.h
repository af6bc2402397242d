// The one body of editor state. Commands are plain functions over an Editor; nothing else
// holds editor state.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "buffer/file_state.h"
#include "config/installation_block.h"
#include "core/errors.h"
#include "edit/find_state.h"
#include "macro/macro_state.h"
#include "platform/platform.h"

namespace koz {

struct Editor;
using Handler = void (*)(Editor&, uint8_t key);

struct CommandEntry {
    uint8_t key;
    Handler handler;
};

// Key input: the type-ahead queue and the wait state.
struct KeyInput {
    static constexpr int queue_size = 30;
    std::array<uint8_t, queue_size> queue{};
    uint8_t count = 0;
    bool queue_full = false;
    bool macro_playing = false;
    // Texts of bracketed pastes whose key is in the queue, oldest first; `paste` is the text of
    // the paste key last taken from the queue.
    std::deque<std::string> pastes;
    std::string paste;
};

// The screen driver's run-time variables.
struct ScreenState {
    uint8_t ega_present = 0;
    uint8_t screen_rows = 25;
    uint8_t window_lines = 25;
    uint8_t window_rows = 24;
    // Byte offsets of cells; 32 bits because a large host terminal holds more than 32K cells.
    uint32_t output_offset = 0;
    uint32_t cursor_cell = 0;
    uint8_t terminal_row = 0;
    uint16_t terminal_col = 0;  // terminal: column of the next byte, so output can be clipped
    uint8_t current_attribute = 0x07;
    uint8_t saved_attribute = 0x07;
    uint16_t columns_left = 0;  // 255 columns plus one does not fit 8 bits
    uint8_t output_suppressed = 0;
    uint8_t suppress_save_a = 0;
    uint8_t window_split = 0;
    uint8_t files_split = 0;
    uint8_t lower_window_active = 0;
    uint16_t saved_dos_cursor = 0;  // row in the high byte, column in the low byte
    // Screen modes (Alt-E, Alt-A). A terminal has no fonts or adapter modes: the editor asks it
    // for the new shape and takes whatever size it really gets.
    uint8_t ati_132 = 0;
    uint8_t tall_lines = 0;  // 0xFF while Alt-E has asked for the tall shape
    uint16_t saved_cursor_shape = 0;
    uint8_t size_requested = 0;  // 0xFF once a shape was asked for: exit asks the first one back
    uint8_t rows_before_request = 0;
    uint8_t columns_before_request = 0;
};

// The text window's redraw bookkeeping.
struct DisplayState {
    uint8_t redraw_level = 0;
    uint8_t pending_line_redraw = 0;
    uint8_t pending_window_redraw = 0;
    uint8_t idle_done = 0;
    uint16_t page_shown = 1;
    uint16_t line_shown = 1;
    // Something was written into the header's indicator area since it was last blanked.
    uint8_t indicator_dirty = 0;
    int16_t ruler_mark_cell = -1;  // ruler cell under the cursor mark, -1 when unmarked
    // The header's page, line and column numbers are behind the cursor: drawn once the
    // keyboard rests (see draw_owed_numbers).
    uint8_t numbers_owed = 0;
};

struct Editor {
    Editor(platform::Platform& platform, InstallationBlock& block, TerminalTable& terminal,
           const std::array<uint8_t, 768>& thin_font);

    platform::Platform& platform;
    InstallationBlock& block;  // live: several of its bytes are editor state while it runs
    TerminalTable& terminal;
    const std::array<uint8_t, 768>& thin_font;

    uint8_t error_code = 0;
    uint8_t break_state = 0;
    uint16_t screen_save_seg = 0;
    uint16_t xfer_seg = 0;
    uint16_t xfer_paras = 0;
    uint32_t xfer_size = 0;
    bool second_file_pending = false;
    bool two_files = false;
    bool backup_pending = false;
    std::array<char, 66> input_line{};  // typed answers and the command tail, NUL-terminated

    FileState file;        // the current file
    FileState other_file;  // the second file, when one is open

    // Run-time copies of configuration.
    uint8_t cur_page_length = 56;
    uint8_t block_marker = 0;
    uint8_t printer_lf_code = 0x0A;
    char command_drive_letter = 'C';

    // The main table's Del and ^H entries are chosen at start-up.
    Handler del_handler = nullptr;
    Handler bs_handler = nullptr;

    KeyInput keys;
    ScreenState screen;
    DisplayState display;
    FindState find;

    bool ibm() const { return block.ibm_compatible != 0; }
    uint8_t* xfer() { return platform.memory().segment_ptr(xfer_seg); }
    void set_error(uint8_t code) { error_code = code; }

    MacroState macro;
};

}  // namespace koz
