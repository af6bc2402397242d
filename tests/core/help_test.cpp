// The help menus, ^KI and the sign-on screen, as the user sees them on both screen paths.
#include "core/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/edit_fixture.h"
#include "screen/screen_fixture.h"

namespace koz::test {
namespace {

// Rows and columns are counted inside the text window, offset by first_text_row, so the checks
// hold whatever sits above the window.
class HelpTest : public EditTest {
protected:
    // The window's text row r (1-based) with the rest of the row as spaces.
    static std::string padded(std::string s) {
        // Padding to 80 columns means a row matches only if the rest of that screen row was
        // cleared as well.
        s.resize(80, ' ');
        return s;
    }
    std::string menu_row(int r) const { return row(r); }
    uint8_t attr(int r, int c) const {
        // Column c is zero-based, while row r counts from 1 at the window's first text row.
        return h.platform.row_attrs(first_text_row(h.e) + r - 1)[static_cast<size_t>(c)];
    }
};

TEST_F(HelpTest, MainMenuShowsEveryRowWithGlyphsAndMarkedKeys) {
    // The "|" in set_text marks the cursor, and raw() returns the text with that mark.
    set_text("hello|");
    keys("\x0A");  // ^J
    const std::vector<std::string> want = {
        "  CURSOR MOVEMENT|     SCROLLING      |       DELETING       |     INSERTING",
        "^E=[\x1E]  ^D=[\x10]   |^W=[-]    line back |^G          char right|^V=[Ins]    on/off",
        "^X=[\x1F]  ^S=[\x11]   |^Z=[+] line forward |[Del] or BS \"    left |^N    insert a CR",
        "^F      next word|^R=[PgUp] page back |^T          word right|^P_  printer code",
        "^A    previous wd|^C=[PgDn]  page fwd |^Y         entire line|==================",
        "^L    repeat find|[^PgUp,Dn]  2 files |^U       UNdelete char|  For submenus,",
        "-----------------|--------------------|----------------------|  press A=Alt;",
        "^B reform pargrph|   ^^ case toggle   |   ^PZ place marker   |  Esc;K;O;P;Q",
    };
    // The row index goes into the failure message so the differing menu row can be found.
    for (size_t r = 0; r < want.size(); ++r) EXPECT_EQ(menu_row(int(r) + 1), padded(want[r])) << r;
    // Key names stand out from the menu's own colour; the header line stays.
    EXPECT_EQ(attr(2, 0), h.data.block.highlight_color);
    // Column 0 begins the key name ^E and is highlighted; column 6 is the gap after "=[ ]", which
    // keeps the menu's header colour.
    EXPECT_EQ(attr(2, 6), h.data.block.header_color);
    EXPECT_EQ(attr(8, 68), h.data.block.highlight_color);  // the K of the submenu keys
    // The status line on screen row 0 stays, so the menu covers only the text window.
    EXPECT_NE(h.platform.row_text(0).find("Ln"), std::string::npos);
}

// Each submenu key, as a letter, a capital or a control code, draws its own menu. The space that
// follows closes the menu and redraws the text, leaving it unchanged.
TEST_F(HelpTest, EachSubmenuKeyShowsItsMenuOverTheMainMenu) {
    struct Case {
        std::string key;
        std::string first_row;
    };
    const std::vector<Case> cases = {
        {"a", "       DUAL FILES        |         MSDOS           |         IBM PC"},
        {"\x01", "       DUAL FILES        |         MSDOS           |         IBM PC"},
        {"k", "         BLOCKS          |         FILES           |        CONTROL"},
        {"\x1B", "      SCREEN SHIFT       |         MACROS          |     MACRO PROGRAMS"},
        {"O", "         SCREEN          |      MARGINS/TABS       |         FORMAT"},
        {"p", "     CODE INSERTION      |               PRINT (^KP) OPTIONS"},
        {"\x11", "                QUICK MOVEMENT                   |        DELETING"},
    };
    for (const Case& c : cases) {
        set_text("hello|");
        // ^J opens the main menu first, and the next key picks the submenu; Esc here opens the Esc
        // menu instead of leaving.
        keys("\x0A" + c.key);
        EXPECT_EQ(menu_row(1), padded(c.first_row)) << c.key;
        set_text("hello|");
        keys("\x0A" + c.key + " ");
        EXPECT_EQ(menu_row(1), padded("hello")) << c.key;
        EXPECT_EQ(raw(), "hello|");
    }
}

TEST_F(HelpTest, SubmenuLeavesTheMainMenuRowsBelowIt) {
    set_text("hello|");
    // ^KH opens the same main menu as ^J. The ^P menu covers only the top rows, so row 7 still
    // shows the main menu's dashed line.
    keys("\x0Bh" "p");  // ^KH then P
    EXPECT_EQ(menu_row(6), padded("^P_  printer codes       |T,Lnn  top, left margins   |D      double space"));
    EXPECT_EQ(menu_row(7), padded("-----------------|--------------------|----------------------|  press A=Alt;"));
    set_text("hello|");
    // Inside a submenu x is ignored. Esc leaves, and row 6 coming back empty shows the window was
    // redrawn beyond the menu's own rows.
    keys("\x0Bhpx\x1B");  // only Esc or space leaves
    EXPECT_EQ(menu_row(1), padded("hello"));
    EXPECT_EQ(menu_row(6), padded(""));
}

TEST_F(HelpTest, InvalidKeysAreIgnoredUntilSpace) {
    set_text("hello|");
    // Neither a letter nor an extended key such as Up closes the main menu; only the space after
    // them does.
    keys("\x0Ax\xC8");
    EXPECT_EQ(menu_row(1), padded("  CURSOR MOVEMENT|     SCROLLING      |       DELETING       |     INSERTING"));
    set_text("hello|");
    keys("\x0Ax\xC8 ");
    EXPECT_EQ(menu_row(1), padded("hello"));
    EXPECT_EQ(raw(), "hello|");
}

TEST_F(HelpTest, DashedRowFollowsEachMenuWhenColoursMatch) {
    // When the normal and header colours are equal, a row of dashes is drawn under each menu to
    // set it apart from the text: row 9 under the eight-row menus and row 3 under ^KI's two rows.
    h.data.block.normal_color = h.data.block.header_color;
    set_text("hello|");
    keys("\x0A");
    EXPECT_EQ(menu_row(9), std::string(80, '-'));
    set_text("hello|");
    keys("\x0Aq");
    EXPECT_EQ(menu_row(9), std::string(80, '-'));  // the ^Q menu has eight rows too
    set_text("hello|");
    keys("\x0Bi");
    EXPECT_EQ(menu_row(3), std::string(80, '-'));
}

TEST_F(HelpTest, MenusOnTheTerminalAreReverseVideo) {
    // Without the IBM screen the menu is sent as ANSI output, so the console bytes are replayed
    // into an AnsiScreen. Every column of the row must then be in reverse video ('R').
    h.data.block.ibm_compatible = logical_false;
    set_text("hello|");
    keys("\x0A" "k");
    AnsiScreen t(h.data.block.screen_columns, h.data.block.screen_lines);
    t.feed(h.platform.console_bytes());
    const int top = first_text_row(h.e);
    EXPECT_EQ(t.row_text(top), padded("         BLOCKS          |         FILES           |        CONTROL"));
    EXPECT_EQ(t.row_reverse(top), std::string(80, 'R'));
    EXPECT_EQ(t.row_text(top + 7), padded("^B reform pargrph|   ^^ case toggle   |   ^PZ place marker   |  Esc;K;O;P;Q"));
}

// ---- ^KI

TEST_F(HelpTest, MemoryInfoShowsTheFieldsUnderTheirTitles) {
    set_text("one two|\rthree\r");
    // Mode W with the modified flag set shows Y under Change? and a word count; the text holds
    // three words.
    f().file_mode = 'W';
    f().modified = 0xFF;
    keys("\x0Bi");
    EXPECT_EQ(menu_row(1), padded("  Change?     Words     File Size       Memory Used / Free           Buffer"));
    const std::string values = menu_row(2);
    EXPECT_EQ(values.substr(0, 31), "     Y        3            0.1k");
    // The word count is left-aligned in a five-column field starting at column 14.
    EXPECT_EQ(values.substr(14, 5), "3    ");
    EXPECT_EQ(attr(2, 5), h.data.block.highlight_color);
    EXPECT_EQ(attr(2, 26), h.data.block.highlight_color);
    // used + free is the whole text area, the buffer is the transfer buffer's size
    const unsigned long used = std::stoul(values.substr(43, 5));
    const unsigned long free = std::stoul(values.substr(54, 5));
    EXPECT_EQ(used, 13ul);
    // Used plus free equals the whole text area, from text_start to text_end inclusive.
    EXPECT_EQ(used + free, f().text_end + 1 - f().text_start);
    EXPECT_EQ(std::stoul(values.substr(69, 5)), h.e.xfer_size);
    set_text("one two|\rthree\r");
    keys("\x0Bi ");
    EXPECT_EQ(menu_row(1), padded("one two"));
}

TEST_F(HelpTest, MemoryInfoCountsNoWordsInModeN) {
    set_text("one two|");
    keys("\x0Bi");
    // Without mode W the words field shows dashes, and with the modified flag clear Change? shows
    // N.
    EXPECT_EQ(menu_row(2).substr(0, 31), "     N        -----        0.1k");
}

TEST_F(HelpTest, FileSizeInTenthsOfAKilobyte) {
    struct Case {
        std::string text;
        std::string field;
    };
    // Each case shows the size as it would be on disk in tenths of a K. With CR LF endings, 400
    // CRs take 800 bytes and give 0.8k; 61440 CRs take 122880 bytes, exactly 120 K, which shows
    // three whole digits.
    const std::vector<Case> cases = {
        {"", " 0.0k"},
        {std::string(100, 'x'), " 0.1k"},
        {std::string(1023, 'x'), " 1.0k"},            // 927 and more round up to the next K
        {std::string(926, 'x'), " 0.9k"},
        {std::string(1024 + 103, 'x'), " 1.1k"},
        {std::string(400, '\r'), " 0.8k"},              // CR LF on disk
        {std::string(400, char(0xE1)), " 0.8k"},        // "a " packed
        {std::string(61440, '\r'), "120.0k"},           // wider than two digits, still whole
    };
    for (const Case& c : cases) {
        set_text(c.text + "|");
        // With lf_line_ends clear, each CR counts as two bytes on disk.
        f().lf_line_ends = 0x00;  // a text written with CR LF
        EXPECT_EQ(file_size_field(f()), c.field) << c.text.size();
    }
    // Written with LF alone, a line end is one byte.
    set_text(std::string(400, '\r') + "|");
    f().lf_line_ends = 0xFF;
    EXPECT_EQ(file_size_field(f()), " 0.4k");
}

TEST_F(HelpTest, WordCountRule) {
    struct Case {
        std::string text;
        uint32_t words;
    };
    // Traced from the cases: a hyphen joins the words on either side, even across a CR; digits
    // make a word; a packed byte counts as the letter it holds; punctuation, tabs and graphics
    // characters alone make no word.
    const std::vector<Case> cases = {
        {"one two three\r", 3},
        {"a , b", 2},
        {"a\xAC" "b", 2},                // "a", then ", " packed: the pair holds no word
        {"\xE1" "\xAC" "b", 2},          // "a " and ", " packed
        {"ending without a CR", 4},
        {"well-known words", 2},
        {"hyphen-\rated", 1},
        {" -- , ; ", 0},
        {"\x80\x81 x", 1},               // graphics characters are skipped
        {"", 0},
        {"tab\tseparated\r\r", 2},
        {"1990 was", 2},
    };
    for (const Case& c : cases) {
        set_text(c.text + "|");
        EXPECT_EQ(count_words(f()), c.words) << c.text;
        // Each text is counted again with the cursor before it, so the count must not depend on
        // which side of the cursor the text lies.
        set_text("|" + c.text);
        EXPECT_EQ(count_words(f()), c.words) << "after the cursor: " << c.text;
    }
}

// ---- Alt-I and the first start

TEST_F(HelpTest, SignOnScreenUntilEsc) {
    set_text("hello|");
    // 'a' is neither Esc nor space, so the sign-on screen stays and the rows can be read.
    h.press(0x97);  // Alt-I
    keys("a");
    EXPECT_EQ(menu_row(2), padded("                            version 1.22   13 December 2026"));
    EXPECT_EQ(menu_row(4), padded("   Documents (mode W), text (A) and          ^J or ^KH shows the help menus,"));
    EXPECT_EQ(menu_row(9), padded("                             [Press ESC to continue]"));
    // The prompt's own text is marked in the header colour inside a screen otherwise drawn in the
    // highlight colour.
    EXPECT_EQ(attr(9, 29), h.data.block.header_color);  // marked inside the highlighted screen
    EXPECT_EQ(attr(9, 10), h.data.block.highlight_color);

    set_text("hello|");
    h.press(0x97);
    keys("a\x1B");
    EXPECT_EQ(menu_row(1), padded("hello"));
    EXPECT_EQ(menu_row(9), padded(""));
}

TEST(HelpStartUp, UnconfiguredCopyShowsTheSignOnAfterTheQuestion) {
    EditorHarness h;
    h.data.block.not_installed = 0xFF;
    // An uncopied Y answers the first-start question. The script then has no more keys, so the
    // sign-on's wait throws ScriptIdle, which is caught here, and started stays false.
    h.type("Y");
    bool started = false;
    try {
        started = h.start();
    } catch (const platform::ScriptIdle&) {
    }
    EXPECT_FALSE(started);  // waiting at the sign-on screen
    EXPECT_NE(h.platform.console_bytes().find("(Y/N)"), std::string::npos);
    const int top = first_text_row(h.e);
    EXPECT_NE(h.platform.row_text(top + 1).find("version 1.22"), std::string::npos);
}

TEST(HelpStartUp, SignOnIsLeftWithEscAndTheFileFollows) {
    EditorHarness h;
    h.data.block.not_installed = 0xFF;
    h.write_file("A.TXT", "first line\r\n");
    // After Y, the Esc leaves the sign-on; the file then loads and shows, with no sign-on text
    // left behind.
    h.type("Y\x1B");
    ASSERT_TRUE(h.start("A.TXT"));
    h.run();
    EXPECT_EQ(h.platform.row_text(first_text_row(h.e)).substr(0, 10), "first line");
    EXPECT_EQ(h.platform.row_text(first_text_row(h.e) + 1).find("version"), std::string::npos);
}

}  // namespace
}  // namespace koz::test
