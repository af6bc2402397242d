// Macros as a user meets them: typed at the "Macro: " prompt, stored with Esc-#, played from
// stored keys and function keys, and the Esc commands that make small programs of them.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/definition_list.h"
#include "config/installation_block.h"
#include "core/editor.h"
#include "core/startup.h"
#include "macro/macro_programs.h"
#include "platform/scripted_platform.h"
#include "screen/screen.h"
#include "support/keys.h"
#include "support/staged_platform.h"
#include "support/text_layout.h"

namespace koz {
namespace {

constexpr char esc = '\x1b';
using namespace test::keys;

class MacroTest : public test::StagedEditorTest {
protected:
    MacroTest() : StagedEditorTest(1) {}  // the prompt row

    // The text with the cursor at '|', in an N file in insert mode without margins.
    void set_text(std::string_view with_cursor) {
        FileState& f = e.file;
        f.file_mode = 'N';
        test::lay_out_text(f, with_cursor, e.cur_page_length);
        f.cur_left_margin = f.cur_right_margin = 1;
        f.insert_mode = 0xFF;
        f.hcr_display = 0;
        f.variable_tabs_on = 0;
        f.cursor_row = 1;
        request_redraw(e, level_window);
    }
    std::string raw() const { return test::text_with_cursor(e.file); }
    std::string shown() const { return test::expand_pairs(raw()); }

    // Types keys (extended keys by their code) and runs until the editor waits with nothing
    // left to give. A reported error stays in error_code, its message on the prompt row.
    void keys(const std::string& typed) {
        for (char c : typed) platform.push_code(static_cast<uint8_t>(c));
        try {
            main_loop(e);
        } catch (const platform::ScriptIdle&) {
        }
    }

    // Esc-M with the macro and the repeat-count answer, each ended by Enter.
    void define(const std::string& macro, const std::string& count) {
        keys(std::string{esc} + "M" + macro + "\r" + count + "\r");
    }

    void store(KeyArea area, size_t n, const std::string& bytes, DefinitionFlags flags) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        ASSERT_TRUE(replace_definition(data.block, area, n, {p, bytes.size()}, flags));
    }

    std::string stored(size_t n) const {
        auto k = definition_keys(data.block, KeyArea::macro_keys, n);
        return {k.begin(), k.end()};
    }
    std::string macro_buffer(size_t n) const {
        return {reinterpret_cast<const char*>(e.macro.buffer.data()), n};
    }

    // Text row r of the window (the prompt row is row 1).
    std::string row(int r) const { return platform.row_text(first_text_row(e) + r - 1); }
    std::string prompt_row() const { return row(1); }
    bool playing() const { return e.keys.macro_playing; }
    uint8_t insert() const { return e.file.insert_mode; }
    uint8_t suppressed() const { return e.screen.output_suppressed; }

