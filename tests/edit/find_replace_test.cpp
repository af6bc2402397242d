/*
 * Exercises find (^QF), replace (^QA) and repeat (^L) by typing their keys into a staged editor,
 * running the main loop until the scripted platform has nothing left to give, and comparing the
 * stored bytes, with '|' at the cursor, against expectations. Each test lays out text with
 * set_text, queues answers to the replace question with platform.then, then reads error_code,
 * line_number, cursor_row and screen rows. error_code keeps its value across runs, so table-driven
 * tests reset it after every case. ^L depends on the last find or replace entered within the same
 * test.
 */
#include "edit/find_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "buffer/text_buffer.h"
#include "config/installation_block.h"
#include "core/key_input.h"
#include "core/startup.h"
#include "platform/scripted_platform.h"
#include "screen/screen.h"
#include "support/staged_platform.h"
#include "support/text_layout.h"

namespace koz {
namespace {

constexpr char find_keys[] = "\x11\x06";     // ^QF
constexpr char replace_keys[] = "\x11\x01";  // ^QA
constexpr char repeat_key[] = "\x0C";        // ^L
constexpr char esc[] = "\x1B";

class FindReplaceTest : public test::StagedEditorTest {
protected:
    FindReplaceTest() : StagedEditorTest(0) {}  // the header, where replace asks

    // The text stored byte for byte (0xA0-0xFF are packed pairs), the cursor at '|'.
    void set_text(std::string_view with_cursor) {
        // Set before the layout, as in EditTest, because the layout counts lines by mode.
        e.file.file_mode = 'N';
        test::lay_out_text(e.file, with_cursor, e.cur_page_length);
        request_redraw(e, level_window);
    }

    // The stored bytes with '|' at the cursor.
    std::string raw() const { return test::text_with_cursor(e.file); }
    // As raw, packed pairs expanded.
    std::string shown() const { return test::expand_pairs(raw()); }

    // Types keys, then runs the main loop until it waits with nothing left to give. A reported
    // error stays in error_code (its message waits for a key that never comes).
    void run(const std::string& keys) {
        // Keys go in before the loop starts; main_loop reads them as if typed.
        platform.type(keys);
        try {
            // The only exit from main_loop here is the ScriptIdle thrown once the scripted keys
            // run out, so catching it is the normal end of a run, not a failure.
            main_loop(e);
        } catch (const platform::ScriptIdle&) {
        }
    }

