/*
 * Checks the editor's top rows against expected pictures: the header row with its file field,
 * page, line and column numbers, toggle flags and indicator area, and the ruler row with tabs,
 * margins and a cursor mark. Each test sets fields of the fixture's file state or installation
 * block, draws with draw_all or a single field writer, and reads the row back from video memory
 * or, on the terminal path, from console bytes replayed on an AnsiScreen. Header and ruler
 * switches are checked for which rows they leave alone, and a 40-column fixture checks that no
 * writer spills onto the next row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/screen_fixture.h"

namespace koz::test {
namespace {

class HeaderTest : public ScreenTest {
protected:
    // Zeroing the whole array first supplies the terminator the memcpy leaves out and removes any
    // tail of a longer earlier name.
    void set_name(const char* name) {
        file().file_name.fill(0);
        std::memcpy(file().file_name.data(), name, std::strlen(name));
    }

    // An 80-column row with the given texts at their columns.
    static std::string layout(std::initializer_list<std::pair<int, std::string>> fields) {
        std::string s(80, ' ');
        // replace swaps exactly text.size() characters, so the row stays 80 wide while each field
        // ends by column 80; {55, "hy "} fills columns 55 to 57.
        for (const auto& [col, text] : fields) s.replace(std::size_t(col), text.size(), text);
        return s;
    }

    // The ruler is row 1, under a shown header; with the header hidden it is read as row 0
    // instead.
    std::string ruler() { return row(1); }
};

TEST_F(HeaderTest, HeaderLayoutForNamedAndUntitledFiles) {
    struct Case {
        const char* name;
        uint8_t mode;
        uint8_t page_length;
        bool two_files;
        std::string shown;
    };
    // In the expected rows the directory is dropped but the drive kept (C:\DOCS\LETTER.TXT shows
    // as C:LETTER.TXT), a bare drive shows as untitled, two open files put a * in column 0, and
    // mode N shows no hy field.
    const Case cases[] = {
        {"C:\\DOCS\\LETTER.TXT", 'W', 56, false,
         layout({{1, "C:LETTER.TXT  /W"}, {22, "Pg 1"}, {30, "Ln 1"}, {38, "Cl 1"}, {55, "hy "}})},
        {"C:", 'N', 56, false, layout({{1, "C:untitled  /N"}, {30, "Ln 1"}, {38, "Cl 1"}})},
        {"C:", 'N', 0, false, layout({{1, "C:untitled  /N"}, {22, "OP "}, {30, "Ln 1"}, {38, "Cl 1"}})},
        {"C:\\A.TXT", 'W', 0, true,
         layout({{0, "*C:A.TXT  /W"}, {22, "Pg 0"}, {30, "Ln 1"}, {38, "Cl 1"}, {55, "hy "}})},
    };
    // take_console empties the console bytes before the terminal draw, so the replay holds only
    // this case's output.
    for (const Case& c : cases) {
        set_name(c.name);
        file().file_mode = c.mode;
        e.cur_page_length = c.page_length;
        e.two_files = c.two_files;
        for (bool ibm : {true, false}) {
            data.block.ibm_compatible = ibm ? logical_true : logical_false;
            take_console();
            clear_screen(e);
            draw_all();
            // The indicator area, columns 68 to 72, is cleared before the row is read, so every
            // expected row has blanks there.
            clear_prefix_field(e);
            std::string shown = ibm ? row(0) : terminal_picture().row_text(0);
            EXPECT_EQ(shown, c.shown) << c.name << (ibm ? " direct" : " terminal");
        }
    }
    // The indicator area is highlighted, the rest in the header colour.
    std::vector<uint8_t> a = attrs(0);
    // attrs reads video memory, which only the direct-video draws of the loop wrote.
    for (int col = 0; col < 80; ++col) {
        bool indicator = col >= 68 && col < 73;
        EXPECT_EQ(a[std::size_t(col)], indicator ? data.block.highlight_color : data.block.header_color)
            << col;
    }
}

TEST_F(HeaderTest, ALongerNameLeavesNothingBehind) {
    set_name("C:\\DIR\\LONGNAME.TXT");
    draw_all();
    set_name("C:");
    draw_file_field(e);
    // The first 22 columns hold the whole file field, so redrawing just that field must blank the
    // tail of LONGNAME.TXT.
    EXPECT_EQ(row(0).substr(0, 22), layout({{1, "C:untitled  /A"}}).substr(0, 22));
}

TEST_F(HeaderTest, ToggleFieldsTakeThreeCellsEach) {
    file().insert_mode = logical_true;
    file().variable_tabs_on = logical_true;
    file().auto_indent = logical_true;
    file().double_spacing = logical_true;
    file().saved_right_margin = 0;
    draw_all();
    // Columns 46 to 66 hold seven three-cell fields; a field whose flag is off is blank.
    // saved_right_margin 0 shows MR and 1 hides it.
    EXPECT_EQ(row(0).substr(46, 21), "INS   vt hy AI DS MR ");
    file().insert_mode = 0;
    file().saved_right_margin = 1;
    draw_insert_field(e);
    draw_margin_release_field(e);
    EXPECT_EQ(row(0).substr(46, 21), "      vt hy AI DS    ");
}

TEST_F(HeaderTest, PositionNumbersAreWrittenEvenWhileOutputIsOff) {
    load(std::string(40, 'x'));
    draw_all();
    e.screen.output_suppressed = 0xFF;
    e.cur_page_length = 0;
    file().line_number = 12345;
    fit_window(e);
    draw_position_numbers(e);
    // Ln 12345 fills columns 30 to 37, so Cl follows at 38 with no gap; after 40 loaded characters
    // the cursor is column 41, counted from 1.
    EXPECT_EQ(row(0).substr(22, 24), "Pg 0    Ln 12345Cl 41   ");
    EXPECT_EQ(e.screen.output_suppressed, 0xFF);
}

TEST_F(HeaderTest, RulerShowsTabsAndMargins) {
    data.block.default_ruler = logical_true;
    compute_window_geometry(e);
    file().cur_left_margin = 5;
    file().cur_right_margin = 66;
    draw_all();
    std::string r = ruler();
    EXPECT_EQ(r.substr(0, 9), "I...[---I");
    EXPECT_EQ(r.substr(60, 20), "----I]......I.......");
    EXPECT_EQ(attr(1, 0), data.block.header_color);

    load(std::string(70, 'x'));
    file().cursor_screen_col = 39;
    draw_all();
    // With the cursor after 70 characters kept at screen column 39, the view scrolls by 32, so
    // ruler index 0 is text column 33 and index 32 is column 65.
    ASSERT_EQ(file().hscroll, 32);
    r = ruler();
    EXPECT_EQ(r.substr(0, 2), "I-");        // column 33 first
    EXPECT_EQ(r.substr(32, 3), "I].");      // columns 65 to 67

    file().variable_tabs_on = logical_true;  // stops at 6, 15, 35 and 55
    load("");
    draw_all();
    EXPECT_EQ(ruler().substr(0, 16), "....[T--------T-");
}

TEST_F(HeaderTest, CursorMarkOnTheRulerComesAndGoes) {
    data.block.default_ruler = logical_true;
    compute_window_geometry(e);
    load("abcdefghi");
    draw_all();
    std::string before = ruler();
    ruler_mark_cursor(e);
    // Nine loaded characters leave the cursor at text column 10, ruler index 9.
    EXPECT_EQ(static_cast<uint8_t>(ruler()[9]), 0x1F);
    EXPECT_EQ(attr(1, 9), data.block.highlight_color);
    ruler_unmark_cursor(e);
    EXPECT_EQ(ruler(), before);
    EXPECT_EQ(attr(1, 9), data.block.header_color);

    use_terminal();
    take_console();
    ruler_mark_cursor(e);
    // The terminal path positions at row 2, column 10, counted from 1, and draws v between the
    // reverse-video and reset sequences in place of the glyph.
    EXPECT_EQ(take_console(), "\x1B[02;10H\x1B[7mv\x1B[0m");
}

TEST_F(HeaderTest, RulerSwitchKeepsTextLinesWhereTheyWere) {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += "line" + std::to_string(i) + "\r";
    load(text.substr(0, text.find("line5")), text.substr(text.find("line5")));
    file().cursor_row = 5;
    draw_all();
    auto scribble = [&] {
        for (int r = 2; r < 25; ++r) {
            position(e, r, 70);
            put_char(e, '#');
        }
    };
    scribble();
    toggle_ruler(e);  // the ruler covers the top line: only its row is written
    // With the ruler shown, the text window starts one screen row lower, so cursor_row 4 keeps
    // line5 on screen row 5.
    EXPECT_EQ(file().cursor_row, 4);
    EXPECT_EQ(ruler().substr(0, 3), "I--");
    for (int r = 2; r < 25; ++r) EXPECT_EQ(row(r)[70], '#') << r;
    EXPECT_EQ(row(5).substr(0, 6), "line5<");

    toggle_ruler(e);  // off again: the line above comes back on the former ruler row
    EXPECT_EQ(file().cursor_row, 5);
    EXPECT_EQ(row(1), pad("line1<"));
    EXPECT_EQ(row(2)[70], '#');

    file().cursor_row = 1;
    draw_all();
    scribble();
    toggle_ruler(e);  // on the top row the cursor line stays: everything is drawn
    EXPECT_EQ(file().cursor_row, 1);
    // Window row 1 is now screen row 2, so line5 and the lines after it move down a row over the
    // scribbles.
    EXPECT_EQ(row(2), pad("line5<"));
    EXPECT_EQ(row(3), pad("line6<"));
}

TEST_F(HeaderTest, HeaderSwitchTwiceGivesTheSamePicture) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "row" + std::to_string(i) + "\r";
    load(text.substr(0, text.find("row12")), text.substr(text.find("row12")));
    file().cursor_row = 6;
    set_name("C:\\X.TXT");
    draw_all();
    clear_prefix_field(e);
    std::vector<std::string> before;
    for (int r = 0; r < 25; ++r) before.push_back(row(r));

    toggle_header(e);
    EXPECT_EQ(row(0), pad("row6<"));  // the line above the old top line is uncovered
    EXPECT_EQ(row(5), before[5]);
    toggle_header(e);
    // The saved picture was taken with the indicator area cleared, so it is cleared again before
    // comparing.
    clear_prefix_field(e);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row(r), before[std::size_t(r)]) << r;
}

TEST_F(HeaderTest, IndicatorAreaShowsPrefixesAndWait) {
    draw_all();
    clear_prefix_field(e);
    echo_prefix(e, " ^K ");
    EXPECT_EQ(platform.video().cursor_col(), 71);
    // A control byte echoes as its letter, 0x13 as S, at column 71 over the prefix's trailing
    // space.
    echo_prefix_key(e, 0x13);
    EXPECT_EQ(row(0).substr(68, 5), " ^KS ");
    clear_prefix_field(e);
    EXPECT_EQ(row(0).substr(68, 5), "     ");
    echo_prefix(e, "Esc");
    // A lower-case key echoes in upper case, and a following Esc leaves the field as it was.
    echo_prefix_key(e, 'x');
    EXPECT_EQ(row(0).substr(68, 5), "EscX ");
    echo_prefix_key(e, 0x1B);
    EXPECT_EQ(row(0).substr(68, 5), "EscX ");

    show_wait(e);
    // Wait... runs eight cells from column 68, past the five-cell indicator area; clear_wait
    // blanks it and puts back the header colour.
    EXPECT_EQ(row(0).substr(68, 8), "Wait... ");
    EXPECT_EQ(attr(0, 70), data.block.highlight_color);
    clear_wait(e);
    EXPECT_EQ(row(0).substr(68, 7), "       ");
    EXPECT_EQ(attr(0, 74), data.block.header_color);
}

TEST_F(HeaderTest, HiddenHeaderGivesTheIndicatorRowBack) {
    data.block.suppress_header = logical_true;
    data.block.default_ruler = logical_true;
    compute_window_geometry(e);
    load("text");
    draw_all();
    // With the header hidden the ruler is row 0, and the indicator writers share it; clearing must
    // give back the exact ruler row.
    std::string ruler_row = row(0);
    echo_prefix(e, "Alt");
    EXPECT_EQ(row(0).substr(68, 4), "Alt ");
    clear_prefix_field(e);
    EXPECT_EQ(row(0), ruler_row);

    data.block.default_ruler = 0;
    compute_window_geometry(e);
    draw_all();
    show_wait(e);
    clear_wait(e);
    EXPECT_EQ(row(0), pad("text<"));
}

}  // namespace
}  // namespace koz::test

namespace koz::test {
namespace {

class NarrowHeaderTest : public ScreenTest {
protected:
    NarrowHeaderTest() : ScreenTest(40, 10) {}
};

TEST_F(NarrowHeaderTest, FieldsPastTheLastColumnAreNotSeen) {
    load("first\rsecond", " line\r");
    file().cursor_row = 2;
    file().file_name.fill(0);
    std::memcpy(file().file_name.data(), "C:\\A.TXT", 8);
    draw_all();
    const std::string first_row = row(1);
    EXPECT_EQ(first_row, pad("first<", 40));
    std::string header(40, ' ');
    header.replace(1, 11, "C:A.TXT  /A");
    header.replace(22, 4, "Pg 1");
    header.replace(30, 4, "Ln 2");
    // Only two cells remain from column 38, so Cl is cut and no later field appears.
    header.replace(38, 2, "Cl");
    EXPECT_EQ(row(0), header);

    // Every writer of the header line, each with text beyond column 40.
    draw_position_numbers(e);
    show_change_query(e);
    clear_change_query(e);
    echo_prefix(e, " ^K ");
    echo_prefix_key(e, 'B');
    clear_prefix_field(e);
    show_wait(e);
    clear_wait(e);
    file().insert_mode = logical_true;
    file().saved_right_margin = 9;
    draw_header(e);
    draw_position_numbers(e);
    // An unchanged row 1 shows that no writer wrapped text past column 39 onto the next row.
    EXPECT_EQ(row(1), first_row);
    EXPECT_EQ(row(0), header);
}

}  // namespace
}  // namespace koz::test