    // Runs fn at every pause of a playing macro; the pauses are counted from 1.
    void at_pause(std::function<void(int)> fn) {
        platform.on_delay = [fn, n = 0]() mutable { fn(++n); };
    }
};

TEST_F(MacroTest, AMacroThatTypesAndMovesPlaysThreeTimesInOverwriteMode) {
    set_text("|abcdefgh");
    define("X\x04", "3");  // X, then ^D (right)
    EXPECT_EQ(raw(), "XbXdXf|gh");
    EXPECT_FALSE(playing());
    EXPECT_EQ(insert(), 0xFF);  // overwrite while it played, insert mode again after
    EXPECT_EQ(prompt_row().find("Repeat"), std::string::npos);
}

TEST_F(MacroTest, RepeatCountAnswers) {
    struct Case {
        const char* answer;
        std::string typed;  // what the macro "x" leaves in an empty text
    };
    const Case cases[] = {
        {"", ""},           // empty: nothing plays
        {"0", ""},          // zero: nothing plays
        {"2", "xx"},
        {"Q", "x"},         // quiet, once
        {"q5", "xxxxx"},    // quiet, five times
        {"z", "x"},         // no number: once
        {"3 times", "xxx"},  // what follows the number is ignored
        {"999999", "x"},    // six digits are no number: once
        {"254", std::string(254, 'x')},
        {"300\r2", "xx"},   // 255 and over ask again
        {"q255\r1", "x"},   // ... and the quiet setting stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        set_text("|");
        define("x", c.answer);
        EXPECT_EQ(raw(), c.typed + "|");
        EXPECT_FALSE(playing());
        EXPECT_EQ(suppressed(), 0);
        EXPECT_EQ(insert(), 0xFF);
        // Whatever was played or not, the macro stays for Esc-#.
        EXPECT_EQ(macro_buffer(2), "x\xFF");
    }
}

TEST_F(MacroTest, TheMacroPromptTakesControlKeysAndCaretPQuotes) {
    set_text("|ab");
    // ^D right, ^P M a CR; ^U at the repeat count abandons without playing.
    keys(std::string{esc} + "M\x04\x10M\r\x15");
    EXPECT_EQ(macro_buffer(3), "\x04\r\xFF");
    EXPECT_EQ(raw(), "|ab");
    // An empty answer at "Macro: " empties the macro.
    keys(std::string{esc} + "M\r");
    EXPECT_EQ(e.macro.buffer[0], macro_end);
}

// A paste at "Macro: " goes in as the keys that type it, where it may be typed before and
// after other keys; played back it types exactly what was pasted, as typing would.
TEST_F(MacroTest, APasteAtTheMacroPromptPlaysBackAsItsText) {
    set_text("|");
    for (char c : std::string{esc} + "M<") platform.push_code(static_cast<uint8_t>(c));
    platform.paste("paste it (1-2) ~");
    keys(">\r2\r");
    EXPECT_EQ(macro_buffer(19), "<paste it (1-2) ~>\xFF");
    EXPECT_EQ(raw(), "<paste it (1-2) ~><paste it (1-2) ~>|");
    EXPECT_EQ(platform.console_bytes().find('\a'), std::string::npos);
}

// With word wrap on, the pasted macro wraps where typing the same keys does.
TEST_F(MacroTest, APastedMacroWrapsInWModeAsTypedKeysDo) {
    const std::string words = "one two three four five six";
    std::string texts[2];
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted);
        set_text("|");
        e.file.file_mode = 'W';
        e.file.cur_right_margin = 10;
        platform.push_code(esc);
        platform.push_code('M');
        if (pasted)
            platform.paste(words);
        else
            for (char c : words) platform.push_code(static_cast<uint8_t>(c));
        keys("\r1\r");
        texts[pasted] = raw();
    }
    EXPECT_NE(texts[0].find('\r'), std::string::npos);
    EXPECT_EQ(texts[1], texts[0]);
}

// A paste the macro cannot play back as the pasted text is refused whole, with the bell when
// errors ring it: the keys typed around it still count. Before, control characters went in to run as commands, and
// text after a line end, outside ASCII or past the room left went missing unseen.
TEST_F(MacroTest, APasteThatWouldNotPlayBackAsItsTextIsRefusedWithTheBell) {
    struct Case {
        const char* why;
        std::string pasted;
        std::string answer;  // with "x" typed before the paste and "y" after
    };
    const Case cases[] = {
        // The answer holds 65 keys; the "y" typed after a full answer is dropped as ever.
        {"fits the room left exactly", std::string(64, 'p'), "x" + std::string(64, 'p')},
        {"one more than the room left", std::string(65, 'p'), "xy"},
        {"a tab, which would move instead", "a\tb", "xy"},
        {"Esc, which would run commands", "a\x1bKQ", "xy"},
        {"a line end", "line\n", "xy"},
        {"two lines", "one\r\ntwo", "xy"},
        {"outside ASCII", "caf\xC3\xA9", "xy"},
        {"DEL", "a\x7F", "xy"},
    };
    e.block.bell_on_error = logical_true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        set_text("|");
        platform.console_bytes().clear();
        for (char k : std::string{esc} + "Mx") platform.push_code(static_cast<uint8_t>(k));
        platform.paste(c.pasted);
        keys("y\r1\r");
        const bool refused = c.answer == "xy";
        EXPECT_EQ(platform.console_bytes().find('\a') != std::string::npos, refused);
        EXPECT_EQ(macro_buffer(c.answer.size() + 1), c.answer + "\xFF");
        EXPECT_EQ(raw(), c.answer + "|");
        EXPECT_TRUE(e.keys.paste.empty());
    }
}

// ^P quotes one key; a paste is not one, so it is refused (with the bell when errors ring it,
// silently when they do not) and the next key is the one quoted.
TEST_F(MacroTest, APasteAfterCaretPIsRefusedWithTheBell) {
    for (const uint8_t bell : {logical_true, logical_false}) {
        SCOPED_TRACE(int(bell));
        e.block.bell_on_error = bell;
        set_text("|ab");
        platform.console_bytes().clear();
        for (char c : std::string{esc} + "M\x10") platform.push_code(static_cast<uint8_t>(c));
        platform.paste("text");
        keys("M\r0\r");
        EXPECT_EQ(macro_buffer(2), "\r\xFF");
        EXPECT_EQ(platform.console_bytes().find('\a') != std::string::npos, bell == logical_true);
        EXPECT_TRUE(e.keys.paste.empty());
    }
}

