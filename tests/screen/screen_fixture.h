// An editor with a small text buffer on the scripted platform, for pictures of the screen on
// both output paths.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "buffer/text_buffer.h"
#include "config/installation_block.h"
#include "core/editor.h"
#include "platform/scripted_platform.h"
#include "screen/screen.h"
#include "support/terminal_replay.h"
#include "support/text_layout.h"

namespace koz::test {

// What the editor sends to a DOS console with the shipped control table, replayed; characters
// are kept as bytes.
class AnsiScreen : public TerminalReplay {
public:
    AnsiScreen(int columns, int rows) : TerminalReplay(Kind::dos_console, columns, rows) {}
};

class ScreenTest : public ::testing::Test {
protected:
    static constexpr uint16_t paras = 0x400;

    explicit ScreenTest(int columns = 80, int rows = 25) : platform(columns, rows) {
        data.block.fast_scroll = logical_true;
        file().text_paras = paras;
        file().text = memory.data();
        file().file_mode = 'A';
        file().hcr_display = logical_true;
        file().saved_right_margin = 1;
        buffer_reset(file());
        video_init(e);
    }

    FileState& file() { return e.file; }

    // The terminal path on a screen of the installation block's size.
    void use_terminal() {
        data.block.ibm_compatible = logical_false;
        e.screen.screen_rows = data.block.screen_lines;
        compute_window_geometry(e);
    }

    // The text with the cursor between `before` and `after`; stored as given (no packing).
    void load(std::string_view before, std::string_view after = "") {
        test::lay_out_around_cursor(file(), before, after);
        recount_lines(file(), e.cur_page_length);
    }

    // Fits the window and draws it whole, as after any big change.
    void draw_all() {
        fit_window(e);
        redraw_all(e);
    }

    std::string row(int r) const { return platform.row_text(r); }
    std::vector<uint8_t> attrs(int r) const { return platform.row_attrs(r); }
    uint8_t attr(int r, int c) const { return platform.row_attrs(r)[std::size_t(c)]; }

    // What the console received since the last call.
    std::string take_console() {
        std::string s = platform.console_bytes();
        platform.console_bytes().clear();
        return s;
    }

    // The console output so far, replayed on a fresh terminal.
    AnsiScreen terminal_picture() {
        AnsiScreen t(data.block.screen_columns, data.block.screen_lines);
        t.feed(platform.console_bytes());
        return t;
    }

    static std::string pad(std::string s, std::size_t width = 80) {
        s.resize(width, ' ');
        return s;
    }

    KozData data = default_koz_data();
    platform::ScriptedPlatform platform;
    Editor e{platform, data.block, data.terminal, data.thin_font};
    std::vector<uint8_t> memory = std::vector<uint8_t>(uint32_t{paras} * 16);
};

}  // namespace koz::test