    // Rows are 1-based within the window: row r sits r-1 rows below first_text_row.
    std::string text_row(int r) const { return platform.row_text(first_text_row(e) + r - 1); }
};

TEST_F(FindReplaceTest, FindEntriesOptionsAndMatching) {
    struct Case {
        const char* what;
        const char* before;
        const char* entry;  // typed at "Find string: "
        const char* after;  // raw bytes
        uint8_t error;
    };
    // Options sit between slashes before the string: i/I fold case, b/B search backward. A comma
    // or an unknown letter gives err_general, while an entry with no closing slash finds nothing
    // and reports no error. '_' matches any character except in first place, and a packed pair is
    // matched as its letter and its space, so a match may start or end inside one.
    const Case cases[] = {
        {"plain", "|a word", "word", "a |word", err_none},
        {"case matters by default", "|a Word", "word", "|a Word", err_not_found},
        {"/i/ folds", "|a WoRd", "/i/word", "a |WoRd", err_none},
        {"/BI/ folds backward", "Word x word x|", "/BI/WORD", "Word x |word x", err_none},
        {"backward may end after the cursor", "a wo|rd", "/b/word", "a |word", err_none},
        {"comma between letters", "|a word", "/B,I/word", "|a word", err_general},
        {"unknown letter", "|a word", "/x/word", "|a word", err_general},
        {"no closing slash: nothing to find", "|a word", "/i", "|a word", err_none},
        {"wildcard in the middle", "|xx abc", "a_c", "xx |abc", err_none},
        {"wildcard first is literal", "|abc _bc", "_bc", "abc |_bc", err_none},
        {"wildcard on the space of a pair", "|x\xE1" "b", "a_b", "x|\xE1" "b", err_none},
        {"trailing space against a pair", "|xx wor\xE4" "b", "word ", "xx |wor\xE4" "b", err_none},
        {"leading space splits the pair", "|ab\xE3" "d", " d", "abc| d", err_none},
        {"a line end typed with ^P", "|ab\rcd", "b\x10Mc", "a|b\rcd", err_none},
        {"a match must fit in the text", "|abc", "bcd", "|abc", err_not_found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_text(c.before);
        // The CR ends the "Find string: " entry and starts the search.
        run(std::string(find_keys) + c.entry + "\r");
        EXPECT_EQ(raw(), c.after);
        EXPECT_EQ(e.error_code, c.error);
        // Cleared so that the next case's error check sees only its own run.
        e.error_code = err_none;
    }
}

TEST_F(FindReplaceTest, OptionIFlipsTheDefaultFolding) {
    // With folding on by default a plain entry folds, and /I/ turns folding off, so the second
    // search passes "word" and lands on "WORD".
    data.block.default_ignore_case = 0xFF;
    set_text("|x word WORD");
    run(std::string(find_keys) + "WORD\r");
    EXPECT_EQ(raw(), "x |word WORD");
    set_text("|x word WORD");
    run(std::string(find_keys) + "/I/WORD\r");
    EXPECT_EQ(raw(), "x word |WORD");
}

TEST_F(FindReplaceTest, FindTwiceMovesOnAndLineNumberFollows) {
    set_text("|ab\rab\rab");
    run(std::string(find_keys) + "ab\r");
    EXPECT_EQ(raw(), "ab\r|ab\rab");
    EXPECT_EQ(e.file.line_number, 2);
    run(repeat_key);
    EXPECT_EQ(raw(), "ab\rab\r|ab");
    EXPECT_EQ(e.file.line_number, 3);
    run(repeat_key);
    // With no further match the cursor stays on the last one and err_not_found is left for the
    // test to read.
    EXPECT_EQ(e.error_code, err_not_found);
    EXPECT_EQ(raw(), "ab\rab\r|ab");

    e.error_code = err_none;
    run(std::string(find_keys) + "/b/ab\r");
    EXPECT_EQ(raw(), "ab\r|ab\rab");
    EXPECT_EQ(e.file.line_number, 2);
}

TEST_F(FindReplaceTest, FoundMatchIsCentredAndShown) {
    std::string text = "|";
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r";
    set_text(text);
    run(std::string(find_keys) + "line 50\r");
    EXPECT_EQ(e.file.line_number, 50);
    EXPECT_EQ(e.file.cursor_row, e.screen.window_rows / 2);
    EXPECT_EQ(text_row(e.screen.window_rows / 2).substr(0, 7), "line 50");
}

TEST_F(FindReplaceTest, EmptyEntryLeavesNothingToRepeat) {
    set_text("|ab ab ab");
    run(std::string(find_keys) + "ab\r");
    // An empty entry clears the remembered search, so the ^L that follows moves nothing and
    // reports no error.
    run(std::string(find_keys) + "\r");
    run(repeat_key);
    EXPECT_EQ(raw(), "ab |ab ab");
    EXPECT_EQ(e.error_code, err_none);
}

TEST_F(FindReplaceTest, ReplaceAnswers) {
    struct Case {
        const char* what;
        const char* before;
        const char* entries;  // find string and replacement, each ended by CR
        std::vector<std::string> answers;
        const char* after;  // packed pairs expanded
        uint8_t error;
    };
    // Y or y replaces and goes on, N goes on without replacing, * replaces the rest without
    // asking, Esc stops with the cursor on the next match, and any other key asks again. Replace
    // considers a match at the cursor. Running out of matches after a question ends quietly;
    // finding none at all gives err_not_found. Inserted text is never searched again, forward or
    // backward, so "a"→"aa" stops after two.
    const Case cases[] = {
        {"a match at the cursor is found", "|ab ab", "ab\rX\r", {"y", esc}, "X |ab", err_none},
        {"Y N Y, then quietly out of matches", "|a a a", "a\rb\r", {"Y", "n", "Y"}, "b a b|", err_none},
        {"other keys ask again", "|a a", "a\rb\r", {"q", "Y", esc}, "b |a", err_none},
        {"* replaces all three, silently", "|ab ab ab", "ab\rxyz\r", {"*"}, "xyz xyz xyz|", err_none},
        {"an empty replacement deletes", "|a-b-c", "-\r\r", {"*"}, "ab|c", err_none},
        {"a replacement holding the string", "|a a", "a\raa\r", {"*"}, "aa aa|", err_none},
        {"backward skips what it inserted", "a a a|", "/b/a\raa\r", {"*"}, "aa| aa aa", err_none},
        {"backward first step sees right before the cursor", "x bar|", "/b/bar\rbazooka\r", {"*"},
         "x bazooka|", err_none},
        {"backward N goes on before the match", "ab ab|", "/b/ab\rx\r", {"N", "Y"}, "x| ab", err_none},
        {"no match at all", "|abc", "x\ry\r", {}, "|abc", err_not_found},
        {"empty find string does nothing", "|abc", "\r", {}, "|abc", err_none},
        {"packed pairs read as two characters", "|a\xE2" "c", "b c\rB\r", {"*"}, "aB|", err_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_text(c.before);
        // The answers are queued ahead of the run; run itself types only the two entries.
        for (const std::string& a : c.answers) platform.then(a);
        run(std::string(replace_keys) + c.entries);
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(e.error_code, c.error);
        // Replacing all suppresses output, and every case expects it switched back on when replace
        // ends.
        EXPECT_EQ(e.screen.output_suppressed, 0);
        e.error_code = err_none;
    }
}

TEST_F(FindReplaceTest, ReplacementWithLineEndsCountsLines) {
    set_text("|a;b;c");
    platform.then("*");
    run(std::string(replace_keys) + ";\r\x10M\r");  // ^P M: a CR
    EXPECT_EQ(shown(), "a\rb\r|c");
    EXPECT_EQ(e.file.line_number, 3);
    EXPECT_EQ(e.file.modified, 0xFF);
}

TEST_F(FindReplaceTest, RepeatAsksAgainAndStarGoesOnToTheEnd) {
    set_text("|a a a a");
    platform.then("Y");
    platform.then(esc);
    run(std::string(replace_keys) + "a\rb\r");
    EXPECT_EQ(shown(), "b |a a a");  // Esc came with the cursor on the next match

    platform.then("N");
    // ^L reuses the find string and replacement from the ^QA and asks the question again, so the
    // queued answer decides what happens.
    run(repeat_key);
    EXPECT_EQ(shown(), "b a| a a");
    platform.then("*");
    run(repeat_key);
    EXPECT_EQ(shown(), "b a b b|");
    EXPECT_EQ(e.error_code, err_none);
}

TEST_F(FindReplaceTest, QuestionShowsOnTheHeaderAndGoesAway) {
    set_text("|a a");
    platform.then(esc);
    run(std::string(replace_keys) + "a\rb\r");
    ASSERT_FALSE(platform.rows_when_waiting.empty());
    // While waiting for the answer, the header row holds the question at columns 68 to 79; after
    // Esc those columns are blank again.
    EXPECT_EQ(platform.rows_when_waiting.front().substr(68, 12), "Chg (Y/N,*)?");
    EXPECT_EQ(platform.row_text(0).substr(68, 12), std::string(12, ' '));
}

TEST_F(FindReplaceTest, EscStopsReplaceAllAndOtherKeysAreDropped) {
    set_text("|ab ab ab ab ab\rsecond row");
    const std::string first_row_before = "ab ab ab ab ab";
    std::string row_while_running;
    bool pressed = false;
    platform.on_poll = [&] {
        // Counts the X's between text_start and before_end, the part of the text before the
        // cursor. The hook fires once two replacements lie behind it, and pressed keeps it from
        // firing again.
        if (pressed || std::count(e.file.text + e.file.text_start, e.file.text + e.file.before_end + 1, 'X') < 2) return;
        pressed = true;
        row_while_running = text_row(1);
        // An ordinary key and then Esc arrive in the middle of the replace-all; only Esc stops it.
        platform.type("x");
        platform.type(esc);
    };
    platform.then("*");
    run(std::string(replace_keys) + "ab\rX\r");
    EXPECT_TRUE(pressed);
    EXPECT_EQ(shown(), "X X| ab ab ab\rsecond row");
    EXPECT_EQ(e.error_code, err_none);
    // Nothing is drawn while replacing; the window is redrawn once it ends.
    EXPECT_EQ(row_while_running.substr(0, first_row_before.size()), first_row_before);
    EXPECT_EQ(text_row(1).substr(0, 12), "X X ab ab ab");
    EXPECT_EQ(e.screen.output_suppressed, 0);
    // No key is left over, so the x was read during the replace rather than typed into the text
    // afterwards.
    EXPECT_EQ(platform.keys_left(), 0u);  // the x was taken and dropped, not typed
}

}  // namespace
}  // namespace koz
