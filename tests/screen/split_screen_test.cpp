#include "screen/split_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screen/screen_fixture.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace koz {
namespace {

using namespace test::keys;

std::string numbered_lines(char tag, int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += tag + std::to_string(i) + "\r\n";
    return s;
}

// An editor on either output path; rows are read from video memory or from the console bytes
// replayed on a terminal.
struct SplitHarness : test::EditorHarness {
    explicit SplitHarness(bool ibm) : ibm_path(ibm) {
        data.block.ibm_compatible = ibm ? 0xFF : 0x00;
    }
    std::string row(int r) const {
        if (ibm_path) return platform.row_text(r);
        test::AnsiScreen t(data.block.screen_columns, data.block.screen_lines);
        t.feed(const_cast<platform::ScriptedPlatform&>(platform).console_bytes());
        return t.row_text(r);
    }
    // The first characters of row r, up to the first blank.
    std::string word(int r) const {
        std::string s = row(r);
        return s.substr(0, s.find_first_of(" <"));
    }
    bool ibm_path;
};

class SplitScreenPaths : public ::testing::TestWithParam<bool> {};

TEST_P(SplitScreenPaths, CtrlOWKeepsAPictureBelowWhileTheUpperWindowIsEdited) {
    SplitHarness h(GetParam());
    h.write_file("t.txt", numbered_lines('l', 40));
    ASSERT_TRUE(h.start("T.TXT"));
    h.press({down, down});
    h.press({ctrl_o, 'W'});
    ASSERT_EQ(h.e.screen.window_lines, 12);
    // Upper: header and eleven text rows from the cursor line; lower: a rule with the file
    // field, then the same lines; the 25th row is empty.
    EXPECT_EQ(h.row(0).substr(0, 9), " C:T.TXT ");
    EXPECT_EQ(h.row(12).substr(0, 12), "-C:T.TXT  /A");
    EXPECT_EQ(h.row(12).substr(21), std::string(59, '-'));
    for (int r = 1; r <= 11; ++r) {
        EXPECT_EQ(h.word(r), "l" + std::to_string(r + 2)) << r;
        EXPECT_EQ(h.word(12 + r), "l" + std::to_string(r + 2)) << r;
    }
    EXPECT_EQ(h.row(24), std::string(80, ' '));

    // Typing and scrolling change only the upper window.
    h.keys("X");
    for (int i = 0; i < 12; ++i) h.EditorHarness::press(down);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.word(1), "l5");
    EXPECT_EQ(h.word(11), "l15");
    EXPECT_EQ(h.word(13), "l3");
    EXPECT_EQ(h.word(23), "l13");
    EXPECT_EQ(h.row(12).substr(0, 12), "-C:T.TXT  /A");
    EXPECT_EQ(h.row(24), std::string(80, ' '));

    // Joined again: one window over the whole screen.
    h.press({ctrl_o, 'W'});
    EXPECT_EQ(h.e.screen.window_lines, 25);
    EXPECT_EQ(h.word(12), "l16");
    EXPECT_EQ(h.word(24), "l28");
}

