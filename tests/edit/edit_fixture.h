// A running editor with a text laid out byte for byte, the cursor at a chosen place, and keys
// fed through the main loop.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "buffer/text_buffer.h"
#include "core/key_input.h"
#include "screen/screen.h"
#include "support/editor_harness.h"
#include "support/text_layout.h"

namespace koz::test {

class EditTest : public ::testing::Test {
protected:
    static constexpr uint8_t ctrl(char c) { return static_cast<uint8_t>(c & 0x1F); }

    void SetUp() override { ASSERT_TRUE(h.start()); }

    FileState& f() { return h.e.file; }

    // The text with the cursor at '|' (stored as given: a byte 0xA0-0xFF is a packed pair), in
    // an N file in insert mode with margins 1 and 1. The cursor line goes on window row `row`.
    void set_text(std::string_view with_cursor, int row = 1) {
        FileState& file = f();
        file.file_mode = 'N';  // before the layout: the mode decides how lines are counted
        lay_out_text(file, with_cursor, h.e.cur_page_length);
        file.cur_left_margin = file.cur_right_margin = 1;
        file.variable_tabs_on = 0;
        file.hcr_display = 0;
        file.insert_mode = 0xFF;
        file.cursor_row = static_cast<uint8_t>(row);
        file.modified = 0;
        request_redraw(h.e, level_window);
    }

    // The raw bytes with '|' at the cursor.
    std::string raw() const { return text_with_cursor(h.e.file); }
    // As raw, packed pairs expanded.
    std::string shown() const { return expand_pairs(raw()); }

    // Feeds keys (characters as typed, extended keys by code) and runs until the editor waits.
    void keys(std::string_view typed) {
        h.type(std::string(typed));
        ASSERT_TRUE(h.run());
    }
    void press(const std::vector<uint8_t>& codes) {
        for (uint8_t c : codes) h.press(c);
        ASSERT_TRUE(h.run());
    }

    // The text row r of the window (1-based) as shown on direct video.
    std::string row(int r) const { return h.platform.row_text(first_text_row(h.e) + r - 1); }

    EditorHarness h;
};

}  // namespace koz::test
