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

namespace koz::test {

class EditTest : public ::testing::Test {
protected:
    static constexpr uint8_t ctrl(char c) { return static_cast<uint8_t>(c & 0x1F); }

    void SetUp() override { ASSERT_TRUE(h.start()); }

    FileState& f() { return h.e.file; }

    // The text with the cursor at '|' (stored as given: a byte 0xA0-0xFF is a packed pair), in
    // an N file in insert mode with margins 1 and 1. The cursor line goes on window row `row`.
    void set_text(std::string_view with_cursor, int row = 1) {
        size_t bar = with_cursor.find('|');
        ASSERT_NE(bar, std::string_view::npos);
        FileState& file = f();
        buffer_reset(file);
        file.file_mode = 'N';
        file.cur_left_margin = file.cur_right_margin = 1;
        file.variable_tabs_on = 0;
        file.hcr_display = 0;
        file.insert_mode = 0xFF;
        for (char c : with_cursor.substr(0, bar)) ASSERT_TRUE(put_before(file, static_cast<uint8_t>(c)));
        std::string_view after = with_cursor.substr(bar + 1);
        for (auto it = after.rbegin(); it != after.rend(); ++it)
            ASSERT_TRUE(put_after(file, static_cast<uint8_t>(*it)));
        recount_lines(file, h.e.cur_page_length);
        file.cursor_row = static_cast<uint8_t>(row);
        file.modified = 0;
        request_redraw(h.e, 0xFF);
    }

    // The raw bytes with '|' at the cursor.
    std::string raw() const {
        const FileState& file = h.e.file;
        std::string s(reinterpret_cast<const char*>(file.text + file.text_start), file.before_end + 1 - file.text_start);
        s += '|';
        s.append(reinterpret_cast<const char*>(file.text + file.after_start), file.text_end + 1 - file.after_start);
        return s;
    }

    // As raw, packed pairs expanded.
    std::string shown() const {
        std::string s;
        for (char c : raw()) {
            auto b = static_cast<uint8_t>(c);
            if (b >= 0xA0) {
                s += static_cast<char>(b & 0x7F);
                s += ' ';
            } else {
                s += c;
            }
        }
        return s;
    }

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
