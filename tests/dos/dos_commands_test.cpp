// Alt-R, Alt-T, Alt-D and Alt-G on the scripted platform.
#include "dos/dos_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "edit/edit_fixture.h"
#include "platform/dos_fs.h"
#include "screen/screen_fixture.h"
#include "support/keys.h"

namespace koz::test {
namespace {

using namespace test::keys;

// Fixture for the DOS commands, built on EditTest. It reads the 25 screen rows from the scripted
// platform and sends Alt keys, followed by typed keys, through the editor.
class DosCommandsTest : public EditTest {
protected:
    std::vector<std::string> screen() const {
        std::vector<std::string> rows;
        for (int r = 0; r < 25; ++r) rows.push_back(h.platform.row_text(r));
        return rows;
    }
    std::string screen_row(int r) const { return h.platform.row_text(r); }
    // Messages are looked for on the first text row of the current layout.
    bool error_shown(const char* message) const {
        return screen_row(first_text_row(h.e)).find(message) != std::string::npos;
    }
    // The text drawn whole, header included, and settled.
    void fresh(std::string_view text) {
        set_text(text);
        draw_header(h.e);
        // An empty key run lets the editor settle before the test reads the screen.
        keys("");
    }
    void alt(uint8_t code, const std::string& then = "") {
        h.press(code);
        keys(then);
    }
};

// ---- Alt-R

TEST_F(DosCommandsTest, CommandRunsOnACleanScreenAndTheScreenComesBack) {
    // Three runs of Alt-R: the first checks the prompt screen partway through the command, the
    // second the pause after the command, and the third that Esc brings back the saved screen and
    // text.
    fresh("some text|\rline two");
    const auto before = screen();
    alt(alt_r, "echo hi");
    EXPECT_EQ(screen_row(0).substr(0, 60), std::string(15, ' ') + "(Type command, or SHELL to enter DOS shell)  ");
    EXPECT_EQ(screen_row(1).substr(0, 12), "C:\\>echo hi ");
    // A blank row 3 shows the window was cleared before the prompt.
    EXPECT_EQ(screen_row(3), std::string(80, ' '));

    fresh("some text|\rline two");
    h.platform.console_bytes().clear();
    alt(alt_r, "echo hi\rx");  // only Esc or space ends the pause
    ASSERT_EQ(h.platform.exec_log(), std::vector<std::string>{"C:\\COMMAND.COM| /C echo hi"});
    EXPECT_EQ(h.platform.console_bytes(), "\r\n\r\n[Press ESC to continue] ");
    // Ctrl-Break checking is back off once the command returns.
    EXPECT_FALSE(h.platform.ctrl_break());

    fresh("some text|\rline two");
    alt(alt_r, "echo hi\r\x1B");
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(raw(), "some text|\rline two");
}

TEST_F(DosCommandsTest, ShellRunsWithoutThePause) {
    fresh("text|");
    const auto before = screen();
    // SHELL matches in any case and runs the command processor with no /C argument.
    alt(alt_r, "Shell\r");
    ASSERT_EQ(h.platform.exec_log(), std::vector<std::string>{"C:\\COMMAND.COM|"});
    EXPECT_EQ(h.platform.console_bytes().find("[Press ESC"), std::string::npos);
    EXPECT_NE(h.platform.console_bytes().find("\r\n(Type EXIT to return to KOZ)\r\n"), std::string::npos);
    EXPECT_EQ(screen(), before);
}

TEST_F(DosCommandsTest, RefusedLinesGiveErrorAfterTheScreenIsBack) {
    struct Case {
        std::string line;
        bool runs;
    };
    // Lines that name the command processor itself, or hold only blanks, are refused without
    // running anything. "sh" does run, but the exec result set to file_not_found makes it fail.
    // Either way the message shows after the window is redrawn, and the Esc added in the second
    // pass clears it so the screen matches.
    const std::vector<Case> cases = {
        {"command /c dir", false},
        {"COMMAND", false},
        {"   ", false},
        {"sh", true},  // the command processor refuses to start
    };
    for (const Case& c : cases) {
        fresh("text|");
        h.platform.set_exec_result(platform::DosError::file_not_found);
        alt(alt_r, c.line + "\r");
        EXPECT_EQ(h.platform.exec_log().size(), c.runs ? 1u : 0u) << c.line;
        EXPECT_TRUE(error_shown("Error")) << c.line;
        EXPECT_EQ(screen_row(0).find("(Type command"), std::string::npos);
        fresh("text|");
        const auto before = screen();
        alt(alt_r, c.line + "\r\x1B");
        EXPECT_EQ(screen(), before) << c.line;
        // The failing exec result is reset so it does not carry into the next case.
        h.platform.set_exec_result(platform::DosError::none);
    }
}

TEST_F(DosCommandsTest, EmptyLineOrCtrlUReturnsQuietly) {
    // A bare CR, or Ctrl-U (0x15) after typing a command, leaves Alt-R without running anything,
    // redrawing or setting an error.
    for (const std::string answer : {"\r", "ls\x15"}) {
        fresh("text|");
        const auto before = screen();
        alt(alt_r, answer);
        EXPECT_TRUE(h.platform.exec_log().empty());
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(h.e.error_code, err_none);
    }
}

TEST_F(DosCommandsTest, PromptNamesTheCurrentDirectory) {
    // The directory is made on the host under the platform root and then entered through the
    // scripted DOS file system, so the prompt shows C:\DOCS>.
    std::filesystem::create_directory(h.platform.root() / "docs");
    ASSERT_EQ(h.platform.files().change_directory("DOCS"), platform::DosError::none);
    set_text("text|");
    alt(alt_r, "");
    EXPECT_EQ(screen_row(1).substr(0, 10), "C:\\DOCS>  ");
}

TEST_F(DosCommandsTest, CommandProcessorOnTheConfiguredDrive) {
    // command_drive_letter picks the drive of COMMAND.COM in the exec line, and the trailing space
    // ends the pause.
    h.e.command_drive_letter = 'A';
    set_text("text|");
    alt(alt_r, "ver\r ");
    ASSERT_EQ(h.platform.exec_log(), std::vector<std::string>{"A:\\COMMAND.COM| /C ver"});
}

TEST_F(DosCommandsTest, OnTheTerminalTheWindowIsDrawnAgain) {
    // With ibm_compatible at 0x00, output goes out as terminal bytes. AnsiScreen replays them to
    // check that the text rows come back and the prompt row is gone.
    h.data.block.ibm_compatible = 0x00;
    fresh("some text|\rline two");
    alt(alt_r, "echo hi\r\x1B");
    AnsiScreen t(h.data.block.screen_columns, h.data.block.screen_lines);
    t.feed(h.platform.console_bytes());
    EXPECT_EQ(t.row_text(1).substr(0, 12), "some text   ");
    EXPECT_EQ(t.row_text(2).substr(0, 12), "line two    ");
    EXPECT_EQ(t.row_text(0).find("(Type command"), std::string::npos);
    EXPECT_NE(h.platform.console_bytes().find("C:\\>echo hi\r\n\r\n[Press ESC to continue] "), std::string::npos);
}

// On the terminal, the graphics screen's entries are sent as the table's byte values.
TEST_F(DosCommandsTest, GraphicsOnTheTerminalAreSentAsPcCodes) {
    h.data.block.ibm_compatible = 0x00;
    fresh("|");
    alt(alt_g);
    EXPECT_NE(h.platform.console_bytes().find("A  \xC9     B  \xCB"), std::string::npos);
}

// ---- Alt-T and Alt-D

TEST(StampText, TimeInBothFormats) {
    struct Case {
        uint8_t hour, minute;
        const char* plain;
        const char* ampm;
    };
    // Plain time keeps 24-hour hours without a leading zero. The AM/PM form turns hour 0 into 12
    // AM, 12 into 12 PM and 14 into 2 PM. Minutes take two digits, as 0:05 shows.
    const Case cases[] = {
        {0, 5, "0:05", "12:05 AM"},  {0, 15, "0:15", "12:15 AM"}, {9, 7, "9:07", "9:07 AM"},
        {12, 0, "12:00", "12:00 PM"}, {12, 30, "12:30", "12:30 PM"}, {14, 5, "14:05", "2:05 PM"},
        {23, 59, "23:59", "11:59 PM"},
    };
    for (const Case& c : cases) {
        platform::DosTime t{c.hour, c.minute, 0, 0};
        EXPECT_EQ(time_stamp_text(t, false), c.plain);
        EXPECT_EQ(time_stamp_text(t, true), c.ampm);
    }
}

TEST(StampText, DateInBothFormats) {
    // Day numbers have no leading zero, and the second argument puts the day before the month
    // name.
    EXPECT_EQ(date_stamp_text({1990, 8, 17, 5}, false), "August 17, 1990");
    EXPECT_EQ(date_stamp_text({1990, 8, 17, 5}, true), "17 August 1990");
    EXPECT_EQ(date_stamp_text({2026, 12, 1, 2}, false), "December 1, 2026");
    EXPECT_EQ(date_stamp_text({2000, 1, 31, 1}, true), "31 January 2000");
}

TEST_F(DosCommandsTest, StampsAreTypedAtTheCursor) {
    h.platform.set_clock({1990, 8, 17, 5}, {14, 5, 0, 0});
    set_text("at | ok");
    // time_ampm of 0x00 gives the plain time. The stamp goes in at the cursor, sets modified and
    // is drawn on row 1.
    h.data.block.time_ampm = 0x00;
    alt(alt_t);
    EXPECT_EQ(raw(), "at 14:05| ok");
    EXPECT_TRUE(f().modified);
    EXPECT_EQ(row(1).substr(0, 12), "at 14:05 ok ");
    h.data.block.time_ampm = 0xFF;
    // With date_day_month still 0 the date comes month first, and the queued space is typed after
    // the stamp.
    alt(alt_d, " ");
    EXPECT_EQ(expand_pairs(raw()), "at 14:05August 17, 1990 | ok");
    h.data.block.date_day_month = 0xFF;
    f().insert_mode = 0x00;  // overwrite
    set_text("|xxxxxxxxxxxxxxxxxxxx");
    f().insert_mode = 0x00;
    // In overwrite mode the 14-character date replaces 14 of the 20 x's, leaving 6, and the cursor
    // ends at column 15.
    alt(alt_d);
    EXPECT_EQ(raw(), "17 August 1990|xxxxxx");
    EXPECT_EQ(f().cursor_col, 15);
}

TEST_F(DosCommandsTest, StampWrapsAtTheRightMargin) {
    h.platform.set_clock({1990, 8, 17, 5}, {1, 5, 0, 0});
    h.data.block.time_ampm = 0xFF;
    // "1:05 AM" from column 15 puts the M one column past margin 20.
    set_text("aaaaaaaaaaaaa |");
    // Word-wrap mode with margins 1 and 20 lets the stamp wrap, so "AM" moves to a new line after
    // a CR.
    f().file_mode = 'W';
    f().cur_left_margin = 1;
    f().cur_right_margin = 20;
    alt(alt_t);
    EXPECT_EQ(expand_pairs(raw()), "aaaaaaaaaaaaa 1:05 \rAM|");
    EXPECT_EQ(row(2).substr(0, 3), "AM ");

    set_text("aaaaaaaaaaaa |");  // one column earlier it just fits
    f().file_mode = 'W';
    f().cur_left_margin = 1;
    f().cur_right_margin = 20;
    // Starting at column 14, the M lands on column 20, the margin itself, so nothing wraps.
    alt(alt_t);
    EXPECT_EQ(expand_pairs(raw()), "aaaaaaaaaaaa 1:05 AM|");
}

// ---- Alt-G

TEST_F(DosCommandsTest, GraphicsScreenShowsTheTable) {
    auto& table = h.data.block.graphics_table;
    table[31] = 0x80;  // shown as C
    set_text("text|");
    alt(alt_g);
    const int top = first_text_row(h.e);
    EXPECT_EQ(screen_row(top), std::string(13, ' ') + "= change graphic" + std::string(24, ' ') + "- clear all" +
                                   std::string(16, ' '));
    // Each entry shows its key letter or digit and the character its table value draws. Entries 1
    // to 5 show no character here.
    std::string abc = "   A  \xC9     B  \xCB     C  \xBB     D  \xF6     E  \xF1     F  \xF3     G  \xF2     H  \x9B";
    EXPECT_EQ(screen_row(top + 1), abc + std::string(80 - abc.size(), ' '));
    std::string last = "   Y  \xCD     Z  \xBA     1        2        3        4        5        (6  C)";
    EXPECT_EQ(screen_row(top + 4), last + std::string(80 - last.size(), ' '));
    // Column 15, inside "change graphic", uses the header color, and column 3 uses the highlight
    // color.
    EXPECT_EQ(h.platform.row_attrs(top)[15], h.data.block.header_color);  // "change graphic" marked
    EXPECT_EQ(h.platform.row_attrs(top)[3], h.data.block.highlight_color);
}

TEST_F(DosCommandsTest, GraphicsKeyInsertsItsCode) {
    set_text("a|b");
    alt(alt_g, "3?5a");  // 3 and 5 are free, ? names no entry: the A entry goes in
    EXPECT_EQ(raw(), "a\x80|b");
    // The text holds 0x80, the code of entry A, and the screen draws it as entry A's table value.
    EXPECT_EQ(row(1).substr(0, 3), "a\xC9" "b");  // shown through the table
    set_text("|");
    // Entry 6 is the 32nd key, so it inserts 0x80 + 31 = 0x9F; codes start at 0x80 for A.
    alt(alt_g, "6");
    EXPECT_EQ(raw(), "\x9F|");
    set_text("|");
    // Esc leaves without inserting or drawing anything.
    alt(alt_g, "\x1B");
    EXPECT_EQ(raw(), "|");
    EXPECT_EQ(row(1).substr(0, 5), "     ");
}

TEST_F(DosCommandsTest, ChangingAndClearingEntries) {
    auto& table = h.data.block.graphics_table;
    set_text("|");
    h.press(alt_g);
    // = followed by a key picks the entry, and the key code 0xCE pressed next becomes its value,
    // so table[1], entry B, holds 0xCE.
    h.type("=b");
    h.press(0xCE);  // as Alt and the keypad would type it
    h.type("\x1B");
    keys("");
    EXPECT_EQ(table[1], 0xCE);
    EXPECT_EQ(raw(), "|");

    set_text("|");
    h.press(alt_g);
    // Stopping after =b leaves the change prompt on screen, naming the entry being changed.
    keys("=b");
    EXPECT_EQ(screen_row(first_text_row(h.e)).substr(0, 33), "Change graphic (A-5,128-254): B= ");

    set_text("|");
    h.press(alt_g);
    h.type("=6=0=b\r=5x");  // 6 and 0 ask again; CR frees B; x is no character
    // After x is refused, 0xB2 sets entry 5, which is table[30], since A to Z take indexes 0 to
    // 25.
    h.press(0xB2);
    keys("\x1B");
    EXPECT_EQ(table[1], 0xFF);
    EXPECT_EQ(table[30], 0xB2);

    set_text("|");
    alt(alt_g, "=a \x1B");  // space leaves the change unmade
    EXPECT_EQ(table[0], 0xC9);

    const uint8_t sixth = table[31];
    set_text("|");
    alt(alt_g, "-");
    // - sets every entry from A through 5 (indexes 0 to 30) to 0xFF and leaves entry 6, index 31,
    // untouched.
    for (size_t i = 0; i < 31; ++i) EXPECT_EQ(table[i], 0xFF) << i;
    EXPECT_EQ(table[31], sixth);
}

TEST_F(DosCommandsTest, EntriesTheTextUsesAreNotFreed) {
    auto& table = h.data.block.graphics_table;
    // 0x80 and 0x82 are the codes of entries A and C, so - keeps those two and frees B.
    set_text("box \x80 and \x82|");  // A and C in use
    alt(alt_g, "-");
    EXPECT_EQ(table[0], 0xC9);
    EXPECT_EQ(table[1], 0xFF);
    EXPECT_EQ(table[2], 0xBB);
    set_text("\x81|");
    table[1] = 0xCB;
    // B's code 0x81 is in the text, so CR does not free B, though a new value can still be set.
    alt(alt_g, "=b\r\x1B");
    EXPECT_EQ(table[1], 0xCB);
    h.press(alt_g);
    h.type("=b");
    h.press(0xCD);  // changing it is still up to the user
    keys("\x1B");
    EXPECT_EQ(table[1], 0xCD);
}

TEST_F(DosCommandsTest, DamagedTableIsAnError) {
    // Entry E holds 0x41, outside the 128-254 range the change prompt names. Inserting from the
    // table then shows Error and leaves the text empty.
    h.data.block.graphics_table[4] = 0x41;
    set_text("|");
    alt(alt_g, "a");
    EXPECT_TRUE(error_shown("Error"));
    EXPECT_EQ(raw(), "|");
}

}  // namespace
}  // namespace koz::test
