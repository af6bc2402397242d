#include "dos/dual_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer/text_buffer.h"
#include "core/key_input.h"
#include "screen/split_screen.h"
#include "support/editor_harness.h"
#include "support/keys.h"
#include "support/text_layout.h"

namespace koz {
namespace {

using namespace test::keys;

// Paragraphs start-up takes: DOS, the program, the DOS screen, the first text buffer and the
// full transfer buffer.
constexpr uint32_t start_up_paras = 0x0700 + 0x7EE + 0x2D6 + 0x1000 + 0xFFF;

// An editor with helpers for two files.
struct DualHarness : test::EditorHarness {
    // Both files on disk, both opened from the command line: B is current.
    void open_two(const std::string& a, const std::string& b) {
        write_file("a.txt", a);
        write_file("b.txt", b);
        ASSERT_TRUE(start("A.TXT,B.TXT"));
        ASSERT_TRUE(e.two_files);
    }
    std::string file_bytes(const std::string& name) { return read_file(name); }
    std::string other_text() {
        exchange_file_states(e);
        std::string s = text();
        exchange_file_states(e);
        return s;
    }
    std::string cursor_text() const { return test::expand_pairs(test::text_with_cursor(e.file)); }
    std::string row(int r) const { return platform.row_text(r); }
};

TEST(DualFiles, AltFOpensTheSecondFileThenSwitchesKeepingEachCursor) {
    DualHarness h;
    h.write_file("a.txt", "alpha\r\nbeta\r\n");
    h.write_file("b.txt", "bravo\r\n");
    ASSERT_TRUE(h.start("A.TXT"));
    h.keys("\x06");  // ^F: the cursor somewhere other than the start
    const std::string a_cursor = h.cursor_text();
    h.press(alt_f);
    h.keys("b.txt\r");
    ASSERT_TRUE(h.e.two_files);
    EXPECT_EQ(h.file_name(), "C:\\B.TXT");
    EXPECT_EQ(h.text(), "bravo\r");
    EXPECT_EQ(h.platform.row_text(0).substr(0, 12), "*C:B.TXT  /A");
    h.keys("xy");
    h.press({alt_f});
    EXPECT_EQ(h.file_name(), "C:\\A.TXT");
    EXPECT_EQ(h.cursor_text(), a_cursor);
    EXPECT_EQ(h.platform.row_text(0).substr(0, 12), "*C:A.TXT  /A");
    h.press({alt_f});
    EXPECT_EQ(h.cursor_text(), "xy|avo\r");  // typed over: insert mode is off
    EXPECT_EQ(h.e.file.modified, 0xFF);
}

TEST(DualFiles, AltFRefusalsLeaveTheFirstFileCurrent) {
    DualHarness h;
    h.write_file("a.txt", "alpha\r\n");
    ASSERT_TRUE(h.start("A.TXT"));
    const uint32_t before_paras = h.platform.memory().allocate(0xFFFF).largest;
    struct Case {
        const char* answer;
        const char* message;
    };
    const Case cases[] = {{"\r", "Error"}, {"BAD*.TXT\r", "Error"}};
    for (const Case& c : cases) {
        h.press(alt_f);
        h.keys(c.answer);
        EXPECT_NE(h.row(1).find(c.message), std::string::npos) << c.answer;
        // Again, with the space the message waits for: nothing is typed.
        h.press(alt_f);
        h.keys(std::string(c.answer) + " ");
        EXPECT_FALSE(h.e.two_files) << c.answer;
        EXPECT_EQ(h.file_name(), "C:\\A.TXT") << c.answer;
        EXPECT_EQ(h.text(), "alpha\r") << c.answer;
    }
    // Nothing was kept from DOS.
    EXPECT_EQ(h.platform.memory().allocate(0xFFFF).largest, before_paras);
}

TEST(DualFiles, AltFWithNoMemoryLeftIsOutOfMemory) {
    DualHarness h;
    h.platform.set_memory(start_up_paras);
    ASSERT_TRUE(h.start());
    h.press(alt_f);
    h.keys("b.txt\r");
    EXPECT_NE(h.row(1).find("Out of Memory"), std::string::npos);
    EXPECT_FALSE(h.e.two_files);
    EXPECT_EQ(h.file_name(), "C:");
}

TEST(DualFiles, SecondBufferIsTheLargestBlockLeft) {
    DualHarness h;
    constexpr uint16_t twenty_kb = 0x500;
    h.platform.set_memory(start_up_paras + twenty_kb);
    h.write_file("small.txt", std::string(15000, 's'));
    h.write_file("large.txt", std::string(30000, 'l'));
    ASSERT_TRUE(h.start());
    h.press(alt_f);
    h.keys("small.txt\r");
    ASSERT_TRUE(h.e.two_files);
    EXPECT_EQ(h.e.file.text_paras, twenty_kb);
    EXPECT_EQ(h.text(), std::string(15000, 's'));

    // A file larger than the buffer is not taken in part: saving part of it under its own
    // name would cut the file on disk.
    h.press({ctrl_k, 'Q'});
    h.press(alt_f);
    h.keys("large.txt\r ");
    EXPECT_TRUE(h.e.two_files);
    EXPECT_EQ(h.file_name(), "C:");
    EXPECT_EQ(h.text(), "");
    EXPECT_EQ(h.file_bytes("large.txt").size(), 30000u);
}

TEST(DualFiles, AltMFindsTheNextDifferenceAfterBothCursors) {
    struct Case {
        const char* a;
        const char* b;
        const char* a_after;  // the cursor placed by Alt-M, or "" for "Not Found"
        const char* b_after;
    };
    const Case cases[] = {
        {"same text\r\n", "same text\r\n", "", ""},
        {"Xsame\r\n", "Ysame\r\n", "", ""},  // the characters at the cursors are not compared
        {"one two\r\n", "one too\r\n", "one t|wo\r", "one t|oo\r"},
        {"abc\r\n", "abcdef\r\n", "abc|\r", "abc|def\r"},
        {"abc\r\n", "abc\r\nmore\r\n", "abc\r|", "abc\r|more\r"},  // A ends first
    };
    for (const Case& c : cases) {
        DualHarness h;
        h.open_two(c.a, c.b);
        h.press({alt_m});
        if (*c.a_after == 0) {
            EXPECT_NE(h.row(1).find("Not Found"), std::string::npos) << c.a;
            std::string b = c.b;
            b.pop_back();  // the text has no line feeds
            EXPECT_EQ(h.cursor_text(), "|" + b) << c.a;  // unchanged
            EXPECT_FALSE(h.e.screen.files_split) << c.a;
            continue;
        }
        EXPECT_EQ(h.file_name(), "C:\\B.TXT") << c.a;
        EXPECT_EQ(h.cursor_text(), c.b_after) << c.a;
        EXPECT_EQ(h.e.file.cursor_row, 1) << c.a;
        EXPECT_TRUE(h.e.screen.files_split) << c.a;
        h.press({alt_f});
        EXPECT_EQ(h.cursor_text(), c.a_after) << c.a;
    }
}

TEST(DualFiles, AltMReadsPackedPairsAsDisplayed) {
    DualHarness h;
    h.open_two("xa bc\r\n", "xa bd\r\n");
    // Store B's "a " as a packed pair: the texts match there.
    test::lay_out_text(h.e.file, "|x\xE1" "bd\r", h.e.cur_page_length);
    h.press({alt_m});
    EXPECT_EQ(h.cursor_text(), "xa b|d\r");
    h.press({alt_f});
    EXPECT_EQ(h.cursor_text(), "xa b|c\r");
}

TEST(DualFiles, AltMWithOneFileIsAnError) {
    DualHarness h;
    ASSERT_TRUE(h.start());
    h.press({alt_m});
    EXPECT_NE(h.platform.row_text(1).find("Error"), std::string::npos);
}

TEST(DualFiles, AltCCopiesTheOtherFilesBlock) {
    struct Case {
        char answer;
        const char* other_after;
    };
    const Case cases[] = {{'n', "one \0two\0 three\r"}, {'Y', "one  three\r"}};
    for (bool split : {false, true}) {
      for (const Case& c : cases) {
        DualHarness h;
        h.open_two("one two three\r\n", "here\r\n");
        if (split) h.press({alt_w});
        // Mark "two" in A with ^KB/^KK.
        h.press({alt_f});
        h.keys("\x06");
        h.press({ctrl_k, 'B'});
        h.keys("\x06");
        h.press(0xCB);  // Left: back over the space
        h.press({ctrl_k, 'K'});
        h.press({alt_f});
        h.press(alt_c);
        h.keys(std::string("\x1bz") + c.answer);  // Esc and other keys are ignored
        EXPECT_EQ(h.cursor_text(), "|twohere\r") << c.answer;
        EXPECT_EQ(h.e.file.modified, 0xFF);
        EXPECT_EQ(test::expand_pairs(h.other_text()), std::string(c.other_after, c.answer == 'Y' ? 11 : 16))
            << c.answer;
        if (split) {
            // Both windows show the change; the cursor is back in the upper one.
            EXPECT_EQ(h.e.screen.lower_window_active, 0);
            EXPECT_EQ(h.row(1).substr(0, 8), "twohere<");
            EXPECT_EQ(h.row(13).substr(0, 5), c.answer == 'Y' ? "one  " : "one @");
        }
      }
    }
}

TEST(DualFiles, AltCRefusals) {
    DualHarness h;
    ASSERT_TRUE(h.start());
    h.press({alt_c});
    EXPECT_NE(h.platform.row_text(1).find("Error"), std::string::npos);
}

TEST(DualFiles, AltCWithoutACompleteBlockIsAnError) {
    DualHarness h;
    h.open_two("no block here\r\n", "text\r\n");
    h.press({alt_c});
    EXPECT_NE(h.row(1).find("Error"), std::string::npos);
    EXPECT_EQ(h.text(), "text\r");
}

TEST(DualFiles, CtrlPgDnPagesBothFilesOnlyWhenBothAreShown) {
    std::string lines;
    for (int i = 1; i <= 60; ++i) lines += "line " + std::to_string(i) + "\r\n";
    DualHarness h;
    h.open_two(lines, lines);
    h.press({0xF6});  // ^PgDn, one window
    const uint16_t one_window = h.e.file.line_number;
    EXPECT_GT(one_window, 1);
    EXPECT_EQ(h.e.other_file.line_number, 1);

    h.press({alt_w, 0xF6});
    EXPECT_GT(h.e.file.line_number, one_window);
    EXPECT_GT(h.e.other_file.line_number, 1);
    // The lower window shows A's new top line.
    const std::string a_top = "line " + std::to_string(h.e.other_file.line_number);
    EXPECT_EQ(h.row(13).substr(0, a_top.size() + 1), a_top + "<");
    h.press({0x84});  // ^PgUp brings both back
    EXPECT_EQ(h.e.other_file.line_number, 1);
}

TEST(DualFiles, ClosingOneOfTwoFilesFromEachQuitKey) {
    struct Case {
        std::vector<uint8_t> keys;
        bool runs;
        const char* saved_a;  // A.TXT's contents afterwards
    };
    const Case cases[] = {
        {{ctrl_k, 'Q', 'Y'}, true, "alpha\r\n"},
        {{ctrl_k, 'X'}, true, "?lpha\r\n"},
        {{alt_q, 'Y', 'Y'}, false, "alpha\r\n"},
        {{alt_x}, false, "?lpha\r\n"},
    };
    for (const Case& c : cases) {
        DualHarness h;
        h.open_two("alpha\r\n", "bravo\r\n");
        // Both modified; A current, in the lower window.
        h.press({alt_w, alt_f});
        h.keys("?");
        h.press({alt_f});
        h.keys("!");
        h.press({alt_f});
        for (uint8_t k : c.keys) h.press(k);
        EXPECT_EQ(h.run(), c.runs);
        EXPECT_EQ(h.file_bytes("a.txt"), c.saved_a);
        if (!c.runs) continue;
        EXPECT_FALSE(h.e.two_files);
        EXPECT_EQ(h.file_name(), "C:\\B.TXT");
        EXPECT_EQ(h.text(), "!ravo\r");
        // The split is gone: B's header is on the top row, its text fills the screen.
        EXPECT_FALSE(h.e.screen.files_split);
        EXPECT_EQ(h.e.screen.lower_window_active, 0);
        EXPECT_EQ(h.platform.row_text(0).substr(0, 12), " C:B.TXT  /A");
        EXPECT_EQ(h.row(1).substr(0, 6), "!ravo<");
        EXPECT_EQ(h.platform.row_text(12).substr(0, 6), std::string(6, ' '));
    }
}

}  // namespace
}  // namespace koz