TEST_P(SplitScreenPaths, AltWShowsBothFilesAndAltFMovesBetweenTheWindows) {
    SplitHarness h(GetParam());
    h.write_file("a.txt", numbered_lines('a', 30));
    h.write_file("b.txt", numbered_lines('b', 30));
    ASSERT_TRUE(h.start("A.TXT,B.TXT"));
    h.press({alt_w});
    EXPECT_EQ(h.row(0).substr(0, 9), "*C:B.TXT ");
    EXPECT_EQ(h.row(12).substr(0, 9), "*C:A.TXT ");
    EXPECT_EQ(h.word(1), "b1");
    EXPECT_EQ(h.word(13), "a1");

    // Alt-F, then typing: only the lower window changes.
    h.press({alt_f});
    EXPECT_EQ(h.e.screen.lower_window_active, 0xFF);
    EXPECT_EQ(h.row(0).substr(68, 5), "     ");  // no "Alt F" left in the upper header
    h.keys("Z");
    EXPECT_EQ(h.word(13), "Z1");
    EXPECT_EQ(h.word(1), "b1");
    if (h.ibm_path) {
        EXPECT_EQ(h.platform.video().cursor_row(), 13);
        EXPECT_EQ(h.platform.video().cursor_col(), 1);
    }
    // Scrolling stays inside the lower window.
    for (int i = 0; i < 12; ++i) h.EditorHarness::press(down);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.word(23), "a13");
    EXPECT_EQ(h.word(11), "b11");
    EXPECT_EQ(h.row(12).substr(0, 9), "*C:A.TXT ");
    EXPECT_EQ(h.row(24), std::string(80, ' '));

    // Alt-W again: the current file, A, fills the screen.
    h.press({alt_w});
    EXPECT_EQ(h.e.screen.lower_window_active, 0);
    EXPECT_EQ(h.row(0).substr(0, 9), "*C:A.TXT ");
    EXPECT_EQ(h.word(12), "a14");
    EXPECT_EQ(h.word(24), "a26");
}

// A quiet macro that goes between the two files: when it ends, both windows show their text.
TEST_P(SplitScreenPaths, AQuietMacroThatSwitchesFilesLeavesBothWindowsRight) {
    SplitHarness h(GetParam());
    h.write_file("a.txt", numbered_lines('a', 30));
    h.write_file("b.txt", numbered_lines('b', 30));
    ASSERT_TRUE(h.start("A.TXT,B.TXT"));
    h.press({alt_w});
    // Esc Esc F (Alt-F) and X, three times quietly, in overwrite mode: A, B, then A again.
    h.keys("\x1bM\x10[\x10[fX\rQ3\r");
    EXPECT_EQ(h.text().substr(0, 3), "XX\r");
    EXPECT_EQ(h.word(13), "XX");
    EXPECT_EQ(h.word(1), "X1");
    EXPECT_EQ(h.row(0).substr(0, 9), "*C:B.TXT ");
    EXPECT_EQ(h.row(0).substr(68, 5), "     ");  // no "EscM" left in the other header
}

TEST_P(SplitScreenPaths, CtrlOQHidesTheHeaderOfBothFileWindows) {
    SplitHarness h(GetParam());
    h.write_file("a.txt", numbered_lines('a', 30));
    h.write_file("b.txt", numbered_lines('b', 30));
    ASSERT_TRUE(h.start("A.TXT,B.TXT"));
    h.press({alt_w, ctrl_o, 'Q'});
    EXPECT_EQ(h.word(0), "b1");
    EXPECT_EQ(h.word(12), "a1");
    EXPECT_EQ(h.word(23), "a12");
    h.press({ctrl_o, 'Q'});
    EXPECT_EQ(h.row(0).substr(0, 9), "*C:B.TXT ");
    EXPECT_EQ(h.row(12).substr(0, 9), "*C:A.TXT ");
    EXPECT_EQ(h.word(13), "a1");
}

// A split screen of `rows` rows from the start, on either path.
void start_short(SplitHarness& h, int rows, const std::string& files) {
    h.platform.resize_terminal(80, rows);
    h.data.block.screen_lines = static_cast<uint8_t>(rows);
    ASSERT_TRUE(h.start(files));
    ASSERT_TRUE(h.run());
}

