/*
 * Checks how keys reach their handlers. Each prefix has a translate function that turns the raw
 * key into the code its table is keyed by, and lookup finds that code in the table or falls back
 * to the table's default handler. Other tests cover decoding of function-key and Alt-letter codes,
 * and the Backspace and DEL handlers that start-up picks from the installation block. The harness
 * tests drive prefix errors, cancels and program exit through the real main loop.
 */
#include "core/command_tables.h"

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/key_input.h"
#include "support/editor_harness.h"

namespace koz {
namespace {

// One key path: the raw key goes through translate, and the result is looked up in the table that
// table() returns.
struct Route {
    const char* what;
    const CommandTable& (*table)();
    uint8_t (*translate)(uint8_t);
    uint8_t key;
    Handler expected;
};

// Leaves the key as it is, for a row that must reach main_table without translate_main.
uint8_t same(uint8_t k) { return k; }

TEST(CommandTables, KeysReachTheirEntriesThroughEachPrefixTranslation) {
    // Letter, capital and control forms of a key (s, S, ^S) translate to the same entry. ^Q Left
    // reaches the same handler as ^QS, while ^O s is double spacing, so each prefix has its own
    // mapping.
    const Route routes[] = {
        {"^QS", q_table, translate_after_q, 'S', cmd_line_start},
        {"^Q s", q_table, translate_after_q, 's', cmd_line_start},
        {"^Q ^S", q_table, translate_after_q, 0x13, cmd_line_start},
        {"^QH", q_table, translate_after_q, 'H', cmd_line_start},
        {"^Q Left", q_table, translate_after_q, key::left, cmd_line_start},
        {"^Q DEL", q_table, translate_after_q, 0x7F, cmd_delete_line_start},
        {"^QE", q_table, translate_after_q, 'e', cmd_window_top},
        {"^Q Esc", q_table, translate_after_q, key::esc, cmd_nothing},
        {"^Q space", q_table, translate_after_q, ' ', cmd_nothing},
        {"^QZ", q_table, translate_after_q, 'Z', cmd_invalid_key},
        {"^OE", o_table, translate_after_o, 'E', cmd_cursor_line_to_top},
        {"^OS is double spacing, not Left", o_table, translate_after_o, 's', cmd_toggle_double_spacing},
        {"^OC", o_table, translate_after_o, 'c', cmd_center_or_flush},
        {"^OF", o_table, translate_after_o, 'F', cmd_center_or_flush},
        {"^Kb", k_table, translate_after_k, 'b', cmd_begin_block},
        {"^KB", k_table, translate_after_k, 'B', cmd_begin_block},
        {"^K^B", k_table, translate_after_k, 0x02, cmd_begin_block},
        {"^KH", k_table, translate_after_k, 'H', cmd_help_menus},
        {"^K space", k_table, translate_after_k, ' ', cmd_nothing},
        {"Esc ^S", esc_table, translate_after_esc, 0x13, cmd_shift_view_left},
        {"Esc ^H", esc_table, translate_after_esc, 0x08, cmd_shift_view_left},
        {"Esc ^E", esc_table, translate_after_esc, 0x05, cmd_quarter_up},
        {"Esc m", esc_table, translate_after_esc, 'm', cmd_macro_definition},
        {"Esc #", esc_table, translate_after_esc, '#', cmd_store_key},
        {"Alt f", alt_table, translate_after_alt, 'f', cmd_second_file},
        {"Alt ^F", alt_table, translate_after_alt, 0x06, cmd_second_file},
        {"Alt Esc", alt_table, translate_after_alt, key::esc, cmd_nothing},
        {"Alt Z", alt_table, translate_after_alt, 'Z', cmd_invalid_key},
        {"main ^S", main_table, translate_main, 0x13, cmd_cursor_left},
        {"main ^E", main_table, translate_main, 0x05, cmd_cursor_up},
        {"main DEL", main_table, translate_main, 0x7F, cmd_del_key},
        {"main ^C", main_table, same, 0x03, cmd_page_forward},
    };
    // The route's name goes into the failure message so a failing row can be identified.
    for (const Route& r : routes)
        EXPECT_EQ(lookup(r.table(), r.translate(r.key)), r.expected) << r.what;
}

TEST(CommandTables, EscFollowedByAKeyOutsideItsTableActsAsCtrlK) {
    // Esc S saves (the ^K table) while Esc ^S shifts the view.
    uint8_t s = translate_after_esc('s');
    // The code that 's' becomes after Esc does not select the view shift. Passed through the ^K
    // translation, the same key reaches save, while ^S after Esc still shifts the view.
    EXPECT_NE(lookup(esc_table(), s), cmd_shift_view_left);
    EXPECT_EQ(lookup(k_table(), translate_after_k(s)), cmd_save_file);
    EXPECT_EQ(lookup(esc_table(), translate_after_esc(0x13)), cmd_shift_view_left);
}

// lookup keeps the last row whose key matches, so a later row overrides an earlier one. With no
// match it returns the handler given first in CommandTable, here cmd_invalid_key.
TEST(CommandTables, LastMatchingEntryWins) {
    static void (*const first)(Editor&, uint8_t) = cmd_find;
    static void (*const second)(Editor&, uint8_t) = cmd_print;
    const CommandEntry rows[] = {{'X', first}, {'Y', cmd_find}, {'X', second}};
    CommandTable t{cmd_invalid_key, rows};
    EXPECT_EQ(lookup(t, 'X'), second);
    EXPECT_EQ(lookup(t, 'Y'), cmd_find);
    EXPECT_EQ(lookup(t, 'Q'), cmd_invalid_key);
}

// Function keys decode to a zero-based index: F1 (0xBB) gives 0 and F10 (0xC4) gives 9. The Shift,
// Ctrl and Alt groups continue at 10, 20 and 30, so Shift-F3 is 12 and Alt-F10 is 39. Alt letters
// do not follow the letters in order (0x9E is A, 0xA1 is F, 0x90 is Q), and codes that are neither
// decode to nothing, shown here as -1 or 0.
TEST(CommandTables, FunctionAndAltLetterDecoding) {
    struct Case {
        uint8_t key;
        int fkey;
        char letter;
    };
    const Case cases[] = {
        {0xBB, 0, 0},    // F1
        {0xC4, 9, 0},    // F10
        {0xD6, 12, 0},   // Shift-F3
        {0xDE, 20, 0},   // Ctrl-F1
        {0xF1, 39, 0},   // Alt-F10
        {0x9E, -1, 'A'}, {0xA1, -1, 'F'}, {0xAC, -1, 'Z'}, {0x90, -1, 'Q'},
        {0xF8, -1, 0},   // Alt-1: no letter
        {0xC8, -1, 0},   // Up
    };
    for (const Case& c : cases) {
        auto f = decode_function_key(c.key);
        EXPECT_EQ(f ? int{*f} : -1, c.fkey) << std::hex << int{c.key};
        auto l = decode_alt_letter(c.key);
        EXPECT_EQ(l ? *l : 0, c.letter) << std::hex << int{c.key};
    }
}

TEST(CommandTables, StartUpChoosesTheBackspaceAndDelBindings) {
    // Tries all four settings. A flag of 0xFF makes Backspace delete left and DEL delete at the
    // cursor; with 0x00, Backspace moves left and DEL deletes left.
    for (bool bs : {false, true}) {
        for (bool del : {false, true}) {
            test::EditorHarness h;
            h.data.block.bs_deletes_left = bs ? 0xFF : 0x00;
            h.data.block.del_deletes_right = del ? 0xFF : 0x00;
            ASSERT_TRUE(h.start());
            EXPECT_EQ(h.e.bs_handler, bs ? cmd_delete_left : cmd_cursor_left);
            EXPECT_EQ(h.e.del_handler, del ? cmd_delete_at_cursor : cmd_delete_left);
            // ^KH and ^QH keep their meanings whatever Backspace does.
            EXPECT_EQ(lookup(k_table(), translate_after_k('H')), cmd_help_menus);
            EXPECT_EQ(lookup(q_table(), translate_after_q('H')), cmd_line_start);
        }
    }
}

// Traced: ^Q Z shows Invalid Key, whose wait throws away the x and ends at the space. ^Q Esc and
// ^K space do nothing, and only "ab" reaches the text. No keys left shows that every scripted key
// was read.
TEST(CommandTables, PrefixErrorsAndCancelsThroughTheMainLoop) {
    test::EditorHarness h;
    ASSERT_TRUE(h.start());
    // ^Q Z is an invalid key: the message waits for space; ^Q Esc and ^K space say nothing.
    h.press(0x11);
    h.type("Z");
    h.type("x ");  // the x is thrown away by the message's wait
    h.press(0x11);
    h.press(key::esc);
    h.press(0x0B);
    // The leading space completes the ^K prefix as a no-op, so only "ab" is typed into the text.
    h.type(" ab");
    EXPECT_TRUE(h.run());
    EXPECT_EQ(h.text(), "ab");
    EXPECT_EQ(h.platform.keys_left(), 0u);
}

TEST(CommandTables, AltThroughEscEscAndAltKeysEndTheProgram) {
    for (bool esc_esc : {false, true}) {
        test::EditorHarness h;
        ASSERT_TRUE(h.start());
        if (esc_esc) {
            h.press(key::esc);
            h.press(key::esc);
            h.type("q");
        } else {
            h.press(0x90);  // Alt-Q
        }
        // Both Esc Esc q and Alt-Q end the program, which run() reports by returning false.
        EXPECT_FALSE(h.run()) << "esc_esc=" << esc_esc;
    }
}

}  // namespace
}  // namespace koz
