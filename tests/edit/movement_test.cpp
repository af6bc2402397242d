/*
 * Tests cursor and window movement through EditTest: arrow and word moves, line, file, page and
 * window jumps, form-feed line counting, go to line or page, place markers, the Alt-O overview
 * bar, scrolling and horizontal shifts. Each case lays out text on a chosen window row, presses
 * keys and checks the raw text, line_number, cursor_row, cursor_col, hscroll and window rows read
 * back from the screen. numbered_lines builds texts whose lines name their own numbers, so a
 * screen row shows which line it holds.
 */
#include "edit/movement.h"

#include <gtest/gtest.h>

#include "edit/edit_fixture.h"
#include "support/keys.h"

namespace koz::test {
namespace {

using MoveTest = EditTest;

std::string numbered_lines(int count) {
    std::string s;
    // Lines are joined by CR with none after the last, so "Ln\r" occurs once for every n below
    // count and marks the end of line n.
    for (int i = 1; i <= count; ++i) s += "L" + std::to_string(i) + (i < count ? "\r" : "");
    return s;
}

TEST_F(MoveTest, StepsOverAPackedPairSplitItWithoutChangingTheText) {
    struct Case {
        const char* before;
        std::vector<uint8_t> keys;
        const char* after;
    };
    // Stepping onto a packed pair splits it into its letter and its space; h.text() must still
    // read "xa y" afterwards.
    const Case cases[] = {
        {"x|\xE1y", {key::right}, "xa| y"},
        {"x|\xE1y", {key::right, key::right}, "xa |y"},
        {"x\xE1|y", {key::left}, "xa| y"},
        {"x\xE1|y", {key::left, key::left}, "x|a y"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        press(c.keys);
        EXPECT_EQ(raw(), c.after) << c.before;
        EXPECT_EQ(h.text(), "xa y");
    }
}

TEST_F(MoveTest, VerticalMovesAimAtTheColumnTheCommandStartedIn) {
    const std::string long_line(50, 'a');
    // The cursor starts at column 40 of a 50-character line, above a 10-character line.
    set_text(long_line.substr(0, 39) + "|" + long_line.substr(39) + "\r0123456789\r" + long_line);
    press({key::down});
    EXPECT_EQ(f().cursor_col, 11);  // the end of the short line
    EXPECT_EQ(f().line_number, 2);
    press({key::down});
    EXPECT_EQ(f().cursor_col, 11);  // not 40: the column is not remembered
    EXPECT_EQ(f().line_number, 3);
    press({key::up, key::up});
    EXPECT_EQ(f().cursor_col, 11);
    EXPECT_EQ(f().line_number, 1);

    // A tab that spans the target column leaves the cursor after it.
    set_text("abcd|efgh\rab\tcd");
    press({key::down});
    EXPECT_EQ(raw(), "abcdefgh\rab\t|cd");
    EXPECT_EQ(f().cursor_col, 9);
}

TEST_F(MoveTest, EdgesOfTheTextDoNothing) {
    set_text("|ab\rcd");
    press({key::up, key::left});
    EXPECT_EQ(raw(), "|ab\rcd");
    set_text("ab\rcd|");
    press({key::down, key::right});
    EXPECT_EQ(raw(), "ab\rcd|");
    EXPECT_EQ(h.e.error_code, err_none);
}

TEST_F(MoveTest, WordMoves) {
    struct Case {
        const char* before;
        uint8_t key;
        const char* after;
    };
    // ^F goes to the start of the next word, skipping punctuation and spaces; it stops at the end
    // of a line before its CR, and from there goes to the next line's start. ^A goes to the start
    // of the word before, and from column 1 to the end of the line above.
    const Case cases[] = {
        {"|one, two", ctrl('F'), "one, |two"},
        {"o|ne, two", ctrl('F'), "one, |two"},
        {"one |two\rthree", ctrl('F'), "one two|\rthree"},
        {"one two|\rthree", ctrl('F'), "one two\r|three"},
        {"|   two", ctrl('F'), "   |two"},
        {"one\r|two", ctrl('A'), "one|\rtwo"},
        {"one tw|o", ctrl('A'), "one |two"},
        {"one two|", ctrl('A'), "one |two"},
        {"one, |two", ctrl('A'), "|one, two"},
        {"one\r   |two", ctrl('A'), "one\r|   two"},
        {"ab|c", ctrl('A'), "|abc"},
        {"  |abc", ctrl('A'), "|  abc"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        keys(std::string(1, static_cast<char>(c.key)));
        EXPECT_EQ(raw(), c.after) << c.before << " key " << int(c.key);
    }
}

TEST_F(MoveTest, WordLeftFromTheTopRowStaysOnTheTopRow) {
    // Row 1 is the top row of the window, so the jump above must scroll.
    set_text("zero\rone\r   |two", 1);
    keys("\x01");
    EXPECT_EQ(raw(), "zero\rone\r|   two");
    EXPECT_EQ(f().cursor_row, 1);
    EXPECT_EQ(row(1).substr(0, 6), "   two");
    keys("\x01");  // from column 1: to the end of the line above, which scrolls into view
    EXPECT_EQ(raw(), "zero\rone|\r   two");
    EXPECT_EQ(f().cursor_row, 1);
    EXPECT_EQ(row(1).substr(0, 4), "one ");
    EXPECT_EQ(row(2).substr(0, 6), "   two");
}

TEST_F(MoveTest, LineStartAndEnd) {
    set_text("ab\rc\xE4|e\tf\rgh");
    keys("\x11S");
    EXPECT_EQ(raw(), "ab\r|c\xE4" "e\tf\rgh");
    // ^QS goes to column 1.
    EXPECT_EQ(f().cursor_col, 1);
    keys("\x11" "D");
    EXPECT_EQ(shown(), "ab\rcd e\tf|\rgh");
    // The end column counts c, the pair as d and space, e, a tab to column 8, and f on column 9,
    // so the line ends at column 10.
    EXPECT_EQ(f().cursor_col, 10);
    EXPECT_EQ(f().line_number, 2);
}

TEST_F(MoveTest, FileStartAndEndCountLines) {
    set_text("|" + numbered_lines(40));
    press({key::ctrl_end});
    EXPECT_EQ(f().line_number, 40);
    // after_start == text_end + 1 means nothing is left after the cursor; row 24 is the window's
    // last row.
    EXPECT_EQ(f().after_start, f().text_end + 1);
    EXPECT_EQ(f().cursor_row, 24);  // the last line at the bottom of the window
    EXPECT_EQ(row(24).substr(0, 4), "L40 ");
    keys("\x11R");
    EXPECT_EQ(f().line_number, 1);
    // before_end + 1 == text_start means nothing lies before the cursor.
    EXPECT_EQ(f().before_end + 1, f().text_start);
    EXPECT_EQ(row(1).substr(0, 3), "L1 ");
}

TEST_F(MoveTest, PagingMovesTheWindowLessTheOverlap) {
    h.e.screen.window_rows = 23;
    ASSERT_EQ(h.e.block.scroll_overlap, 2);
    std::string text = numbered_lines(60);
    size_t line5 = text.find("L5\r");
    set_text(text.substr(0, line5 + 1) + "|" + text.substr(line5 + 1), 5);
    press({key::pgdn});
    EXPECT_EQ(f().line_number, 26);
    EXPECT_EQ(f().cursor_row, 5);
    EXPECT_EQ(f().cursor_col, 2);
    EXPECT_EQ(row(1).substr(0, 4), "L22 ");
    press({key::pgup});
    EXPECT_EQ(f().line_number, 5);
    EXPECT_EQ(f().cursor_row, 5);
    EXPECT_EQ(f().cursor_col, 2);

    // Fewer lines than a page left: as ^QC and ^QR.
    press({key::ctrl_end, key::up, key::up, key::pgdn});
    EXPECT_EQ(f().line_number, 60);
    EXPECT_EQ(f().after_start, f().text_end + 1);
    keys("\x11R\x18\x18\x12");
    EXPECT_EQ(f().line_number, 1);
    EXPECT_EQ(f().before_end + 1, f().text_start);
}

TEST_F(MoveTest, FormFeedsMoveTheLineCountToTheNextPage) {
    struct Case {
        int ff_line;
        uint16_t after;
    };
    for (Case c : {Case{10, 57}, Case{56, 57}, Case{57, 113}}) {
        set_text(std::string(static_cast<size_t>(c.ff_line - 1), '\r') + "|\fx");
        f().file_mode = 'A';
        ASSERT_EQ(h.e.cur_page_length, 56);
        press({key::right});
        EXPECT_EQ(f().line_number, c.after) << c.ff_line;
        press({key::left});
        EXPECT_EQ(f().line_number, c.ff_line);
        press({key::right, key::up});
        EXPECT_EQ(f().line_number, c.ff_line - 1);
    }
}

TEST_F(MoveTest, WindowTopAndBottomKeepTheWindow) {
    std::string text = numbered_lines(60);
    size_t line30 = text.find("L30\r");
    set_text(text.substr(0, line30 + 2) + "|" + text.substr(line30 + 2), 10);
    keys("\x11" "E");
    EXPECT_EQ(f().line_number, 21);
    EXPECT_EQ(f().cursor_row, 1);
    EXPECT_EQ(f().cursor_col, 3);
    press({key::end});
    EXPECT_EQ(f().line_number, 44);
    EXPECT_EQ(f().cursor_row, 24);
    EXPECT_EQ(row(1).substr(0, 4), "L21 ");
}

TEST_F(MoveTest, GoToLineOrPage) {
    struct Case {
        const char* entry;
        uint16_t line;  // 0: "Error" and no move
    };
    const Case cases[] = {{"", 1}, {"50", 50}, {"500", 100}, {"0", 0}, {"70000", 0}, {"x", 0}};
    for (const Case& c : cases) {
        std::string text = numbered_lines(100);
        size_t line30 = text.find("L30\r");
        set_text(text.substr(0, line30) + "|" + text.substr(line30), 3);
        keys(std::string("\x11I") + c.entry + "\r");
        if (c.line == 0) {
            EXPECT_NE(h.platform.row_text(1).find("Error"), std::string::npos) << c.entry;
            EXPECT_EQ(f().line_number, 30) << c.entry;
            continue;
        }
        EXPECT_EQ(f().line_number, c.line) << c.entry;
        EXPECT_EQ(f().cursor_col, 1) << c.entry;
        if (c.line > 12) {
            EXPECT_EQ(f().cursor_row, 12) << c.entry;
        }
    }

    // With pages the number is a page: the cursor goes to its first line.
    set_text("|" + std::string(3, '\r') + "\fpage two\r" + std::string(55, '\r') + "page three");
    f().file_mode = 'A';
    keys("\x11I2\r");
    EXPECT_EQ(f().line_number, 57);
    EXPECT_EQ(char_at_cursor(f()), 'p');
    keys("\x11I3\r");
    EXPECT_EQ(f().line_number, 113);
    EXPECT_EQ(shown().substr(shown().find('|'), 5), "|page");
}

TEST_F(MoveTest, NextPlaceMarkerWrapsToTheFirst) {
    set_text("|ab\x1A" "cd\x1A" "ef");
    // ^QP goes to just after the next \x1A, and from the last marker back to the first one; with
    // no marker it reports "Error" and stays.
    keys("\x11P");
    EXPECT_EQ(raw(), "ab\x1A|cd\x1A" "ef");
    keys("\x11P");
    EXPECT_EQ(raw(), "ab\x1A" "cd\x1A|ef");
    keys("\x11P");
    EXPECT_EQ(raw(), "ab\x1A|cd\x1A" "ef");

    set_text("ab|cd");
    keys("\x11P");
    EXPECT_NE(h.platform.row_text(1).find("Error"), std::string::npos);
    EXPECT_EQ(raw(), "ab|cd");
}

TEST_F(MoveTest, OverviewLine) {
    using namespace test::keys;
    // A tiny file fills less than two cells: the keys after Alt-O are ordinary commands.
    set_text("|abc");
    h.press(alt_o);
    keys("x");
    EXPECT_EQ(raw(), "x|abc");

    std::string text;
    while (text.size() < 40000) text += "0123456789abcdefghi\r";
    set_text("|" + text);
    const uint32_t capacity = f().text_end + 1 - f().text_start;
    // Each of the 80 cells stands for chunk bytes, and cells is the number of cells the text
    // covers, rounded up.
    const uint32_t chunk = capacity / 80;
    const size_t cells = (text.size() + chunk - 1) / chunk;
    // Right, Right, Left, Right, Right leaves the third cell from the left selected: index 3
    // counted from 0.
    const std::vector<uint8_t> walk{alt_o, key::right, key::right, key::left, key::right, key::right};
    for (uint8_t k : walk) h.press(k);
    ASSERT_TRUE(h.run());  // waits inside the bar
    // The bar on row 1 shows \x09 in every cell with text and \x04 in the selected one, followed
    // by a blank.
    EXPECT_EQ(h.platform.row_text(1).substr(0, cells + 1),
              std::string(3, '\x09') + '\x04' + std::string(cells - 4, '\x09') + ' ');

    set_text("|" + text);
    for (uint8_t k : walk) h.press(k);
    keys("\r");
    EXPECT_EQ(f().before_end + 1 - f().text_start, 3 * chunk);
    EXPECT_EQ(f().line_number, 3 * chunk / 20 + 1);
    EXPECT_EQ(f().cursor_row, 12);

    // Left from the first cell wraps to the last: the end of the file.
    set_text("|" + text);
    h.press(alt_o);
    h.press(key::left);
    keys("\r");
    EXPECT_EQ(f().after_start, f().text_end + 1);
    // Esc leaves the cursor where it was.
    h.press(alt_o);
    h.press(key::left);
    keys("\x1B");
    EXPECT_EQ(f().after_start, f().text_end + 1);
    EXPECT_EQ(h.platform.row_text(1).find('\x09'), std::string::npos);  // the bar is gone
}

TEST_F(MoveTest, OneLineScrollsMoveTheTextUnderTheCursor) {
    std::string text = numbered_lines(60);
    size_t line10 = text.find("L10\r");
    set_text(text.substr(0, line10) + "|" + text.substr(line10), 3);
    keys("\x1A");  // ^Z
    EXPECT_EQ(f().cursor_row, 2);
    EXPECT_EQ(row(1).substr(0, 3), "L9 ");
    keys("\x17\x17");  // ^W twice
    EXPECT_EQ(f().cursor_row, 4);
    EXPECT_EQ(row(1).substr(0, 3), "L7 ");
    EXPECT_EQ(f().line_number, 10);

    // On the top row the cursor goes down a line instead.
    set_text(text.substr(0, line10) + "|" + text.substr(line10), 1);
    // On row 1, ^Z cannot move the cursor further up, so it moves down a line and stays on row 1.
    keys("\x1A");
    EXPECT_EQ(f().line_number, 11);
    EXPECT_EQ(f().cursor_row, 1);
    // On the bottom row it goes up a line.
    size_t line20 = text.find("L20\r");
    set_text(text.substr(0, line20) + "|" + text.substr(line20), 10);
    h.e.screen.window_rows = 10;
    keys("\x17");
    EXPECT_EQ(f().line_number, 19);
    EXPECT_EQ(f().cursor_row, 10);
    EXPECT_EQ(row(1).substr(0, 4), "L10 ");
}

TEST_F(MoveTest, QuarterScrollsAndWindowShifts) {
    std::string text = numbered_lines(60);
    size_t line30 = text.find("L30\r");
    set_text(text.substr(0, line30) + "|" + text.substr(line30), 12);
    press({key::esc, key::down});
    // Esc Down moves the window 24 / 4 + 1 = 7 rows, taking the cursor from row 12 to row 5 on the
    // same line.
    EXPECT_EQ(f().cursor_row, 5);  // 24 / 4 + 1 rows
    EXPECT_EQ(f().line_number, 30);
    press({key::esc, key::up});
    EXPECT_EQ(f().cursor_row, 12);

    const std::string wide(100, 'w');
    set_text(wide.substr(0, 40) + "|" + wide.substr(40));
    press({key::esc, key::right});
    // Esc Right shifts the window 32 columns: column 41 shows at screen column 41 - 32 = 9.
    EXPECT_EQ(f().hscroll, 32);
    EXPECT_EQ(f().cursor_screen_col, 9);
    press({key::esc, key::left});
    EXPECT_EQ(f().hscroll, 0);
    EXPECT_EQ(f().cursor_screen_col, 41);
}

TEST_F(MoveTest, MakeCursorLineTheTopLine) {
    std::string text = numbered_lines(40);
    size_t line20 = text.find("L20\r");
    set_text(text.substr(0, line20) + "|" + text.substr(line20), 12);
    keys("\x0F" "E");
    EXPECT_EQ(f().cursor_row, 1);
    EXPECT_EQ(row(1).substr(0, 4), "L20 ");
}

TEST_F(MoveTest, RightAcrossTheWindowEdgeShiftsTheWindow) {
    const std::string wide(100, 'w');
    set_text(wide.substr(0, 79) + "|" + wide.substr(79) + "\rnext");
    // Screen column 80 at text column 80 means no horizontal shift yet.
    f().cursor_screen_col = 80;  // the window as far left as it can be
    press({key::right});
    EXPECT_EQ(f().cursor_col, 81);
    // Going to column 81 shifts the window 32 columns, so the cursor shows at 81 - 32 = 49.
    EXPECT_EQ(f().hscroll, 32);
    EXPECT_EQ(f().cursor_screen_col, 49);
    press({key::down});
    // The short next line fits without shifting, so Down returns hscroll to 0.
    EXPECT_EQ(f().hscroll, 0);
    EXPECT_EQ(row(2).substr(0, 5), "next ");
}

}  // namespace
}  // namespace koz::test