// The graphics table runs from the upper window into the lower one on a short screen: however
// Alt-G ends, both windows and their headers are whole again.
TEST_P(SplitScreenPaths, GraphicsTableThatCoversTheLowerWindowGivesItBack) {
    SplitHarness h(GetParam());
    h.write_file("a.txt", numbered_lines('a', 30));
    h.write_file("b.txt", numbered_lines('b', 30));
    start_short(h, 8, "A.TXT,B.TXT");
    h.press({alt_w});
    ASSERT_EQ(h.e.screen.window_lines, 4);
    // Esc, a key that types its entry, "=" with a change then space, and "-".
    for (const std::string keys : {"\x1B", "a", "=c\r ", "-"}) {
        h.EditorHarness::press(alt_g);
        h.type(keys);
        ASSERT_TRUE(h.run());
        EXPECT_EQ(h.row(0).substr(1, 8), "C:B.TXT ") << keys;
        EXPECT_EQ(h.word(2), "b2") << keys;
        EXPECT_EQ(h.word(3), "b3") << keys;
        EXPECT_EQ(h.row(4).substr(0, 9), "*C:A.TXT ") << keys;
        EXPECT_EQ(h.word(5), "a1") << keys;
        EXPECT_EQ(h.word(6), "a2") << keys;
    }

    // ^OW: the lower picture is taken again, from the cursor line.
    h.press({down, ctrl_o, 'W', alt_g, 0x1B});
    EXPECT_EQ(h.row(4).substr(0, 12), "-C:B.TXT  /A");
    EXPECT_EQ(h.word(5), "b2");
    EXPECT_EQ(h.word(6), "b3");
    EXPECT_EQ(h.word(1), "b2");
}

// On an odd short screen the table and the help menus shown in the lower window, and the
// sign-on in the upper one, run into the row below both windows: it is empty again when they go.
TEST_P(SplitScreenPaths, InformationScreensLeaveTheRowBelowBothWindowsEmpty) {
    SplitHarness h(GetParam());
    h.write_file("a.txt", numbered_lines('a', 30));
    h.write_file("b.txt", numbered_lines('b', 30));
    start_short(h, 11, "A.TXT,B.TXT");
    h.press({alt_w, alt_f});
    ASSERT_EQ(h.e.screen.window_lines, 5);
    const std::vector<uint8_t> screens[] = {{alt_g, 0x1B}, {0x0A, ' '}, {0x0A, 'Q', ' '}};
    for (const auto& keys : screens) {
        for (uint8_t k : keys) h.EditorHarness::press(k);
        ASSERT_TRUE(h.run());
        EXPECT_EQ(h.row(10), std::string(80, ' ')) << int{keys[0]};
        EXPECT_EQ(h.row(5).substr(0, 9), "*C:A.TXT ") << int{keys[0]};
        EXPECT_EQ(h.word(6), "a1") << int{keys[0]};
        EXPECT_EQ(h.word(9), "a4") << int{keys[0]};
        EXPECT_EQ(h.row(0).substr(0, 9), "*C:B.TXT ") << int{keys[0]};
        EXPECT_EQ(h.word(4), "b4") << int{keys[0]};
    }
    // From the upper window the sign-on runs past both windows.
    h.press({alt_f, 0x1B, 0x1B, 'I', ' '});
    EXPECT_EQ(h.row(10), std::string(80, ' '));
    EXPECT_EQ(h.word(6), "a1");
    EXPECT_EQ(h.word(1), "b1");
}

// Where the table fits in the upper window the lower one is not touched: under ^OW it keeps
// the picture taken when the screen was divided.
TEST_P(SplitScreenPaths, GraphicsTableOnATallSplitLeavesTheLowerWindowAlone) {
    SplitHarness h(GetParam());
    h.write_file("t.txt", numbered_lines('l', 40));
    ASSERT_TRUE(h.start("T.TXT"));
    h.press({ctrl_o, 'W'});
    h.keys("X");
    h.press({alt_g, 0x1B});
    EXPECT_EQ(h.row(0).substr(0, 9), " C:T.TXT ");
    EXPECT_EQ(h.word(1), "X1");  // typed over the first character
    EXPECT_EQ(h.word(6), "l6");
    EXPECT_EQ(h.row(12).substr(0, 12), "-C:T.TXT  /A");
    EXPECT_EQ(h.word(13), "l1");
    EXPECT_EQ(h.word(23), "l11");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SplitScreenPaths, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "DirectVideo" : "Terminal"; });

