/*
 * Tests the ^O settings commands on a W file: margin entries, margin release, tab stop entries and
 * clears, the toggles with their header fields, the hard CR marker and page length. Each case
 * starts from w_file, which lays out an empty W file with the given margins, and then sends ^O and
 * the rest of the command through o. Each check reads the file state, the stop table in the
 * installation block, or the text on screen rows 0 and 1. An error is detected by its boxed
 * message on any of the 25 rows, so o must wipe a leftover message before the next command runs.
 */
#include "edit/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "edit/edit_fixture.h"

namespace koz::test {
namespace {

using Stops = std::array<uint8_t, 8>;

class SettingsTest : public EditTest {
protected:
    // A W file with the given margins, nothing put aside.
    void w_file(int left, int right) {
        set_text("|");
        f().file_mode = 'W';
        f().cur_left_margin = static_cast<uint8_t>(left);
        f().cur_right_margin = static_cast<uint8_t>(right);
        // Both saved margins start at 1, so the first ^OX has nothing to bring back;
        // MarginReleaseTwiceRestores expects these values again after the second X.
        f().saved_left_margin = f().saved_right_margin = 1;
        keys("");
    }
    bool error_shown() const {
        // All 25 rows are scanned because the tests do not fix the row the error box lands on.
        for (int r = 0; r < 25; ++r) {
            if (h.platform.row_text(r).find("[[[ Error ]]]") != std::string::npos) return true;
        }
        return false;
    }
    // Keys after ^O. A run ends while an error waits for Esc, so its message is wiped first.
    void o(const std::string& rest) {
        if (error_shown()) redraw_all(h.e);
        keys("\x0f" + rest);
    }
    // Reads width characters of the header row from a 0-based column; the status fields, such as
    // MR at 64, are read this way.
    std::string header(int col, int width) const { return h.platform.row_text(0).substr(static_cast<size_t>(col), static_cast<size_t>(width)); }
    // A reference into the installation block, so a test can assign the whole eight-entry table at
    // once; a 0 entry ends the list of stops.
    Stops& stops() { return h.data.block.variable_tabs; }
};

TEST_F(SettingsTest, MarginEntries) {
    struct Case {
        int left, right;
        const char* keys;
        int new_left, new_right;
        bool error;
    };
    // Each case gives the starting margins, the keys after ^O, the margins expected afterwards and
    // whether an error box shows. R0 removes the right limit. A left margin must stay below the
    // right one: L66 against a right margin of 66 fails, and R40 with a left margin of 50 drops
    // the left margin back to 1. The failing entries R256, Rx, L0 and L300 leave both margins as
    // they were.
    const Case cases[] = {
        {50, 66, "R40\r", 1, 40, false},  // a left margin not left of the right one goes
        {10, 66, "R40\r", 10, 40, false},
        {10, 66, "R0\r", 1, 0, false},    // no limit
        {10, 66, "R256\r", 10, 66, true},
        {10, 66, "Rx\r", 10, 66, true},
        {1, 66, "L12\r", 12, 66, false},
        {1, 66, "L0\r", 1, 66, true},
        {1, 66, "L66\r", 1, 66, true},
        {1, 66, "L300\r", 1, 66, true},
        {1, 0, "L5\r", 1, 0, true},  // with no right limit no left margin can be set
        {1, 66, "L\r", 1, 66, false},  // the default is the cursor column, here 1
    };
    for (const Case& c : cases) {
        w_file(c.left, c.right);
        o(c.keys);
        // Streaming the keys tags a failure with the case that caused it.
        EXPECT_EQ(f().cur_left_margin, c.new_left) << c.keys;
        EXPECT_EQ(f().cur_right_margin, c.new_right) << c.keys;
        EXPECT_EQ(error_shown(), c.error) << c.keys;
    }
}

TEST_F(SettingsTest, LeftThenNoRightLimitThenLeftAgain) {
    w_file(10, 66);
    // L1 comes first so that R0 is accepted; once the right limit is gone, L5 is refused and the
    // left margin stays 1.
    o("L1\r");
    o("R0\r");
    EXPECT_FALSE(error_shown());
    o("L5\r");
    EXPECT_TRUE(error_shown());
    EXPECT_EQ(f().cur_left_margin, 1);
    EXPECT_EQ(f().cur_right_margin, 0);
}

TEST_F(SettingsTest, MarginsDefaultToTheCursorColumnAndShowOnTheRuler) {
    w_file(1, 66);
    keys("\x0fT");  // ruler on
    keys("abcdefghijk");
    // Eleven letters put the cursor at column 12, so an empty answer to L sets the left margin
    // there.
    o("L\r");
    EXPECT_EQ(f().cur_left_margin, 12);
    keys("\x11S");  // the cursor mark away from the margins
    // The ruler on row 1 shows column c at index c-1, so the left margin at 12 appears as '[' at
    // index 11.
    EXPECT_EQ(h.platform.row_text(1).substr(10, 3), ".[-");
    keys("\x11" "Dabcdefghij");
    o("R\r");
    // ^QD moves to the end of the 11-letter line at column 12, and ten more letters reach column
    // 22, which an empty R answer takes.
    EXPECT_EQ(f().cur_right_margin, 22);
    keys("\x11S");
    EXPECT_EQ(h.platform.row_text(1).substr(10, 13), ".[----I----].");
}

TEST_F(SettingsTest, MarginReleaseTwiceRestores) {
    w_file(10, 50);
    // The first X sets both margins to 1 and shows MR; the second swaps the saved pair back and
    // resets the saved margins to 1.
    o("X");
    EXPECT_EQ(f().cur_left_margin, 1);
    EXPECT_EQ(f().cur_right_margin, 1);
    EXPECT_EQ(header(64, 3), "MR ");
    o("X");
    EXPECT_EQ(f().cur_left_margin, 10);
    EXPECT_EQ(f().cur_right_margin, 50);
    EXPECT_EQ(f().saved_left_margin, 1);
    EXPECT_EQ(f().saved_right_margin, 1);
    EXPECT_EQ(header(64, 3), "   ");

    // No right limit is put aside and comes back as well.
    w_file(1, 0);
    o("X");
    EXPECT_EQ(header(64, 3), "MR ");
    o("X");
    EXPECT_EQ(f().cur_right_margin, 0);
}

TEST_F(SettingsTest, SettingAMarginWhileReleasedRestoresFirst) {
    w_file(10, 50);
    o("X");
    // While released, L first brings back 10 and 50 and then applies 20, which also clears MR.
    o("L20\r");
    EXPECT_EQ(f().cur_left_margin, 20);
    EXPECT_EQ(f().cur_right_margin, 50);
    EXPECT_EQ(header(64, 3), "   ");

    w_file(10, 50);
    o("X");
    // R restores first as well; the restored left margin of 10 is not below 5, so it drops to 1,
    // as in the R40 margin case.
    o("R5\r");
    EXPECT_EQ(f().cur_left_margin, 1);
    EXPECT_EQ(f().cur_right_margin, 5);
}

TEST_F(SettingsTest, ProgramFilesHaveNoMargins) {
    set_text("|");  // an N file
    // In an N file each entry is refused and the margins stay 1 and 1.
    for (const char* k : {"L5\r", "R40\r"}) {
        o(k);
        EXPECT_TRUE(error_shown()) << k;
        EXPECT_EQ(f().cur_left_margin, 1);
        EXPECT_EQ(f().cur_right_margin, 1);
    }
}

TEST_F(SettingsTest, MarginsAtFileStart) {
    // These block defaults are what a W file gets when it is opened after an N file.
    h.data.block.left_margin = 1;
    h.data.block.right_margin = 66;
    // ^K, L and a name ending in /W open a W file.
    keys("\x0bLA.TXT/W\r");  // a W file
    o("R50\r");
    o("L10\r");
    keys("\x0bLB.TXT/W\r");  // a second W file keeps them
    EXPECT_EQ(h.e.file.file_mode, 'W');
    EXPECT_EQ(f().cur_left_margin, 10);
    EXPECT_EQ(f().cur_right_margin, 50);

    keys("\x0bLC.C/N\r");
    // The N file gets a right margin of 1, and L5 is then refused.
    EXPECT_EQ(f().cur_right_margin, 1);
    o("L5\r");
    EXPECT_TRUE(error_shown());
    keys("\x0bLD.TXT/W\r");  // after an N file the block's margins
    EXPECT_EQ(f().cur_left_margin, 1);
    EXPECT_EQ(f().cur_right_margin, 66);
}

TEST_F(SettingsTest, TabColumnEntries) {
    struct Case {
        const char* entry;
        Stops after;
        bool error;
    };
    // "@n" sets a stop every n columns from column 1+n: @10 gives 11 to 81, while @40 gives 41 to
    // 241 and leaves the last two entries 0, since the next step would pass 255. "#" replaces the
    // table with a sorted list split by commas, spaces or semicolons. A bare number adds one stop
    // in order, and an empty answer adds the cursor column.
    const Case cases[] = {
        {"@10", {11, 21, 31, 41, 51, 61, 71, 81}, false},
        {"@40", {41, 81, 121, 161, 201, 241, 0, 0}, false},
        {"@256", {6, 15, 35, 55, 0, 0, 0, 0}, true},
        {"#5,9,30", {5, 9, 30, 0, 0, 0, 0, 0}, false},
        {"#30 9;;5", {5, 9, 30, 0, 0, 0, 0, 0}, false},
        {"#", {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"#1,2,3,4,5,6,7,8,9", {1, 2, 3, 4, 5, 6, 7, 8}, true},  // a ninth stop
        {"#5,300,9", {5, 0, 0, 0, 0, 0, 0, 0}, true},          // the stops before it stay
        {"20", {6, 15, 20, 35, 55, 0, 0, 0}, false},
        {"15", {6, 15, 35, 55, 0, 0, 0, 0}, false},  // already a stop
        {"", {1, 6, 15, 35, 55, 0, 0, 0}, false},    // the cursor column
        {"0", {6, 15, 35, 55, 0, 0, 0, 0}, true},
        {"256", {6, 15, 35, 55, 0, 0, 0, 0}, true},
        {"x", {6, 15, 35, 55, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        w_file(1, 66);
        // The table is reset for each case, because a failing entry can leave a partial table.
        stops() = {6, 15, 35, 55, 0, 0, 0, 0};
        o(std::string("I") + c.entry + "\r");
        EXPECT_EQ(stops(), c.after) << c.entry;
        EXPECT_EQ(error_shown(), c.error) << c.entry;
    }
}

TEST_F(SettingsTest, AFullTableTakesNoStop) {
    w_file(1, 66);
    stops() = {1, 2, 3, 4, 5, 6, 7, 8};
    o("I20\r");
    EXPECT_TRUE(error_shown());
    EXPECT_EQ(stops(), (Stops{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SettingsTest, NewStopsShowOnTheRuler) {
    w_file(1, 66);
    f().variable_tabs_on = 0xFF;
    keys("\x0fT");
    // The stops at 3 and 7 appear as T at indices 2 and 6 of the ruler.
    o("I#3,7\r");
    EXPECT_EQ(h.platform.row_text(1).substr(1, 7), "-T---T-");
}

TEST_F(SettingsTest, ClearTabColumn) {
    struct Case {
        const char* entry;
        Stops after;
        bool error;
    };
    // N clears a stop. The entries after it shift left, while 16, 0 and the cursor column, which
    // are not stops, raise an error and leave the table unchanged.
    const Case cases[] = {
        {"15", {6, 35, 55, 0, 0, 0, 0, 0}, false},
        {"16", {6, 15, 35, 55, 0, 0, 0, 0}, true},  // not a stop
        {"0", {6, 15, 35, 55, 0, 0, 0, 0}, true},
        {"", {6, 15, 35, 55, 0, 0, 0, 0}, true},    // the cursor column, 1, is no stop
    };
    for (const Case& c : cases) {
        w_file(1, 66);
        stops() = {6, 15, 35, 55, 0, 0, 0, 0};
        o(std::string("N") + c.entry + "\r");
        EXPECT_EQ(stops(), c.after) << c.entry;
        EXPECT_EQ(error_shown(), c.error) << c.entry;
    }
    w_file(1, 66);
    // Clearing the first stop of a full table moves the other seven left and zeroes the eighth
    // entry.
    stops() = {1, 2, 3, 4, 5, 6, 7, 8};
    o("N1\r");
    EXPECT_EQ(stops(), (Stops{2, 3, 4, 5, 6, 7, 8, 0}));
}

TEST_F(SettingsTest, TogglesAndTheirHeaderFields) {
    struct Case {
        char key;
        int column;
        const char* shown;
    };
    // Each case gives a toggle key and the column of its header field. All four flags start off,
    // so after one press the OR of the flags is 0xFF from the toggled flag alone, and a second
    // press brings it back to 0 and blanks the field.
    const Case cases[] = {
        {'V', 52, "vt "},
        {'A', 58, "AI "},
        {'S', 61, "DS "},
        {'H', 55, "hy "},
    };
    for (const Case& c : cases) {
        w_file(1, 66);
        f().variable_tabs_on = 0;
        f().auto_indent = 0;
        f().double_spacing = 0;
        h.data.block.default_hyphenation = 0;
        // The header is drawn with every flag off, so each field starts blank.
        draw_header(h.e);
        keys(std::string("\x0f") + c.key);
        EXPECT_EQ(header(c.column, 3), c.shown) << c.key;
        EXPECT_EQ(f().variable_tabs_on | f().auto_indent | f().double_spacing | h.data.block.default_hyphenation,
                  0xFF)
            << c.key;
        keys(std::string("\x0f") + c.key);
        EXPECT_EQ(header(c.column, 3), "   ") << c.key;
        EXPECT_EQ(f().variable_tabs_on | f().auto_indent | f().double_spacing | h.data.block.default_hyphenation, 0)
            << c.key;
    }
}

TEST_F(SettingsTest, HardCrDisplayTogglesTheMarker) {
    w_file(1, 66);
    keys("abc\rdef");
    f().hcr_display = 0;
    keys("\x0f" "D");
    EXPECT_EQ(f().hcr_display, 0xFF);
    // Row 1 is saved with the marker on; with the marker off the row must differ, and the end of
    // "abc" shows a space.
    const std::string marked = row(1);
    keys("\x0f" "D");
    EXPECT_EQ(f().hcr_display, 0);
    EXPECT_NE(row(1), marked);
    EXPECT_EQ(row(1).substr(0, 4), "abc ");
}

TEST_F(SettingsTest, PageLength) {
    set_text("a\r\fb\rc|");
    f().file_mode = 'W';
    // The layout counted lines under the N mode, so they are counted again now that the file is in
    // W mode.
    recount_lines(f(), h.e.cur_page_length);
    EXPECT_EQ(f().line_number, 58);  // the form feed began page 2
    o("P0\r");
    EXPECT_EQ(h.e.cur_page_length, 0);
    EXPECT_EQ(f().line_number, 3);  // every line counts now

    o("P30\r");
    EXPECT_EQ(h.e.cur_page_length, 30);
    o("P\r");  // the installed length, not the current one
    EXPECT_EQ(h.e.cur_page_length, 56);
    // 256 is refused and the length stays at 56.
    o("P256\r");
    EXPECT_TRUE(error_shown());
    EXPECT_EQ(h.e.cur_page_length, 56);
}

TEST_F(SettingsTest, PageLengthZeroShowsOpenPagesInProgramFiles) {
    set_text("|");
    // In an N file, P0 shows OP in the header at column 22.
    o("P0\r");
    EXPECT_EQ(header(22, 3), "OP ");
}

}  // namespace
}  // namespace koz::test
