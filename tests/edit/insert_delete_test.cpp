/*
 * Tests typing, Ctrl-P control codes, Enter, auto-indent, double spacing, tabs, the deletion
 * commands, undelete, the insert toggle and a full buffer through EditTest. Each case lays out
 * text with '|' at the cursor, changes FileState flags where the case needs it, feeds keys through
 * the main loop and compares the raw bytes (or shown, with pairs expanded) with the expected text.
 * set_text leaves insert mode on, so overwrite() or a per-case flag turns it off. Errors are
 * detected by searching for their message on screen row 1.
 */
#include "edit/insert_delete.h"

#include <gtest/gtest.h>

#include "edit/edit_fixture.h"

namespace koz::test {
namespace {

class InsertDeleteTest : public EditTest {
protected:
    // 0 means overwrite, while set_text leaves 0xFF.
    void overwrite() { f().insert_mode = 0; }
    bool error_shown(std::string_view message) const {
        // Messages are looked for on platform row 1, below the header on row 0 where INS appears.
        return h.platform.row_text(1).find(message) != std::string::npos;
    }
};

TEST_F(InsertDeleteTest, TypingInsertsOrOverwrites) {
    struct Case {
        const char* before;
        bool insert;
        const char* typed;
        const char* after;
    };
    // In overwrite mode a CR is never replaced: the character is inserted before it, and at the
    // end of the text it is appended. Over a packed pair only the letter is replaced and its space
    // stays as a byte of its own. A typed tab overwrites one character, and a character typed over
    // a tab replaces the whole tab.
    const Case cases[] = {
        {"c|at", true, "o", "co|at"},
        {"c|at", false, "u", "cu|t"},
        {"cat|\rdog", false, "s", "cats|\rdog"},  // a line end is never overwritten
        {"ca|", false, "b", "cab|"},
        {"c|\xE1t", false, "u", "cu| t"},  // a packed pair: its space stays
        {"c|at", false, "\t", "c\t|t"},
        {"c|\tt", false, "a", "ca|t"},
        {"c|at", true, "\t", "c\t|at"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        f().insert_mode = c.insert ? 0xFF : 0;
        keys(c.typed);
        EXPECT_EQ(raw(), c.after) << c.before << " typed " << c.typed;
        // Every case, insert or overwrite, must mark the file modified.
        EXPECT_NE(f().modified, 0) << c.before;
    }
}

TEST_F(InsertDeleteTest, TypingLeftOfTheLeftMarginStartsAtTheMargin) {
    struct Case {
        const char* before;
        const char* after;
    };
    // With the left margin at 10, typing at a column before it first pads with spaces up to column
    // 10: "|" gets 9 spaces and "ab|" gets 7. Over text the cursor moves to column 10 instead, so
    // x lands after "abcdefghi". At column 12, already past the margin, typing is unchanged.
    const Case cases[] = {
        {"|", "         x|"},
        {"ab|", "ab       x|"},
        {"|abcdefghijkl", "abcdefghix|jkl"},
        {"abcdefghijk|", "abcdefghijkx|"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        f().cur_left_margin = 10;
        keys("x");
        EXPECT_EQ(raw(), c.after) << c.before;
    }
}

TEST_F(InsertDeleteTest, FormFeedTypedWithCtrlPMovesToTheNextPage) {
    set_text("\r\r|x");
    f().file_mode = 'A';
    keys("\x10L");
    EXPECT_EQ(raw(), "\r\r\f|x");
    EXPECT_EQ(f().line_number, 57);
}

TEST_F(InsertDeleteTest, ControlCodesAfterCtrlP) {
    struct Case {
        const char* keys;
        const char* after;  // nullptr: "Invalid Key"
    };
    // After ^P a letter of either case, or a symbol such as '[', is stored as its control code
    // (the character with its top three bits cleared). A space cancels without error, while digits
    // and '@' are rejected with "Invalid Key" and leave the text alone.
    const Case cases[] = {
        {"\x10" "A", "ab\x01|c"},
        {"\x10" "a", "ab\x01|c"},
        {"\x10" " ", "ab|c"},
        {"\x10" "1", nullptr},
        {"\x10" "@", nullptr},  // the block-marker code
        {"\x10" "Z", "ab\x1A|c"},
        {"\x10" "I", "ab\t|c"},
        {"\x10" "M", "ab\r|c"},
        {"\x10" "[", "ab\x1B|c"},
    };
    for (const Case& c : cases) {
        set_text("ab|c");
        keys(c.keys);
        if (c.after == nullptr) {
            EXPECT_TRUE(error_shown("Invalid Key")) << c.keys;
            EXPECT_EQ(raw(), "ab|c") << c.keys;
        } else {
            EXPECT_EQ(raw(), c.after) << c.keys;
        }
    }
    // Extended keys are not codes either.
    set_text("ab|c");
    // h.press only queues ^P; press then queues the Right key and runs both.
    h.press(0x10);
    press({key::right});
    EXPECT_TRUE(error_shown("Invalid Key"));
}

TEST_F(InsertDeleteTest, EnterInOverwriteModeNeverSplitsALine) {
    struct Case {
        char mode;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {'W', "ab|c  \rnext", "abc\r|next"},
        {'N', "ab|c  \rnext", "abc  \r|next"},
        {'W', "ab|c  ", "abc\r|"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        f().file_mode = static_cast<uint8_t>(c.mode);
        overwrite();
        keys("\r");
        EXPECT_EQ(raw(), c.after) << c.mode << " " << c.before;
        EXPECT_EQ(f().line_number, 2);
    }
}

TEST_F(InsertDeleteTest, AutoIndent) {
    struct Case {
        const char* before;
        bool insert;
        uint8_t right_margin;
        const char* after;
    };
    // The new line is indented with spaces to the column where the line above starts its text, a
    // packed pair of spaces counting as two; a line indented with a tab gets no indent. When Enter
    // splits a line, the cursor passes over the carried text and then pads with spaces. With the
    // right margin at 66, existing spaces are passed over instead. In overwrite mode the expected
    // cursor stops after the two spaces of the next line.
    const Case cases[] = {
        {"    abc|", true, 1, "    abc\r    |"},
        {"\tabc|", true, 1, "\tabc\r|"},
        {"  \xA0x|", true, 1, "  \xA0x\r    |"},  // a packed pair of spaces counts as two
        {"    ab|cd", true, 1, "    ab\rcd  |"},  // a split line: over its text, then spaces
        {"ab|  cd", true, 66, "ab\r  |cd"},        // a right margin: over the spaces there
        {"    ab|c\r  x", false, 1, "    abc\r  |x"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        f().auto_indent = 0xFF;
        f().insert_mode = c.insert ? 0xFF : 0;
        f().cur_right_margin = c.right_margin;
        keys("\r");
        EXPECT_EQ(raw(), c.after) << c.before;
    }
}

TEST_F(InsertDeleteTest, DoubleSpacing) {
    set_text("ab|cd");
    f().double_spacing = 0xFF;
    keys("\x0E");  // ^N
    EXPECT_EQ(raw(), "ab|\r \rcd");
    set_text("ab|cd");
    f().double_spacing = 0xFF;
    keys("\r");
    EXPECT_EQ(raw(), "ab\r\r|cd");
    EXPECT_EQ(f().line_number, 3);
    set_text("ab|cd");
    f().double_spacing = 0;
    keys("\x0E");
    EXPECT_EQ(raw(), "ab|\rcd");
}

TEST_F(InsertDeleteTest, Tabs) {
    struct Case {
        const char* before;
        bool variable;
        bool insert;
        const char* keys;
        const char* after;
    };
    // Hard tabs insert a tab byte. Variable tabs insert spaces up to the next stop, e.g. "abcdef|"
    // at column 7 gets 8 spaces to reach 15, and four tabs from column 7 make 8+20+20 spaces up to
    // 55 and then stop. In overwrite mode they move over existing text and pad only past its end.
    // Esc Tab steps back to the previous stop: column 27 goes to 25 and 11 to 9 with hard tabs,
    // while 11 goes to 6 and 4 to 1 with variable stops.
    const Case cases[] = {
        {"ab|", false, true, "\t", "ab\t|"},
        {"|", true, true, "\t", "     |"},             // stops 6, 15, 35, 55
        {"abcdef|", true, true, "\t", "abcdef        |"},
        {"|abcdefghij", true, false, "\t", "abcde|fghij"},
        {"abc|", true, false, "\t", "abc  |"},
        {"abcdefghij|", true, false, "\t", "abcdefghij    |"},
        {"abcdef|", true, true, "\t\t\t\t", "abcdef" "                                                |"},
        // Back tab.
        {"abcdefghijklmnopqrstuvwxyz|", false, true, "\x1B\t", "abcdefghijklmnopqrstuvwx|yz"},
        {"abcdefghij|", false, true, "\x1B\t", "abcdefgh|ij"},
        {"abcdefghij|", true, true, "\x1B\t", "abcde|fghij"},
        {"abc|", true, true, "\x1B\t", "|abc"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        f().variable_tabs_on = c.variable ? 0xFF : 0;
        f().insert_mode = c.insert ? 0xFF : 0;
        keys(c.keys);
        EXPECT_EQ(raw(), c.after) << c.before << " " << (c.variable ? "variable" : "hard");
    }
    // Past the last stop nothing happens.
    set_text(std::string(60, 'x') + "|");
    // Sixty x's put the cursor at column 61, past the last stop at 55, so the tab inserts nothing.
    f().variable_tabs_on = 0xFF;
    keys("\t");
    EXPECT_EQ(raw(), std::string(60, 'x') + "|");
}

TEST_F(InsertDeleteTest, DeleteAtCursorAndLeft) {
    set_text("ab|\rcd");
    // ^G deletes at the cursor. On a CR it joins the lines; at the end of the text it does nothing
    // and leaves modified at 0.
    keys("\x07");  // ^G joins the lines
    EXPECT_EQ(raw(), "ab|cd");
    set_text("ab|");
    keys("\x07");
    EXPECT_EQ(raw(), "ab|");
    EXPECT_EQ(f().modified, 0);

    set_text("ab\r|cd");
    // Del deletes to the left, joining with the line above from column 1, so line_number falls
    // back to 1. Left of a packed pair it removes only the pair's space, leaving its letter.
    press({key::del});  // Del deletes left by default
    EXPECT_EQ(raw(), "ab|cd");
    EXPECT_EQ(f().line_number, 1);
    set_text("a\xE2|c");  // left of a packed pair: its space goes
    press({key::del});
    EXPECT_EQ(raw(), "ab|c");
    set_text("|ab");
    press({key::del});
    EXPECT_EQ(raw(), "|ab");
}

TEST_F(InsertDeleteTest, DeleteWord) {
    struct Case {
        const char* before;
        const char* after;
    };
    // ^T from the start of a word deletes the word with any punctuation and spaces after it; from
    // the middle it deletes only the rest of the word. On a CR it joins the lines, and on a last
    // word it stops before the CR. The case with \x1A expects the marker and the spaces around it
    // removed along with the word.
    const Case cases[] = {
        {"|first, second", "|second"},
        {"fi|rst, second", "fi|, second"},
        {"|, second", "|second"},
        {"ab|\rcd", "ab|cd"},
        {"|last\rnext", "|\rnext"},
        {"|word \x1A  more", "|more"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        keys("\x14");
        EXPECT_EQ(raw(), c.after) << c.before;
    }
}

TEST_F(InsertDeleteTest, UndeleteCharacter) {
    struct Case {
        const char* before;
        std::vector<uint8_t> keys;
        const char* after;
    };
    // ^U brings back deleted characters and ^QU the last deleted piece. ^QY deletes to the end of
    // the line, and ^Q Del deletes to its start.
    const Case cases[] = {
        // A packed pair: the space stays and its letter comes back before it.
        {"x|\xE1y", {0x07}, "x| y"},
        {"x|\xE1y", {0x07, 0x15}, "x|a y"},
        // Forward deletions come back in their order.
        {"|abc", {0x07, 0x07, 0x07, 0x15, 0x15, 0x15}, "|abc"},
        // Of three deletions to the left only the last comes back.
        {"abcdef|", {key::del, key::del, key::del, 0x15}, "abc|d"},
        // ^QY then ^U: the last character of the piece.
        {"ab|cdef\rx", {0x11, 'Y', 0x15}, "ab|f\rx"},
        {"ab|cdef\rx", {0x11, 'Y', 0x11, 'U'}, "ab|cdef\rx"},
        // ^Q Del and ^QU.
        {"abc|def", {0x11, key::del}, "|def"},
        {"abc|def", {0x11, key::del, 0x11, 'U'}, "|abcdef"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        press(c.keys);
        EXPECT_EQ(shown(), c.after) << c.before << " keys " << c.keys.size();
    }
}

TEST_F(InsertDeleteTest, DeletedLinesComeBackWithUndeleteLine) {
    // Down leaves a copy of the CR it passed just below the line, wherever the cursor ends up
    // in it; ^QU finds it there.
    const char* const starts[] = {"one|\rtwo\rthree", "o|ne\rtwo\rthree", "|one\rtwo\rthree"};
    for (const char* start : starts) {
        set_text(start);
        // Down puts the cursor on line two, and 0x19 removes that line together with its CR.
        press({key::down, 0x19});
        EXPECT_EQ(raw(), "one\r|three") << start;
        EXPECT_EQ(f().line_number, 2);
        press({0x11, 'U'});
        EXPECT_EQ(raw(), "one\r|two\rthree") << start;
    }

    set_text("|one\rtwo\rthree\rfour");
    press({key::down, 0x19, 0x19});
    EXPECT_EQ(raw(), "one\r|four");
    press({0x11, 'U', 0x11, 'U'});
    EXPECT_EQ(raw(), "one\r|two\rthree\rfour");

    // The search reaches back 256 bytes: a longer deleted line stays deleted.
    for (size_t length : {254u, 255u}) {
        set_text("|x\r" + std::string(length, 'y') + "\rz");
        // Down, delete the long line, then ^QU, all in one run.
        press({key::down, 0x19, 0x11, 'U'});
        const bool restored = raw() == "x\r|" + std::string(length, 'y') + "\rz";
        EXPECT_EQ(restored, length == 254) << length;
    }

    // At the end of the text only the part before the cursor goes.
    set_text("one\rtw|");
    press({0x19});
    EXPECT_EQ(raw(), "one\r|");
}

TEST_F(InsertDeleteTest, DeleteToCharacter) {
    struct Case {
        char mode;
        const char* before;
        const char* target;
        const char* after;
    };
    // In mode W the deletion to a CR runs past the CRs that follow a space and stops at the one
    // after "five"; in mode N it stops at the first CR. A target that is absent deletes to the end
    // of the text, and a space or Esc cancels.
    const Case cases[] = {
        {'W', "|one two \rthree four \rfive\rsix", "\r", "|\rsix"},
        {'N', "|one two \rthree four \rfive\rsix", "\r", "|\rthree four \rfive\rsix"},
        {'N', "|abcabc", "c", "|cabc"},
        {'N', "|abc", "x", "|"},
        {'N', "|abc", " ", "|abc"},
        {'N', "|abc", "\x1B", "|abc"},
    };
    for (const Case& c : cases) {
        set_text(c.before);
        f().file_mode = static_cast<uint8_t>(c.mode);
        keys(std::string("\x11T") + c.target);
        EXPECT_EQ(raw(), c.after) << c.before << " to " << int(c.target[0]);
    }
    // ^QT waits for its target; an extended key instead of a character gives "Error" and deletes
    // nothing.
    set_text("|abc");
    h.type("\x11T");
    press({key::right});
    EXPECT_TRUE(error_shown("Error"));
    EXPECT_EQ(raw(), "|abc");
}

TEST_F(InsertDeleteTest, InsertToggleShowsINS) {
    set_text("|");
    overwrite();
    keys("\x16");  // ^V
    EXPECT_NE(f().insert_mode, 0);
    // The INS flag is shown on the header row at columns 46 to 48.
    EXPECT_EQ(h.platform.row_text(0).substr(46, 3), "INS");
    press({key::ins});
    EXPECT_EQ(f().insert_mode, 0);
    EXPECT_EQ(h.platform.row_text(0).substr(46, 3), "   ");
}

TEST_F(InsertDeleteTest, FullBufferRefusesInsertionsButNotPlainSteps) {
    set_text("|");
    FileState& file = f();
    // Fill every free byte with text that cannot be compressed.
    while (file.after_start - file.before_end - 1 > 2) ASSERT_TRUE(put_before(file, 'q'));
    ASSERT_TRUE(put_before(file, 'a'));
    ASSERT_TRUE(put_after(file, 0xE2));  // "b " packed: stepping onto it needs a byte
    file.cursor_row = 1;
    const std::string before = raw();
    keys("x");
    EXPECT_TRUE(error_shown("Out of Memory"));
    EXPECT_EQ(raw(), before);

    // Moving over a single byte needs no free space, but splitting the pair into letter and space
    // needs one more byte, so the second Right fails and the cursor stays before the pair.
    press({key::left});  // a plain character needs no free byte
    EXPECT_EQ(h.e.error_code, err_none);
    EXPECT_EQ(raw().substr(raw().size() - 3), "|a\xE2");
    press({key::right, key::right});  // splitting the pair does
    EXPECT_TRUE(error_shown("Out of Memory"));
    EXPECT_EQ(raw().substr(raw().size() - 2), "|\xE2");
}

}  // namespace
}  // namespace koz::test