TEST(SplitScreen, AResizeLaysBothWindowsOutAgain) {
    SplitHarness h(true);
    h.write_file("a.txt", numbered_lines('a', 40));
    h.write_file("b.txt", numbered_lines('b', 40));
    ASSERT_TRUE(h.start("A.TXT,B.TXT"));
    h.press({alt_w, alt_f});
    h.platform.resize_terminal(60, 31);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.e.screen.window_lines, 15);
    EXPECT_EQ(h.row(0).substr(0, 9), "*C:B.TXT ");
    EXPECT_EQ(h.word(14), "b14");
    EXPECT_EQ(h.row(15).substr(0, 9), "*C:A.TXT ");
    EXPECT_EQ(h.word(29), "a14");
    EXPECT_EQ(h.row(30).substr(0, 60), std::string(60, ' '));
    // The cursor is still in the lower window, on A.
    EXPECT_EQ(h.platform.video().cursor_row(), 16);
    h.keys("Q");
    EXPECT_EQ(h.word(16), "Q1");
    EXPECT_EQ(h.word(1), "b1");

    // ^OW: the lower picture is taken again at the new size.
    SplitHarness one(true);
    one.write_file("t.txt", numbered_lines('l', 40));
    ASSERT_TRUE(one.start("T.TXT"));
    one.press({ctrl_o, 'W'});
    one.platform.resize_terminal(80, 21);
    ASSERT_TRUE(one.run());
    EXPECT_EQ(one.e.screen.window_lines, 10);
    EXPECT_EQ(one.row(10).substr(0, 12), "-C:T.TXT  /A");
    EXPECT_EQ(one.row(10).substr(21), std::string(59, '-'));
    EXPECT_EQ(one.word(19), "l9");
    EXPECT_EQ(one.row(20), std::string(80, ' '));
}

// On a short screen a help menu or the sign-on runs from the upper window into the lower
// one: when it goes, the lower window is whole again.
TEST(SplitScreen, InformationScreensThatCoverTheLowerWindowGiveItBack) {
    SplitHarness h(true);
    h.write_file("a.txt", numbered_lines('a', 30));
    h.write_file("b.txt", numbered_lines('b', 30));
    ASSERT_TRUE(h.start("A.TXT,B.TXT"));
    h.platform.resize_terminal(80, 16);
    ASSERT_TRUE(h.run());
    h.press({alt_w});
    ASSERT_EQ(h.e.screen.window_lines, 8);
    const std::vector<uint8_t> help_keys[] = {{0x0A, ' '}, {0x0A, 'Q', ' '}, {0x1B, 0x1B, 'I', ' '}};
    for (const auto& keys : help_keys) {
        for (uint8_t k : keys) h.EditorHarness::press(k);
        ASSERT_TRUE(h.run());
        EXPECT_EQ(h.row(8).substr(0, 9), "*C:A.TXT ") << int(keys[1]);
        EXPECT_EQ(h.word(9), "a1") << int(keys[1]);
        EXPECT_EQ(h.word(1), "b1") << int(keys[1]);
    }

    // ^OW: the lower picture is taken again.
    h.press({ctrl_o, 'W'});
    h.EditorHarness::press(0x0A);
    h.EditorHarness::press(' ');
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.row(8).substr(0, 12), "-C:B.TXT  /A");
    EXPECT_EQ(h.word(9), "b1");
}

TEST(SplitScreen, ChangingTheOutputPathRedrawsBothWindows) {
    SplitHarness h(true);
    h.write_file("a.txt", numbered_lines('a', 30));
    h.write_file("b.txt", numbered_lines('b', 30));
    ASSERT_TRUE(h.start("A.TXT,B.TXT"));
    h.press({alt_w, alt_f, 0x83});  // Ctrl-2: to the terminal path, cursor in the lower window
    h.ibm_path = false;
    EXPECT_EQ(h.row(0).substr(0, 9), "*C:B.TXT ");
    EXPECT_EQ(h.word(1), "b1");
    EXPECT_EQ(h.row(12).substr(0, 9), "*C:A.TXT ");
    EXPECT_EQ(h.word(13), "a1");
    h.keys("Y");
    EXPECT_EQ(h.word(13), "Y1");
    EXPECT_EQ(h.word(1), "b1");
}

