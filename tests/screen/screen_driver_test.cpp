/*
 * Tests the low-level screen driver on both output paths: video initialisation, window geometry,
 * cursor positioning through the terminal's template, markup and prompt printing, the screen's
 * edges, suppressed output, and saving and restoring the DOS screen. Direct-video results are read
 * as cells and attributes from the scripted platform. Terminal results are read as raw console
 * bytes or as an AnsiScreen replay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/screen_fixture.h"

namespace koz::test {
namespace {

using Bytes = std::vector<uint8_t>;

class ScreenDriverTest : public ScreenTest {};

TEST_F(ScreenDriverTest, VideoInitTakesTheAdapterSizeAndDropsSnowRemoval) {
    platform::ScriptedPlatform wide(132, 43);
    KozData d = default_koz_data();
    d.block.snow_removal = logical_true;
    d.block.screen_columns = 80;
    d.block.screen_lines = 25;
    Editor ed(wide, d.block, d.terminal, d.thin_font);
    // video_init writes the adapter's 132 by 43 into the installation block and clears
    // snow_removal; a shown header leaves 42 of the 43 rows to the window.
    video_init(ed);
    EXPECT_EQ(d.block.screen_columns, 132);
    EXPECT_EQ(d.block.screen_lines, 43);
    EXPECT_EQ(ed.screen.screen_rows, 43);
    EXPECT_EQ(d.block.snow_removal, 0);
    EXPECT_EQ(ed.screen.ega_present, 0xFF);
    EXPECT_EQ(ed.screen.window_rows, 42);
}

TEST_F(ScreenDriverTest, WindowGeometryFollowsHeaderRulerAndSplit) {
    struct Case {
        uint8_t header_hidden, ruler, split;
        int window_lines, window_rows;
    };
    // window_lines is the screen height, halved when split (25 gives 12); window_rows loses one
    // for a shown header and one for a ruler, so a split with both leaves 12 minus 2 = 10.
    for (Case c : {Case{0, 0, 0, 25, 24}, Case{0xFF, 0, 0, 25, 25}, Case{0, 0xFF, 0, 25, 23},
                   Case{0, 0xFF, 0xFF, 12, 10}, Case{0xFF, 0xFF, 0xFF, 12, 11}}) {
        data.block.suppress_header = c.header_hidden;
        data.block.default_ruler = c.ruler;
        e.screen.window_split = c.split;
        compute_window_geometry(e);
        EXPECT_EQ(e.screen.window_lines, c.window_lines);
        EXPECT_EQ(e.screen.window_rows, c.window_rows);
    }
}

// The cursor template carries the screen row and column, counted from 1.
TEST_F(ScreenDriverTest, TerminalPositionWritesTheDigitsIntoTheTemplate) {
    use_terminal();
    struct Case {
        uint8_t header_hidden, lower_window;
        int row, col;
        const char* sent;
    };
    const Case cases[] = {
        {0, 0, 4, 9, "\x1B[05;10H"},
        {0, 0, 0, 0, "\x1B[01;01H"},
        {0xFF, 0, 0, 3, "\x1B[01;04H"},  // header hidden: row 0 stays row 0
        {0xFF, 0, 1, 3, "\x1B[01;04H"},  // and row 1 moves up onto it
        {0, 0xFF, 1, 0, "\x1B[14;01H"},  // lower window of a split 25-row screen
    };
    // Digits go two wide with a leading zero; in the lower window row 1 sits below the 12 rows of
    // the upper one, screen row 13, sent as 14.
    for (const Case& c : cases) {
        data.block.suppress_header = c.header_hidden;
        e.screen.window_split = c.lower_window;
        e.screen.lower_window_active = c.lower_window;
        compute_window_geometry(e);
        take_console();
        position(e, c.row, c.col);
        EXPECT_EQ(take_console(), c.sent) << c.row << "," << c.col;
    }
}

TEST_F(ScreenDriverTest, TerminalPositionBeyondRow99UsesThreeDigits) {
    use_terminal();
    data.block.screen_lines = 150;
    e.screen.screen_rows = 150;
    data.block.suppress_header = logical_true;
    take_console();
    position(e, 0, 119);
    position(e, 0, 120);  // off the 80-column screen: nothing is sent
    EXPECT_EQ(take_console(), "");
    // With the header hidden, row 121 is screen row 120, sent from 1 as 121 in three digits while
    // the column keeps two.
    position(e, 121, 7);
    EXPECT_EQ(take_console(), "\x1B[121;08H");
}

TEST_F(ScreenDriverTest, MarkupPrintsSpacesAndClearsTheRestOfTheRow) {
    for (int c = 0; c < 80; ++c) platform.video().cells()[3 * 80 + c] = 0x0758;      // "X"
    for (int c = 0; c < 80; ++c) platform.video().cells()[4 * 80 + c] = 0x0759;      // "Y"
    const Bytes s = {'A', 0x80, 3, 'B', 0x0D, 0};
    position(e, 3, 0);
    use_normal(e);
    print_markup(e, s.data());
    EXPECT_EQ(row(3), pad("A   B"));
    EXPECT_EQ(row(4), std::string(80, 'Y'));
    // Offsets count two bytes per cell, so after 0x0D the offset is 2 × 4 × 80 = 640, the start of
    // row 4, whose cells are untouched.
    EXPECT_EQ(e.screen.output_offset, 2u * 4 * 80);  // the next row's start
}

TEST_F(ScreenDriverTest, EmphasisInsideAPromptShowsInTheHeaderColour) {
    const Bytes s = {'a', 0xFF, 1, 'b', 'c', 0xFF, 2, 'd', 0};
    show_prompt(e, s.data());
    const uint8_t hi = data.block.highlight_color, hd = data.block.header_color;
    EXPECT_EQ(row(1), pad("abcd"));
    std::vector<uint8_t> a = attrs(1);
    // Prompt text takes the highlight colour and the cells between 0xFF 1 and 0xFF 2 the header
    // colour; the highlight reaches column 79 though the text ends at column 4.
    EXPECT_EQ((std::vector<uint8_t>{a[0], a[1], a[2], a[3], a[4], a[79]}),
              (std::vector<uint8_t>{hi, hd, hd, hi, hi, hi}));
    EXPECT_EQ(platform.video().cursor_row(), 1);  // the answer is typed after the prompt
    EXPECT_EQ(platform.video().cursor_col(), 4);
    EXPECT_EQ(e.screen.current_attribute, data.block.normal_color);
}

TEST_F(ScreenDriverTest, MarkupOutsideARowIsDroppedOnTheTerminal) {
    use_terminal();
    std::vector<uint8_t> s(100, 'x');
    s.push_back(0);
    position(e, 5, 70);
    print_markup(e, s.data());
    AnsiScreen t = terminal_picture();
    EXPECT_EQ(t.row_text(5).substr(70), std::string(10, 'x'));
    // Row 6 holds no x, so the 90 characters past the last column were dropped, not wrapped.
    EXPECT_EQ(t.row_text(6), std::string(80, '?'));
}

TEST_F(ScreenDriverTest, TerminalNeverWritesTheBottomRightCell) {
    use_terminal();
    const Bytes line = {'a', 0x80, 90, 0x0D, 0};
    position(e, 24, 0);
    print_markup_line(e, line.data());
    position(e, 24, 79);
    put_char(e, 'z');
    fill_spaces(e, 3);
    file().cursor_row = e.screen.window_rows;
    file().cursor_screen_col = 80;
    position(e, 24, 79);
    put_char_except_last_cell(e, '<');
    AnsiScreen t = terminal_picture();
    // Each of the four writers ends on or passes the last cell of the 25-row screen; the replay
    // reports that none wrote it or made the terminal scroll.
    EXPECT_FALSE(t.wrote_last_cell());
    EXPECT_FALSE(t.scrolled());
    EXPECT_EQ(t.row_text(24).substr(0, 79), pad("a", 79));
}

TEST_F(ScreenDriverTest, EraseFallsBackToSpacesWithoutItsSequence) {
    use_terminal();
    data.terminal.erase_to_eol.length = 0;
    position(e, 2, 75);
    take_console();
    erase_to_eol(e, 6);
    // From column 75 only five cells remain on the row, so five spaces are sent though 6 were
    // asked.
    EXPECT_EQ(take_console(), "     ");
    data.terminal.erase_to_eol = default_terminal_table().erase_to_eol;
    erase_to_eol(e, 6);
    EXPECT_EQ(take_console(), "\x1B[0K");
}

TEST_F(ScreenDriverTest, SuppressedOutputWritesNothingButKeepsCounting) {
    e.screen.output_suppressed = 0xFF;
    position(e, 2, 0);
    put_text(e, "abc");
    EXPECT_EQ(row(2), pad(""));
    // The offset still advances: row 2, column 0 plus three characters is cell 163, byte offset
    // 326.
    EXPECT_EQ(e.screen.output_offset, 2u * (2 * 80 + 3));
    use_terminal();
    position(e, 2, 0);
    put_text(e, "abc");
    ring_bell(e);
    EXPECT_EQ(platform.console_bytes(), "");
}

TEST_F(ScreenDriverTest, ScreenSaveAndRestoreRoundTrip) {
    platform::MemoryArena& mem = platform.memory();
    mem.resize(mem.program_segment(), 0x800);  // a program first owns all memory
    auto block = mem.allocate(0x2D6);
    ASSERT_EQ(block.error, platform::DosError::none);
    e.screen_save_seg = block.segment;
    position(e, 7, 10);
    put_text(e, "dos prompt");
    platform.video().set_cursor(7, 20);
    // The saved picture includes the hardware cursor, set apart from the text at column 20, which
    // clear_screen moves to row 0 and the restore brings back.
    save_dos_screen(e);
    clear_screen(e);
    EXPECT_EQ(row(7), pad(""));
    EXPECT_EQ(platform.video().cursor_row(), 0);
    restore_dos_screen(e);
    EXPECT_EQ(row(7), pad("          dos prompt"));
    EXPECT_EQ(platform.video().cursor_row(), 7);
    EXPECT_EQ(platform.video().cursor_col(), 20);
}

TEST_F(ScreenDriverTest, WritesStayInsideTheScreen) {
    platform::ScriptedPlatform tiny(1, 1);
    KozData d = default_koz_data();
    Editor ed(tiny, d.block, d.terminal, d.thin_font);
    video_init(ed);
    EXPECT_EQ(ed.screen.window_rows, 1);
    position(ed, 0, 68);
    put_text(ed, "Wait...");  // beyond the only column: dropped, not wrapped into the cell
    position(ed, 0, 0);
    put_char(ed, 'k');
    EXPECT_EQ(tiny.row_text(0), "k");
    // Cell 1 lies past the single visible cell and still holds a space in attribute 7, so nothing
    // spilled into it.
    EXPECT_EQ(tiny.video().cells()[1], 0x0720);
}

}  // namespace
}  // namespace koz::test
