// What common edits cost on the wire, on an 80x25 screen: bytes the host presenter sends for
// direct video, and bytes the terminal path sends itself. Reports the numbers; the bounds only
// catch a display that redraws far more than the edit needs.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "platform/presenter.h"
#include "screen/screen_fixture.h"

namespace koz::test {
namespace {

class DisplayCostTest : public ScreenTest {
protected:
    DisplayCostTest() {
        std::string text;
        const std::string words = "the quick brown fox jumps over a lazy dog while seven ";
        for (int i = 0; i < 100; ++i) {
            std::string line;
            for (size_t k = static_cast<size_t>(i); line.size() < 70; ++k) line += words[k % words.size()];
            text += line + "\r";
        }
        text_ = text;
    }

    // The cursor in column 36 of line `line` (1-based), on window row `row`.
    void place(int line, int row) {
        size_t at = 0;
        for (int i = 1; i < line; ++i) at = text_.find('\r', at) + 1;
        load(text_.substr(0, at + 35), text_.substr(at + 35));
        file().cursor_row = static_cast<uint8_t>(row);
        file().cursor_screen_col = 36;
    }

    platform::CellScreen snapshot() {
        platform::CellScreen s;
        s.columns = 80;
        s.rows = 25;
        s.cells.assign(platform.video().cells(), platform.video().cells() + 80 * 25);
        s.cursor_row = platform.video().cursor_row();
        s.cursor_col = platform.video().cursor_col();
        return s;
    }

    // One main-loop pass after a command.
    void pass() {
        fit_window(e);
        update_display(e);
        show_cursor(e);
        request_redraw(e, level_none);
    }

    void type_char() {
        ASSERT_TRUE(put_before(file(), 'Z'));
        ++file().cursor_screen_col;
        put_char(e, 'Z');  // a typed character is shown at once
        request_redraw(e, level_rest_of_line);
    }

    void line_down() {
        move_forward_past(file(), static_cast<TextPos>(
                                      std::string_view(reinterpret_cast<char*>(file().text), file().text_end + 1)
                                          .find('\r', file().after_start)));
        ++file().line_number;
        scroll_window_up(e);
    }

    void page_down() {
        for (int i = 0; i < 22; ++i) {
            move_forward_past(file(), static_cast<TextPos>(
                                          std::string_view(reinterpret_cast<char*>(file().text), file().text_end + 1)
                                              .find('\r', file().after_start)));
            ++file().line_number;
        }
        request_redraw(e, level_window);
    }

    // Bytes for the edit on each path.
    template <class Edit>
    std::pair<size_t, size_t> cost(int line, int row, Edit edit) {
        data.block.ibm_compatible = logical_true;
        place(line, row);
        draw_all();
        show_cursor(e);
        platform::CellScreen before = snapshot();
        position(e, file().cursor_row, file().cursor_screen_col - 1);
        edit();
        pass();
        size_t direct = platform::present(before, snapshot()).size();

        data.block.ibm_compatible = logical_false;
        place(line, row);
        draw_all();
        show_cursor(e);
        take_console();
        position(e, file().cursor_row, file().cursor_screen_col - 1);
        edit();
        pass();
        return {direct, take_console().size()};
    }

    std::string text_;
};

TEST_F(DisplayCostTest, BytesSentForTypingScrollingAndPaging) {
    auto [type_direct, type_terminal] = cost(40, 10, [&] { type_char(); });
    auto [scroll_direct, scroll_terminal] = cost(30, 24, [&] { line_down(); });
    auto [page_direct, page_terminal] = cost(30, 10, [&] { page_down(); });
    size_t screenful = platform::present_full(snapshot()).size();

    std::cout << "bytes (presenter / terminal path): type a character " << type_direct << " / "
              << type_terminal << ", scroll one line " << scroll_direct << " / " << scroll_terminal
              << ", page down " << page_direct << " / " << page_terminal << "; a full repaint "
              << screenful << "\n";
    RecordProperty("type_char_direct", static_cast<int>(type_direct));
    RecordProperty("type_char_terminal", static_cast<int>(type_terminal));
    RecordProperty("scroll_line_direct", static_cast<int>(scroll_direct));
    RecordProperty("scroll_line_terminal", static_cast<int>(scroll_terminal));
    RecordProperty("page_down_direct", static_cast<int>(page_direct));
    RecordProperty("page_down_terminal", static_cast<int>(page_terminal));

    // Typing redraws the cursor row only; paging draws the window once, never costing more
    // than a repaint on the presenter, nor more than the cells and a move per row on the
    // terminal path.
    EXPECT_LT(type_direct, screenful / 25);
    EXPECT_LT(type_terminal, 120u);
    EXPECT_LE(page_direct, screenful);
    EXPECT_LE(page_terminal, 80u * 25u + 25u * 8u);
}

}  // namespace
}  // namespace koz::test