TEST(SplitScreen, TerminalSplitStaysInsideTheScreen) {
    // Every sequence the replay sees must address a cell of the screen, and the last cell is
    // never written (it would scroll the terminal).
    SplitHarness h(false);
    h.write_file("a.txt", numbered_lines('a', 60));
    h.write_file("b.txt", numbered_lines('b', 60));
    ASSERT_TRUE(h.start("A.TXT,B.TXT"));
    h.press({alt_w, alt_f});
    for (int i = 0; i < 30; ++i) h.EditorHarness::press(down);
    h.press({0xF6});  // ^PgDn
    test::AnsiScreen t(80, 25);
    t.feed(h.platform.console_bytes());
    EXPECT_FALSE(t.wrote_last_cell());
    EXPECT_FALSE(t.scrolled());
    EXPECT_EQ(t.row_text(12).substr(0, 9), "*C:A.TXT ");
}

TEST(SplitScreen, CtrlOZBlanksUntilEscOrSpace) {
    for (bool ibm : {true, false}) {
        SplitHarness h(ibm);
        h.write_file("t.txt", "first line\r\n");
        ASSERT_TRUE(h.start("T.TXT"));
        h.press({ctrl_o, 'Z', 'x', 'q'});
        EXPECT_EQ(h.row(1), std::string(80, ' ')) << ibm;
        EXPECT_EQ(h.row(0), std::string(80, ' ')) << ibm;
        h.press({ctrl_o, 'Z', 'x', 0x1B});
        EXPECT_EQ(h.word(1), "first") << ibm;
        EXPECT_EQ(h.row(0).substr(0, 9), " C:T.TXT ") << ibm;
        EXPECT_EQ(h.text(), "first line\r") << ibm;
    }
}

TEST(SplitScreen, AltEAndAltAAskTheTerminalForANewShape) {
    SplitHarness h(true);
    h.write_file("a.txt", numbered_lines('a', 60));
    h.write_file("b.txt", numbered_lines('b', 60));
    ASSERT_TRUE(h.start("A.TXT,B.TXT"));
    h.press({alt_w, alt_e});
    using Sizes = std::vector<std::pair<int, int>>;
    EXPECT_EQ(h.platform.size_requests(), (Sizes{{50, 80}}));
    EXPECT_FALSE(h.e.screen.files_split);  // the split is given up
    EXPECT_EQ(h.e.screen.screen_rows, 25);  // until the terminal really changes
    h.platform.resize_terminal(80, 50);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.e.screen.screen_rows, 50);
    EXPECT_EQ(h.word(49), "b49") << "the window fills the taller screen";

    h.press({alt_e});  // back to 25 rows
    EXPECT_EQ(h.platform.size_requests().back(), std::make_pair(25, 80));
    h.press({alt_a});
    EXPECT_EQ(h.platform.size_requests().back(), std::make_pair(50, 132));
    EXPECT_EQ(h.e.screen.ati_132, 0xFF);
    // A terminal that ignores the request changes nothing.
    EXPECT_EQ(h.e.block.screen_columns, 80);

    // Leaving asks for the shape the terminal had before the first request.
    h.EditorHarness::press(0x90);  // Alt-Q: neither file was changed
    EXPECT_FALSE(h.run());
    EXPECT_EQ(h.platform.size_requests().back(), std::make_pair(25, 80));
}

TEST(SplitScreen, ScreenModeKeysNeedAnEgaClassAdapter) {
    SplitHarness h(false);  // the terminal path never ran the video detection
    ASSERT_TRUE(h.start());
    for (uint8_t k : {alt_e, alt_a}) {
        h.press({k});
        EXPECT_NE(h.row(1).find("Invalid Key"), std::string::npos) << int{k};
    }
    EXPECT_TRUE(h.platform.size_requests().empty());
}

TEST(SplitScreen, AltWNeedsTwoFiles) {
    SplitHarness h(true);
    ASSERT_TRUE(h.start());
    h.press({alt_w});
    EXPECT_NE(h.row(1).find("[[[ Error ]]]"), std::string::npos);
    EXPECT_FALSE(h.e.screen.files_split);
}

}  // namespace
}  // namespace koz