TEST_F(MacroTest, AQuietMacroDrawsNothingUntilItEnds) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        set_text("|");
        keys("");  // draw the empty window
        std::vector<std::string> seen;
        at_pause([&](int) { seen.push_back(row(1).substr(0, 4)); });
        define(std::string("ab") + esc + ";", quiet ? "q2" : "2");
        const std::vector<std::string> drawn = {"ab  ", "abab"}, blank = {"    ", "    "};
        EXPECT_EQ(seen, quiet ? blank : drawn);
        EXPECT_EQ(row(1).substr(0, 4), "abab");
        EXPECT_EQ(suppressed(), 0);
    }
}

TEST_F(MacroTest, ThePauseWaitsTwelveTicksOnTheTestClock) {
    EXPECT_EQ(macro_pause_ms(0x48), 787u);  // about 66 ms a tick on a 4.77 MHz PC
    EXPECT_EQ(macro_pause_ms(0x90), 1575u);
    EXPECT_EQ(macro_pause_ms(0), 0u);
    set_text("|");
    keys(std::string{esc} + ";");  // not only inside a macro
    define(std::string{esc} + ";", "2");
    EXPECT_EQ(platform.delayed_ms(), 3u * 787u);
}

TEST_F(MacroTest, StarPlaysUntilEscIsTyped) {
    set_text("|");
    at_pause([&](int n) {
        if (n == 3) platform.push_code(esc);
    });
    define(std::string("x") + esc + ";", "*");
    // The key at the playback position when Esc came still runs.
    EXPECT_EQ(raw(), "xxxx|");
    EXPECT_FALSE(playing());
    EXPECT_EQ(insert(), 0xFF);
}

TEST_F(MacroTest, KeysTypedDuringPlaybackAreLostAndEscEndsIt) {
    set_text("|");
    // Z is thrown away; Esc ends the macro after its next key; q is typed as usual.
    keys(std::string{esc} + "Mab\r3\rZ" + esc + "q");
    EXPECT_EQ(raw(), "abq|");
    EXPECT_FALSE(playing());
}

TEST_F(MacroTest, AnErrorInTheSecondPassEndsPlaybackWithInsertModeLeftOff) {
    set_text("|ab");
    // x; if the cursor stands on the line end (^P M), jump to the missing label 7.
    define(std::string("x") + esc + "=\x10M7", "q5");
    EXPECT_NE(prompt_row().find("[[[ Syntax Error ]]]"), std::string::npos);
    EXPECT_EQ(raw(), "xx|");
    EXPECT_FALSE(playing());
    EXPECT_EQ(suppressed(), 0);
    EXPECT_EQ(insert(), 0);
    keys("");
    EXPECT_EQ(row(1).substr(0, 2), "xx");
}

TEST_F(MacroTest, AMacroEndingInCtrlVLeavesInsertModeAsItWas) {
    for (const uint8_t before : {uint8_t{0}, uint8_t{0xFF}}) {
        SCOPED_TRACE(int{before});
        set_text("|");
        e.file.insert_mode = before;
        define("x\x16", "2");
        EXPECT_EQ(insert(), before);
        EXPECT_EQ(raw(), "xx|");
    }
}

TEST_F(MacroTest, ReplaceInsideAMacroNeverAsks) {
    set_text("|a a a");
    // ^QA, find "a", change to "b", each answer ended by ^P M; then y. The y keeps the replace
    // from being the macro's last key, which runs after playback has ended.
    define("\x11" "Aa\x10Mb\x10My", "1");
    EXPECT_EQ(shown(), "b b by|");
    EXPECT_FALSE(playing());
    EXPECT_EQ(suppressed(), 0);
}

TEST_F(MacroTest, StoreKeyCopiesTheMacroWithItsFlags) {
    set_text("|");
    define("ab", "0");
    keys(std::string{esc} + "#3");
    keys(std::string{esc} + "#n4");
    keys(std::string{esc} + "#Q5");
    EXPECT_EQ(stored(3), "ab");
    EXPECT_EQ(stored(4), "\xE1" "b");
    EXPECT_EQ(stored(5), "\xE1\xE2");
    EXPECT_EQ(get_word(data.block.macro_free), 1012 - 6);
    // A one-byte macro stored with Q can only be no-repeat.
    define("c", "0");
    keys(std::string{esc} + "#Q6");
    EXPECT_EQ(stored(6), "\xE3");
    // Playing a key and storing it again copies it with its flags cleared.
    keys(std::string{esc} + "5");
    EXPECT_EQ(raw(), "ab|");
    keys(std::string{esc} + "#7");
    EXPECT_EQ(stored(7), "ab");
    // Esc, ^U and space leave the keys alone; a key that is no digit is "Error".
    for (const std::string k : {"\x1b", "\x15", " ", "N\x1b"}) {
        keys(std::string{esc} + "#" + k);
        const bool refused = k == "N\x1b";
        EXPECT_EQ(e.error_code, refused ? err_general : err_none) << k;
    }
    EXPECT_EQ(raw(), "ab|");
    EXPECT_EQ(stored(7), "ab");
    // An empty macro empties the key and frees its bytes.
    keys(std::string{esc} + "M\r");
    keys(std::string{esc} + "#3");
    EXPECT_EQ(stored(3), "");
    EXPECT_EQ(get_word(data.block.macro_free), 1012 - 7);
}

