/*
 * Tests drawing of the editing window on two output paths: direct video, read back as cell text
 * and attributes, and a terminal, whose console output is replayed into an AnsiScreen. draw_on
 * sets the installation block's path flag, clears and redraws the whole screen, and returns every
 * row with a highlight mask, so tests can hold both paths to one expectation or compare them row
 * by row. Other tests drive fit_window, show_cursor, request_redraw with update_display, scrolling
 * and resizing, and check cursor fields, header numbers and the exact terminal bytes sent. Tests
 * that queue keys call drain_keys before a put-off redraw may run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/key_input.h"
#include "screen/screen_fixture.h"

namespace koz::test {
namespace {

class TextWindowTest : public ScreenTest {
protected:
    // Row `r` of the screen as text and as a highlight mask ('R' highlighted), drawn whole on
    // the chosen path.
    struct Picture {
        std::vector<std::string> text, mask;
    };
    // The flag is written into the block before drawing, so the drawing code picks the path from
    // it; both branches return exactly 25 rows.
    Picture draw_on(bool ibm) {
        data.block.ibm_compatible = ibm ? logical_true : logical_false;
        Picture p;
        if (ibm) {
            clear_screen(e);
            draw_all();
            for (int r = 0; r < 25; ++r) {
                p.text.push_back(row(r));
                std::string m;
                // A cell counts as highlighted only when its attribute equals highlight_color
                // exactly; any other attribute maps to a space.
                for (uint8_t a : attrs(r)) m += a == data.block.highlight_color ? 'R' : ' ';
                p.mask.push_back(m);
            }
        } else {
            // Discards console output gathered so far, so terminal_picture replays only this clear
            // and full redraw.
            take_console();
            clear_screen(e);
            draw_all();
            AnsiScreen t = terminal_picture();
            for (int r = 0; r < 25; ++r) {
                p.text.push_back(t.row_text(r));
                p.mask.push_back(t.row_reverse(r));
            }
        }
        return p;
    }

    void drain_keys() {
        // Loops until get_key_nowait returns 0, so the queue is empty and update_display no longer
        // finds a key waiting.
        while (get_key_nowait(e) != 0) {
        }
    }
};

TEST_F(TextWindowTest, HowTextBytesAreShownOnBothPaths) {
    struct Case {
        const char* name;
        uint8_t mode;
        std::string text;
        std::string shown;
        std::string highlighted;
    };
    const Case cases[] = {
        {"tab in N", 'N', "ab\tc\r", "ab      c<", ""},
        {"tab in W", 'W', "ab\tc\r", "abI     c<", "  R"},
        {"hard line end", 'A', "abcde\r", "abcde<", ""},
        {"soft line end", 'A', "abcde \r", "abcde", ""},
        {"empty line", 'A', "\r", "<", ""},
        {"packed pair", 'A', "\xE1" "b\r", "a b<", ""},
        {"graphics code", 'A', "\x81\r", "\xC4<", ""},
        {"free graphics entry", 'A', "\x93\r", "\xB1<", ""},
        {"place marker", 'A', "x\x1A\r", "xZ<", " R"},
        {"block marker and toggles", 'A', std::string("\x00\x02\x11", 3) + "\r", "@BQ<", "RRR"},
    };
    // Entry 1 sends code 0x81 to 0xC4, and the free entry 0x13 makes 0x93 show as 0xB1, which the
    // two graphics cases expect.
    data.block.graphics_table[1] = 0xC4;
    data.block.graphics_table[0x13] = graphics_entry_free;
    for (const Case& c : cases) {
        file().file_mode = c.mode;
        load("", c.text);
        for (bool ibm : {true, false}) {
            Picture p = draw_on(ibm);
            EXPECT_EQ(p.text[1], pad(c.shown)) << c.name << (ibm ? " direct" : " terminal");
            EXPECT_EQ(p.mask[1], pad(c.highlighted)) << c.name << (ibm ? " direct" : " terminal");
        }
    }
}

TEST_F(TextWindowTest, OtherControlCodesShowTheirGlyphOnlyOnDirectVideo) {
    // Direct video writes the control byte unhighlighted, while the terminal shows the letter G
    // highlighted in its place.
    load("", "\x07\r");
    Picture direct = draw_on(true);
    EXPECT_EQ(direct.text[1], pad("\x07<"));
    EXPECT_EQ(direct.mask[1], pad(""));
    Picture terminal = draw_on(false);
    EXPECT_EQ(terminal.text[1], pad("G<"));
    EXPECT_EQ(terminal.mask[1], pad("R"));
}

TEST_F(TextWindowTest, BothPathsDrawTheSameWindow) {
    file().file_mode = 'W';
    // The cursor splits the third line, so both paths must join the two halves around the gap;
    // 0xE9 is a packed pair shown as i followed by a space.
    load("first\tline\r\xE9s packed\rcur", "sor line\x1A here\r\r\x85 last");
    file().cursor_row = 3;
    Picture direct = draw_on(true);
    Picture terminal = draw_on(false);
    EXPECT_EQ(direct.text[3], pad("cursor lineZ here<"));
    EXPECT_EQ(direct.text[5], pad("\xF3 last<"));
    // Row 0 is left out of the comparison; only the text rows 1 to 24 must match.
    for (int r = 1; r <= 24; ++r) {
        EXPECT_EQ(terminal.text[r], direct.text[r]) << "row " << r;
        EXPECT_EQ(terminal.mask[r], direct.mask[r]) << "row " << r;
    }
}

TEST_F(TextWindowTest, WindowShowsTheLinesAroundTheCursorAndBlanksThePastEnd) {
    for (int r = 0; r < 25; ++r) {
        // Every cell first holds a non-blank value, so rows 5 to 24 come out blank only if the
        // redraw blanks everything past the text's end.
        for (int c = 0; c < 80; ++c) platform.video().cells()[r * 80 + c] = 0x0758;
    }
    load("one\rtwo\rthr", "ee\rfour");
    file().cursor_row = 10;  // only two lines lie above: fit_window brings it to 3
    draw_all();
    EXPECT_EQ(file().cursor_row, 3);
    EXPECT_EQ(row(1), pad("one<"));
    EXPECT_EQ(row(2), pad("two<"));
    EXPECT_EQ(row(3), pad("three<"));
    EXPECT_EQ(row(4), pad("four<"));
    for (int r = 5; r < 25; ++r) EXPECT_EQ(row(r), pad("")) << r;
    EXPECT_EQ(e.display.idle_done, 0xFF);
}

TEST_F(TextWindowTest, FitWindowShiftsByThirtyTwoColumns) {
    std::string line(100, 'x');
    load(line.substr(0, 80), line.substr(80));
    file().cursor_screen_col = 80;
    // The cursor stands after 80 characters, at column 81, which is past an 80-column screen. The
    // window shifts by 32, so the cursor shows at screen column 81 - 32 = 49.
    fit_window(e);
    EXPECT_EQ(file().cursor_col, 81);
    EXPECT_EQ(file().hscroll, 32);
    EXPECT_EQ(file().cursor_screen_col, 49);

    // Column 32 fits without a shift, so hscroll returns to 0 and the screen column equals the
    // text column.
    move_back_to(file(), file().text_start + 31);
    fit_window(e);
    EXPECT_EQ(file().cursor_col, 32);
    EXPECT_EQ(file().hscroll, 0);
    EXPECT_EQ(file().cursor_screen_col, 32);

    e.screen.window_rows = 5;  // the window became smaller
    file().cursor_row = 9;
    fit_window(e);
    EXPECT_EQ(file().cursor_row, 1);  // and the text has only one line
}

TEST_F(TextWindowTest, ShiftedWindowBlanksShortLinesAndMarksTheirEnds) {
    std::string forty(40, 'f'), long_line(90, 'l');
    load("short\r" + forty + "\r" + long_line.substr(0, 85), long_line.substr(85));
    file().cursor_row = 3;
    file().cursor_screen_col = 80;
    // With hscroll 32, the 5-character line shows nothing and not even its end mark. The
    // 40-character line shows 40 - 32 = 8 characters. The 90-character line shows 58, and the
    // cursor after 85 characters lands at 86 - 32 = 54.
    draw_all();
    ASSERT_EQ(file().hscroll, 32);
    EXPECT_EQ(row(1), pad(""));
    EXPECT_EQ(row(2), pad("ffffffff<"));
    EXPECT_EQ(row(3), pad(std::string(58, 'l') + "<"));
    EXPECT_EQ(file().cursor_screen_col, 54);
}

TEST_F(TextWindowTest, FitWindowWorksOutTheHeaderNumbers) {
    load(std::string(59, '\r'));
    file().file_mode = 'A';
    fit_window(e);
    EXPECT_EQ(e.display.page_shown, 2);
    EXPECT_EQ(e.display.line_shown, 4);
    file().file_mode = 'N';
    fit_window(e);
    EXPECT_EQ(e.display.page_shown, 0);
    EXPECT_EQ(e.display.line_shown, 60);
}

TEST_F(TextWindowTest, ShowCursorCorrectsTheMarkAtTheCursor) {
    struct Case {
        std::string before, after, mark;
    };
    // The expected mark depends on what follows the cursor. A space then CR, or a trailing space
    // at the text's end, shows a blank. A CR, or the end of the text, shows the end mark.
    for (const Case& c : {Case{"abcd ", "\r", " "}, Case{"abc", "\r", "<"}, Case{"abc", "", "<"}, Case{"abc ", "", " "}}) {
        load(c.before, c.after);
        fit_window(e);
        position(e, 1, 0);
        put_text(e, c.before + "X");  // a partial redraw left something else at the cursor
        show_cursor(e);
        EXPECT_EQ(row(1), pad(c.before + c.mark)) << c.before;
        EXPECT_EQ(platform.video().cursor_row(), 1);
        // Video cursor columns count from 0, so the cursor sits right after the before text.
        EXPECT_EQ(platform.video().cursor_col(), c.before.size());
    }
}

TEST_F(TextWindowTest, RedrawsWaitWhileKeysAreQueued) {
    load("old", "\r");
    draw_all();
    load("new", "\r");
    fit_window(e);
    platform.type("xy");
    // A key is queued, so update_display draws nothing and keeps the line request pending.
    request_redraw(e, level_cursor_line);
    update_display(e);
    EXPECT_EQ(row(1), pad("old<"));
    EXPECT_EQ(e.display.pending_line_redraw, 0xFF);

    request_redraw(e, level_none);  // the next command asks for nothing itself
    drain_keys();
    update_display(e);
    EXPECT_EQ(row(1), pad("new<"));
    EXPECT_EQ(e.display.pending_line_redraw, 0);

    load("one\rtwo", "\r");
    file().cursor_row = 2;
    fit_window(e);
    platform.type("z");
    // The same holds for a whole-window request: row 1 keeps its old text until the queue is
    // drained.
    request_redraw(e, level_window);
    update_display(e);
    EXPECT_EQ(row(1), pad("new<"));
    EXPECT_EQ(e.display.pending_window_redraw, 0xFF);
    request_redraw(e, level_none);
    drain_keys();
    update_display(e);
    EXPECT_EQ(row(1), pad("one<"));
    EXPECT_EQ(row(2), pad("two<"));
    EXPECT_EQ(e.display.pending_window_redraw, 0);
}

TEST_F(TextWindowTest, TerminalDrawsNothingWhileKeysAreQueuedThenOneLine) {
    use_terminal();
    load("abc", "\r");
    draw_all();
    take_console();
    for (char c : std::string("defghijklm")) {
        // The key stays queued while its character is inserted, so each update_display finds a key
        // waiting and sends no bytes.
        platform.push_code(static_cast<uint8_t>(c));
        ASSERT_TRUE(put_before(file(), static_cast<uint8_t>(c)));
        fit_window(e);
        request_redraw(e, level_rest_of_line);
        update_display(e);
        request_redraw(e, level_none);
    }
    EXPECT_EQ(take_console(), "");
    drain_keys();
    fit_window(e);
    update_display(e);
    std::string sent = take_console();
    // find and rfind of a row-2 cursor move agree only if that row was addressed once.
    EXPECT_EQ(sent.find("\x1B[02;01H"), sent.rfind("\x1B[02;"));  // the cursor row, once
    EXPECT_NE(sent.find("abcdefghijklm<"), std::string::npos);
}

TEST_F(TextWindowTest, TerminalTypingRedrawsFromTheCharacterLeftOfTheCursor) {
    use_terminal();
    std::string line(70, 'q');
    load(line.substr(0, 35) + "X", line.substr(35) + "\r");
    file().cursor_screen_col = 37;
    draw_all();
    take_console();
    request_redraw(e, level_rest_of_line);
    update_display(e);
    std::string sent = take_console();
    // The cursor stands after the X at column 36. Redrawing the rest of the line starts one cell
    // left, at row 2 column 36, writes X, the remaining 35 characters and the end mark, then
    // erases to the line's end.
    std::string expected = "\x1B[02;36H" "X" + line.substr(35) + "<\x1B[0K";
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(sent.substr(sent.size() - expected.size()), expected);
}

TEST_F(TextWindowTest, TerminalLeavesTheLastCellOfTheLastRowAlone) {
    use_terminal();
    std::string lines;
    for (int i = 0; i < 23; ++i) lines += "line\r";
    load(lines + std::string(100, 'w'));
    file().cursor_row = 24;
    file().cursor_screen_col = 1;
    // The cursor is on row 24, at the start of the 100-character line, so the drawing reaches the
    // bottom row's last column.
    move_back_to(file(), file().text_start + static_cast<TextPos>(lines.size()));
    take_console();
    clear_screen(e);
    draw_all();
    show_cursor(e);
    AnsiScreen t = terminal_picture();
    // Writing the bottom-right cell could scroll the terminal, so that cell is left blank and row
    // 24 holds 79 characters.
    EXPECT_FALSE(t.wrote_last_cell());
    EXPECT_FALSE(t.scrolled());
    EXPECT_EQ(t.row_text(24), std::string(79, 'w') + " ");
}

TEST_F(TextWindowTest, TerminalScrollingUsesLineSequencesWhenItHasThem) {
    use_terminal();
    take_console();
    scroll_window_up(e);
    EXPECT_EQ(take_console(), "\x1B[02;01H\x1B[1M");
    EXPECT_EQ(e.display.redraw_level, 2);
    request_redraw(e, level_none);
    scroll_window_down(e);
    // The row pushed to the bottom loses its last cell, which rows are drawn without.
    EXPECT_EQ(take_console(), "\x1B[02;01H\x1B[1L\x1B[25;80H\x1B[0K");
    EXPECT_EQ(e.display.redraw_level, 2);

    // Fast scrolling off: the table has no such sequences and every scroll redraws the window.
    data.terminal.insert_line.length = 0;
    data.terminal.delete_line.length = 0;
    for (bool up : {true, false}) {
        request_redraw(e, level_none);
        up ? scroll_window_up(e) : scroll_window_down(e);
        EXPECT_EQ(e.display.redraw_level, 0xFF);
        EXPECT_EQ(take_console().find("\x1B[1"), std::string::npos);
    }
}

TEST_F(TextWindowTest, DirectVideoScrollMovesTheTextRowsOnly) {
    for (int r = 0; r < 25; ++r) {
        position(e, r, 0);
        put_char(e, static_cast<uint8_t>('A' + r));
    }
    scroll_window_up(e);
    EXPECT_EQ(row(0)[0], 'A');
    EXPECT_EQ(row(1)[0], 'C');
    EXPECT_EQ(row(23)[0], 'Y');
    EXPECT_EQ(row(24), pad(""));
    EXPECT_EQ(e.display.redraw_level, 2);
    scroll_window_down(e);
    EXPECT_EQ(row(0)[0], 'A');
    EXPECT_EQ(row(1), pad(""));
    EXPECT_EQ(row(2)[0], 'C');

    request_redraw(e, level_none);
    // While output is suppressed, the rows are not moved, and the whole window is requested for
    // redrawing instead.
    e.screen.output_suppressed = 0xFF;
    scroll_window_up(e);
    EXPECT_EQ(row(2)[0], 'C');
    EXPECT_EQ(e.display.redraw_level, 0xFF);
}

TEST_F(TextWindowTest, ResizeKeepsTheCursorOnItsText) {
    std::string line;
    for (int i = 0; i < 10; ++i) line += "0123456789";
    load("top\r" + line.substr(0, 69), line.substr(69) + "\r");
    file().cursor_row = 2;
    file().cursor_screen_col = 70;
    draw_all();
    // The cursor after 69 digits has text column 70. On 40 columns it needs hscroll 32, and the 10
    // rows leave 9 rows for the window.
    platform.resize_terminal(40, 10);
    adopt_screen_size(e);
    EXPECT_EQ(data.block.screen_columns, 40);
    EXPECT_EQ(e.screen.window_rows, 9);
    EXPECT_EQ(file().hscroll, 32);
    show_cursor(e);
    int col = file().cursor_screen_col;
    ASSERT_TRUE(col >= 1 && col <= 40);
    // The character under the cursor is digit 69 of the line, a 9, which proves the cursor still
    // marks the same text after the shift.
    EXPECT_EQ(platform.row_text(2)[std::size_t(col - 1)], '9');  // the character under the cursor
    EXPECT_EQ(platform.video().cursor_col(), col - 1);

    // A 1x1 screen must survive the redraw, the cursor and the ruler mark, with the cursor held at
    // screen column 1.
    platform.resize_terminal(1, 1);
    adopt_screen_size(e);
    update_display(e);
    show_cursor(e);
    ruler_mark_cursor(e);
    EXPECT_EQ(e.screen.screen_rows, 1);
    EXPECT_EQ(file().cursor_screen_col, 1);
}

}  // namespace
}  // namespace koz::test
