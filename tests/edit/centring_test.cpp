// ^OC, ^OF and ^^ on the text and on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/edit_fixture.h"
#include "screen/screen_fixture.h"

namespace koz::test {
namespace {

class CentringTest : public EditTest {
protected:
    // Puts the file in W mode with the given margins, which every case that expects text to move
    // relies on.
    void margins(uint8_t left, uint8_t right) {
        f().file_mode = 'W';
        f().cur_left_margin = left;
        f().cur_right_margin = right;
    }
    // 1-based columns of the first and last character of the line that starts the text.
    std::pair<size_t, size_t> span_of_first_line() const {
        const std::string t = h.text();
        const std::string line = t.substr(0, t.find('\r'));
        // Leading and trailing blanks are skipped, so the pair is the visible span; for "   abc"
        // it is 4 and 6.
        return {line.find_first_not_of(' ') + 1, line.find_last_not_of(' ') + 1};
    }
};

TEST_F(CentringTest, ColumnsBetweenTheMargins) {
    struct Case {
        uint8_t left, right;
        const char* keys;
        std::string line;
        size_t first, last;
    };
    // The room left between the margins is halved and rounded down. With margins 1 and 66,
    // (66-5)/2 gives 30 blanks, so "abcde" fills 31..35. With margins 11 and 66, (56-5)/2 gives
    // 25, so it fills 36..40. Flush right puts the last character on the right margin, 66.
    const std::vector<Case> cases = {
        {1, 66, "\x0F" "c", "abcde", 31, 35},
        {1, 66, "\x0F" "f", "abcde", 62, 66},
        {11, 66, "\x0F" "c", "abcde", 36, 40},
        {11, 66, "\x0F" "f", "abcde", 62, 66},
        {1, 66, "\x0F" "c", "   abcde   ", 31, 35},    // the blanks around it do not count
        {1, 66, "\x0F" "c", "\tabcde \t", 31, 35},
        {1, 66, "\x0F" "C", "ab\x02" "cd\x13" "e", 31, 37},  // two printer codes take no room
        {1, 66, "\x0F" "f", "ab\x02" "cd\x13" "e", 62, 68},
        {11, 66, "\x0F" "f", std::string(56, 'x'), 11, 66},  // as wide as the margins
        {11, 66, "\x0F" "c", std::string(55, 'x'), 11, 65},
    };
    for (const Case& c : cases) {
        set_text("|" + c.line + "\rnext");
        margins(c.left, c.right);
        keys(c.keys);
        EXPECT_EQ(span_of_first_line(), std::make_pair(c.first, c.last)) << c.keys << " " << c.line;
        // After ^OC or ^OF the cursor stands at the start of the following line.
        EXPECT_EQ(raw().substr(raw().find('|')), "|next") << c.line;  // on to the next line
        EXPECT_EQ(h.e.error_code, err_none);
    }
}

// A line whose text already ends on the right margin is left unchanged, but the cursor still moves
// on to the next line.
TEST_F(CentringTest, FlushRightOnALineAtTheMarginLeavesIt) {
    std::string line = std::string(61, ' ') + "abcde";
    set_text("ab|c\r" + line + "\rend");
    margins(1, 66);
    keys("\x18\x0F" "f");  // down a line, ^OF
    EXPECT_EQ(raw(), "abc\r" + line + "\r|end");
    // Screen row 2 is the 66-column line padded with blanks to 80 columns.
    EXPECT_EQ(row(2), line + std::string(14, ' '));
}

// With margins 1 and 10, "word" gets (10-4)/2 = 3 leading blanks. A line of blanks and tabs ends
// up empty.
TEST_F(CentringTest, BlankLineBecomesEmptyAndSoftEndBecomesHard) {
    set_text("|   \t \rword \rmore");
    margins(1, 10);
    keys("\x0F" "c");
    EXPECT_EQ(raw(), "\r|word \rmore");
    keys("\x0F" "c");
    EXPECT_EQ(raw(), "\r   word\r|more");
}

// Twelve letters cannot fit in 10 columns, so the error and its message appear on the first text
// row, yet the blanks around the line are still removed.
TEST_F(CentringTest, TooWideALineCannotBeReformattedButIsTrimmed) {
    set_text("  |abcdefghijkl  \rnext");
    margins(1, 10);
    keys("\x0F" "c");
    EXPECT_EQ(h.e.error_code, err_cannot_reformat);
    EXPECT_NE(h.platform.row_text(first_text_row(h.e)).find("Cannot Reformat"), std::string::npos);
    EXPECT_EQ(raw(), "abcdefghijk|l\rnext");
}

TEST_F(CentringTest, NothingHappensWithoutMargins) {
    set_text("ab|c\rnext");
    keys("\x0F" "c");  // an N file: margins 1 and 1
    EXPECT_EQ(raw(), "ab|c\rnext");
    margins(1, 66);
    // A right margin of 0 also leaves the text untouched, even in a W file.
    f().cur_right_margin = 0;
    keys("\x0F" "f");
    EXPECT_EQ(raw(), "ab|c\rnext");
}

TEST_F(CentringTest, CentredLineIsOnTheScreenAtOnce) {
    set_text("|abcde\rnext");
    margins(1, 66);
    keys("\x0F" "c");
    // The centred line is drawn at once: 30 blanks, the text, then blanks out to 80 columns.
    EXPECT_EQ(row(1), std::string(30, ' ') + "abcde" + std::string(45, ' '));
}

// With ibm_compatible false, output goes to the console as bytes; replaying them into an
// AnsiScreen shows what a terminal would display.
TEST_F(CentringTest, CentringOnTheTerminal) {
    h.data.block.ibm_compatible = logical_false;
    set_text("|abcde\rnext");
    margins(1, 66);
    keys("\x0F" "c");
    AnsiScreen t(h.data.block.screen_columns, h.data.block.screen_lines);
    t.feed(h.platform.console_bytes());
    EXPECT_EQ(t.row_text(first_text_row(h.e)).substr(0, 40), std::string(30, ' ') + "abcde     ");
}

// Each ^^ flips one character's case and steps right, while digits stay as they are. The packed "c
// " pair counts as two steps, so five presses stop just before 'd'.
TEST_F(CentringTest, CaseToggleFlipsLettersAndStepsRight) {
    set_text("|aB1\xE3" "d");  // "c " packed
    keys("\x1E\x1E\x1E\x1E\x1E");
    EXPECT_EQ(raw(), "Ab1C |d");  // the pair kept its space; stepping on split it
    EXPECT_TRUE(f().modified);
    EXPECT_EQ(row(1).substr(0, 6), "Ab1C d");
}

TEST_F(CentringTest, CaseToggleOnTheTerminal) {
    h.data.block.ibm_compatible = logical_false;
    set_text("|abc");
    // Two presses change only 'a' and 'b' and leave the cursor before 'c'.
    keys("\x1E\x1E");
    AnsiScreen t(h.data.block.screen_columns, h.data.block.screen_lines);
    t.feed(h.platform.console_bytes());
    EXPECT_EQ(t.row_text(first_text_row(h.e)).substr(0, 3), "ABc");
    EXPECT_EQ(raw(), "AB|c");
}

}  // namespace
}  // namespace koz::test