TEST_F(MacroTest, StoreKeyFitsOnlyWithAByteToSpare) {
    const std::string ten = "0123456789";
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits);
        for (size_t n = 0; n < 10; ++n) store(KeyArea::macro_keys, n, "", DefinitionFlags::none);
        for (size_t n = 0; n < 7; ++n) store(KeyArea::macro_keys, n, std::string(128, 'a'), DefinitionFlags::none);
        // Key 9's old five bytes make exactly room for ten: 10 < 11 free, or 10 = 10 free.
        store(KeyArea::macro_keys, 8, std::string(fits ? 105 : 106, 'b'), DefinitionFlags::none);
        store(KeyArea::macro_keys, 9, "old..", DefinitionFlags::none);
        set_text("|");
        define(ten, "0");
        keys(std::string{esc} + "#9");
        EXPECT_EQ(stored(9), fits ? ten : "");
        EXPECT_EQ(e.error_code, fits ? err_none : err_out_of_memory);
        EXPECT_EQ(prompt_row().find("Out of Memory") != std::string::npos, !fits);
        EXPECT_EQ(get_word(data.block.macro_free), fits ? 1 : 10);
    }
}

TEST_F(MacroTest, StoredKeysPlayAsTheirFlagsSay) {
    set_text("|");
    store(KeyArea::macro_keys, 1, "ab", DefinitionFlags::none);
    store(KeyArea::macro_keys, 2, "c", DefinitionFlags::no_repeat);
    // The pause must not be the last key, which runs with output back on.
    store(KeyArea::macro_keys, 3, std::string("d") + esc + ";e", DefinitionFlags::quiet);
    platform.then("2\r");
    keys(std::string{esc} + "1");
    ASSERT_EQ(platform.rows_when_waiting.size(), 1u);
    EXPECT_EQ(platform.rows_when_waiting[0].find("Repeat count ([Q],0-254/*): "), 0u);
    EXPECT_EQ(raw(), "abab|");
    bool quiet_at_pause = false;
    at_pause([&](int) { quiet_at_pause = suppressed() != 0; });
    keys(std::string{esc} + "2");
    keys(std::string{esc} + "3");
    EXPECT_EQ(raw(), "ababcde|");
    EXPECT_TRUE(quiet_at_pause);
    EXPECT_EQ(suppressed(), 0);
    keys(std::string{esc} + "4");
    EXPECT_NE(prompt_row().find("[[[ Error ]]]"), std::string::npos);
}

TEST_F(MacroTest, FunctionKeysPlayTheirOwnDefinitions) {
    struct Case {
        uint8_t code;
        size_t index;
    };
    const Case cases[] = {{0xBB, 0}, {0xC4, 9}, {0xD6, 12}, {0xDE, 20}, {0xE7, 29}, {0xE8, 30}, {0xF1, 39}};
    for (const Case& c : cases) {
        const std::string def = "F" + std::to_string(c.index);
        store(KeyArea::function_keys, c.index, def, DefinitionFlags::quiet);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.code});
        set_text("|");
        keys(std::string(1, static_cast<char>(c.code)));
        EXPECT_EQ(raw(), "F" + std::to_string(c.index) + "|");
        EXPECT_EQ(suppressed(), 0);
    }
    // An empty function key is "Error".
    set_text("|");
    keys("\xBC");
    EXPECT_NE(prompt_row().find("[[[ Error ]]]"), std::string::npos);
}

TEST_F(MacroTest, ALabelLoopRunsUntilEscIsTyped) {
    set_text("|");
    at_pause([&](int n) {
        if (n == 3) platform.push_code(esc);
    });
    // Esc 1 x Esc ! 1 would type x forever; the pause lets the test type Esc.
    define(std::string{esc} + "1" + esc + ";x" + esc + "!1", "1");
    EXPECT_EQ(raw(), "xxx|");
    EXPECT_FALSE(playing());
}

