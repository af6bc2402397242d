// Movement and typing on the terminal path: the picture the terminal ends up with, and how
// little is sent for the common keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/edit_fixture.h"
#include "screen/screen_fixture.h"

namespace koz::test {
namespace {

class EditDisplayTest : public EditTest {
protected:
    void SetUp() override {
        h.data.block.ibm_compatible = logical_false;
        h.data.block.fast_scroll = logical_true;
        EditTest::SetUp();
        for (int i = 1; i <= 60; ++i) lines_.push_back("line" + std::to_string(i));
    }

    // The numbered lines with the cursor at the start of line `at`, on window row `row`;
    // drawn and settled.
    void load_lines(int at, int row) {
        std::string text;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (static_cast<int>(i) + 1 == at) text += '|';
            text += lines_[i] + (i + 1 < lines_.size() ? "\r" : "");
        }
        set_text(text, row);
        keys("");
    }

    // What the terminal shows after everything sent so far.
    AnsiScreen picture() {
        AnsiScreen t(h.data.block.screen_columns, h.data.block.screen_lines);
        t.feed(h.platform.console_bytes());
        return t;
    }

    // The window rows show lines top.. in order (the bottom-right cell is never written).
    void expect_window_from(int top) {
        AnsiScreen t = picture();
        const int rows = h.e.screen.window_rows;
        for (int r = 1; r <= rows; ++r) {
            std::string want = top + r - 1 <= static_cast<int>(lines_.size()) ? lines_[size_t(top + r - 2)] : "";
            want.resize(79, ' ');
            EXPECT_EQ(t.row_text(r).substr(0, 79), want) << "row " << r;
        }
    }

    // What the keys made the editor send.
    std::string sent_for(const std::string& typed) {
        size_t before = h.platform.console_bytes().size();
        keys(typed);
        return h.platform.console_bytes().substr(before);
    }

    static size_t occurrences(const std::string& s, const std::string& what) {
        size_t n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    }

    std::vector<std::string> lines_;
};

TEST_F(EditDisplayTest, OneLineScrollsUseTheTerminalsLineSequences) {
    load_lines(10, 3);
    expect_window_from(8);
    size_t sent = h.platform.console_bytes().size();
    keys("\x1A");  // ^Z
    EXPECT_NE(h.platform.console_bytes().find("\x1B[1M", sent), std::string::npos);
    expect_window_from(9);
    sent = h.platform.console_bytes().size();
    keys("\x17");  // ^W
    EXPECT_NE(h.platform.console_bytes().find("\x1B[1L", sent), std::string::npos);
    expect_window_from(8);
    keys("\x17\x17\x1A");  // queued: drawn once at the end
    expect_window_from(7);

    // With the cursor on the top row the cursor line itself goes.
    load_lines(10, 1);
    keys("\x1A");
    expect_window_from(11);
    EXPECT_EQ(h.e.file.line_number, 11);
}

TEST_F(EditDisplayTest, ScrollBackWithTheFirstLineOnTopSendsNothing) {
    // A form feed moves the page count on; the test must look at the lines, not the number.
    lines_[0] = "line1\f";
    load_lines(3, 3);
    h.e.file.file_mode = 'A';
    recount_lines(h.e.file, h.e.cur_page_length);
    ASSERT_NE(h.e.file.line_number, 3);
    const size_t sent = h.platform.console_bytes().size();
    keys("\x17");
    EXPECT_EQ(h.platform.console_bytes().find("\x1B[1L", sent), std::string::npos);
    EXPECT_EQ(h.e.file.cursor_row, 3);
    EXPECT_EQ(picture().row_text(2).substr(0, 6), "line2 ");
}

TEST_F(EditDisplayTest, LineMovesAtTheWindowEdgesScrollTheTerminal) {
    load_lines(24, 24);
    press({key::down});
    expect_window_from(2);
    EXPECT_EQ(h.e.file.cursor_row, 24);
    load_lines(20, 1);
    press({key::up});
    expect_window_from(19);
    // Enter on the bottom row: the new line comes in at the bottom.
    load_lines(24, 24);
    keys("\x11" "D\r");
    lines_.insert(lines_.begin() + 24, "");
    expect_window_from(2);
    EXPECT_EQ(h.e.file.cursor_row, 24);
}

TEST_F(EditDisplayTest, ARowScrolledUpFromTheBottomGetsItsLastCell) {
    // The bottom row is drawn one cell short; once it moves up it is an ordinary row.
    for (std::string& line : lines_) line.resize(85, 'x');
    lines_[23].replace(79, 1, "Y");
    load_lines(24, 24);
    press({key::down});
    EXPECT_EQ(picture().row_text(23), lines_[23].substr(0, 80));
    EXPECT_FALSE(picture().wrote_last_cell());

    // A line that ends in the last column shows its hard-CR mark there; here the cursor
    // leaves it to the right.
    lines_[23].resize(79);
    load_lines(24, 24);
    h.e.file.hcr_display = 0xFF;
    keys("\x11" "D");
    ASSERT_EQ(h.e.file.hscroll, 0);
    press({key::right});
    EXPECT_EQ(picture().row_text(23), lines_[23] + "<");
}

TEST_F(EditDisplayTest, ARowScrolledDownIntoTheBottomLeavesNoStaleLastCell) {
    // The terminal pushes the row above into the bottom-right cell, which the renderer never
    // writes; a later picture of the bottom row must not keep that character.
    for (size_t i = 0; i < lines_.size(); ++i) lines_[i].resize(85, static_cast<char>('a' + i % 26));
    for (const char* keys_typed : {"\x05", "\x17"}) {  // Up on the top row, ^W
        load_lines(10, 1);
        keys(keys_typed);
        keys("\x03");  // ^C: a page down redraws the whole window
        const std::string bottom = picture().row_text(24);
        EXPECT_EQ(bottom.back(), ' ') << bottom;
    }
}

TEST_F(EditDisplayTest, TypingAndStepsDrawOnlyWhatChanged) {
    load_lines(5, 5);
    // A step draws no text at all.
    EXPECT_EQ(occurrences(sent_for(std::string(1, '\x04')), "ine"), 0u);  // ^D: cursor right

    // A typed character is echoed and the rest of the line follows; the line's start is not
    // sent again.
    std::string sent = sent_for("X");
    EXPECT_EQ(occurrences(sent, "Xine5"), 1u);
    EXPECT_EQ(occurrences(sent, "lX"), 0u);
    lines_[4] = "lXine5";
    expect_window_from(1);

    // Keys typed faster than the screen: nothing is drawn until they stop, then the line once.
    sent = sent_for("abcdefghij");
    EXPECT_EQ(occurrences(sent, "ine5"), 1u);
    EXPECT_EQ(occurrences(sent, "a"), 1u);
    lines_[4] = "lXabcdefghijine5";
    expect_window_from(1);
}

TEST_F(EditDisplayTest, OverwriteEnterShowsTheNewHardLineEnd) {
    lines_[4] = "line5  ";
    load_lines(5, 5);
    h.e.file.file_mode = 'W';
    h.e.file.hcr_display = 0xFF;
    h.e.file.insert_mode = 0;
    keys("\r");
    EXPECT_EQ(h.e.file.line_number, 6);
    EXPECT_EQ(picture().row_text(5).substr(0, 8), "line5<  ");
}

}  // namespace
}  // namespace koz::test
