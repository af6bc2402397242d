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

namespace koz::test {

// Replays what the editor sends to a DOS console with the shipped control table: cursor
// positioning, erase, insert/delete line, reverse video. Characters are kept as bytes.
class AnsiScreen {
public:
    AnsiScreen(int columns, int rows)
        : columns_(columns), rows_(rows), text_(std::size_t(rows), std::string(std::size_t(columns), '?')),
          reverse_(std::size_t(rows), std::string(std::size_t(columns), '?')) {}

    void feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            auto c = static_cast<uint8_t>(bytes[i]);
            if (c == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                std::size_t j = i + 2;
                while (j < bytes.size() && (bytes[j] == ';' || (bytes[j] >= '0' && bytes[j] <= '9'))) ++j;
                ASSERT_LT(j, bytes.size());
                csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j;
            } else if (c == 0x08) {
                if (col_ > 0) --col_;
            } else if (c == 0x07) {
            } else {
                put(c);
            }
        }
    }

    std::string row_text(int r) const { return text_[std::size_t(r)]; }
    // 'R' for a reverse-video cell, ' ' for a normal one.
    std::string row_reverse(int r) const { return reverse_[std::size_t(r)]; }
    bool wrote_last_cell() const { return wrote_last_cell_; }
    bool scrolled() const { return scrolled_; }
    int row() const { return row_; }
    int col() const { return col_; }

private:
    void csi(std::string_view params, char final) {
        std::vector<int> n{0};
        for (char ch : params) {
            if (ch == ';')
                n.push_back(0);
            else
                n.back() = n.back() * 10 + (ch - '0');
        }
        switch (final) {
        case 'H':
            ASSERT_EQ(n.size(), 2u);
            row_ = n[0] - 1;
            col_ = n[1] - 1;
            ASSERT_TRUE(row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < columns_) << params;
            break;
        case 'J':
            for (auto& r : text_) r.assign(std::size_t(columns_), ' ');
            for (auto& r : reverse_) r.assign(std::size_t(columns_), ' ');
            break;
        case 'K':
            for (int c = std::min(col_, columns_ - 1); c < columns_; ++c) set(row_, c, ' ', ' ');
            break;
        case 'L':
            text_.insert(text_.begin() + row_, std::string(std::size_t(columns_), ' '));
            reverse_.insert(reverse_.begin() + row_, std::string(std::size_t(columns_), ' '));
            text_.pop_back();
            reverse_.pop_back();
            break;
        case 'M':
            text_.erase(text_.begin() + row_);
            reverse_.erase(reverse_.begin() + row_);
            text_.emplace_back(std::size_t(columns_), ' ');
            reverse_.emplace_back(std::size_t(columns_), ' ');
            break;
        case 'm':
            reverse_on_ = n[0] == 7;
            break;
        default:
            FAIL() << "unexpected sequence " << final;
        }
    }

    void put(uint8_t c) {
        if (col_ >= columns_) {  // autowrap
            col_ = 0;
            if (++row_ == rows_) {
                scrolled_ = true;
                row_ = rows_ - 1;
            }
        }
        if (row_ == rows_ - 1 && col_ == columns_ - 1) wrote_last_cell_ = true;
        set(row_, col_, static_cast<char>(c), reverse_on_ ? 'R' : ' ');
        ++col_;
    }

    void set(int r, int c, char ch, char rev) {
        text_[std::size_t(r)][std::size_t(c)] = ch;
        reverse_[std::size_t(r)][std::size_t(c)] = rev;
    }

    int columns_, rows_;
    std::vector<std::string> text_, reverse_;
    int row_ = 0, col_ = 0;
    bool reverse_on_ = false;
    bool wrote_last_cell_ = false;
    bool scrolled_ = false;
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
        buffer_reset(file());
        for (char c : before) ASSERT_TRUE(put_before(file(), static_cast<uint8_t>(c)));
        for (auto it = after.rbegin(); it != after.rend(); ++it)
            ASSERT_TRUE(put_after(file(), static_cast<uint8_t>(*it)));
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