TEST_F(MacroTest, ATestLoopWalksToACommaOrFailsAtTheEnd) {
    const std::string to_comma = std::string{esc} + "~,>";
    set_text("|ab,c");
    define(to_comma, "1");
    EXPECT_EQ(raw(), "ab|,c");
    EXPECT_EQ(e.error_code, err_none);
    set_text("|abc");
    define(to_comma, "1");
    EXPECT_EQ(raw(), "abc|");
    EXPECT_NE(prompt_row().find("[[[ Error ]]]"), std::string::npos);
    // Backward: Esc = space < steps left while the cursor stands on a space, and fails at the
    // start of the text.
    const std::string back_over_spaces = std::string{esc} + "= <";
    set_text("ab  | c");
    define(back_over_spaces, "1");
    EXPECT_EQ(raw(), "a|b   c");
    EXPECT_EQ(e.error_code, err_none);
    set_text(" | x");
    define(back_over_spaces, "1");
    EXPECT_EQ(raw(), "|  x");
    EXPECT_EQ(e.error_code, err_general);
}

TEST_F(MacroTest, RestartAndLeaveJumps) {
    // If the cursor is on b, leave; else step right and restart: the restart uses no pass.
    set_text("|aab");
    define(std::string{esc} + "=b]\x04" + esc + "![", "1");
    EXPECT_EQ(raw(), "aa|b");
    EXPECT_FALSE(playing());
    EXPECT_EQ(insert(), 0xFF);  // given back by the leave
    // Nothing after the leave runs.
    set_text("|");
    define(std::string{esc} + "!]x", "3");
    EXPECT_EQ(raw(), "|");
    EXPECT_EQ(insert(), 0xFF);
}

TEST_F(MacroTest, AJumpToALabelThatEndsTheMacroEndsThePass) {
    set_text("|");
    define(std::string("x") + esc + "!9y" + esc + "9", "2");
    EXPECT_EQ(raw(), "xx|");
    EXPECT_FALSE(playing());
}

TEST_F(MacroTest, ProgramErrors) {
    struct Case {
        std::string macro;
        uint8_t error;
    };
    const Case cases[] = {
        {std::string{esc} + "!7x", err_syntax},           // no label 7
        {std::string{esc} + "!>", err_syntax},            // would step back before the start
        {std::string{esc} + "!<", err_syntax},
        {std::string("x") + esc + "+x", err_syntax},      // chain to no digit
        {std::string("x") + esc + "+4", err_general},     // chain to an empty key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro);
        set_text("a|b");
        define(c.macro, "q3");
        EXPECT_EQ(e.error_code, c.error);
        EXPECT_FALSE(playing());
        EXPECT_EQ(suppressed(), 0);
    }
    // Typed outside a macro, the jump and the tests are "Syntax Error"; the chain does nothing.
    for (const char* k : {"!", "=", "~", "+"}) {
        set_text("|");
        keys(std::string{esc} + k);
        EXPECT_EQ(e.error_code, std::string(k) == "+" ? err_none : err_syntax) << k;
    }
}

TEST_F(MacroTest, ChainingPlaysTheStoredKeyWithItsOwnFlags) {
    set_text("|");
    store(KeyArea::macro_keys, 2, std::string("y") + esc + ";z", DefinitionFlags::quiet);
    bool quiet_at_pause = false;
    at_pause([&](int) { quiet_at_pause = suppressed() != 0; });
    define(std::string("x") + esc + "+2w", "1");
    EXPECT_EQ(raw(), "xyz|");
    EXPECT_TRUE(quiet_at_pause);
    EXPECT_EQ(suppressed(), 0);
    EXPECT_FALSE(playing());
    // The first macro's count is not carried over; the chained key's own prompt asks.
    store(KeyArea::macro_keys, 3, "k", DefinitionFlags::none);
    platform.then("2\r");
    define(std::string{esc} + "+3", "5");
    EXPECT_EQ(raw(), "xyzkk|");
}

TEST_F(MacroTest, AMacroDefinedInsideAMacroReplacesIt) {
    set_text("|");
    // The inner Esc-M takes its macro from the outer one, which ends there; the repeat count
    // comes from the keyboard.
    platform.then("2\r");
    define(std::string("a") + esc + "Mbc\x10Mzz", "1");
    EXPECT_EQ(platform.rows_when_waiting.back().find("Repeat count"), 0u);
    EXPECT_EQ(macro_buffer(3), "bc\xFF");
    EXPECT_EQ(raw(), "abcbc|");
    EXPECT_FALSE(playing());
}

}  // namespace
}  // namespace koz
