/*
 * Tests the keyboard layer. poll_keyboard moves platform keys into a bounded queue that
 * get_key_nowait and get_key read from, and the BIOS pair of character and scan code becomes one
 * key code. Other tests cover the yes/no and Esc-or-space waits, the saving and restoring of
 * output suppression, and the one idle redraw done only in the main loop's wait.
 */
#include "core/key_input.h"

#include <gtest/gtest.h>

#include "support/editor_harness.h"

namespace koz {
namespace {

TEST(KeyInput, QueueTakesThirtyKeysAndReadsNoMoreUntilItIsEmpty) {
    test::EditorHarness h;
    for (int i = 0; i < 31; ++i) h.press(static_cast<uint8_t>('A' + i % 26));
    // A long redraw polls many times: only 30 keys enter the queue.
    for (int i = 0; i < 40; ++i) poll_keyboard(h.e);
    EXPECT_EQ(h.e.keys.count, 30);
    EXPECT_TRUE(h.e.keys.queue_full);
    EXPECT_EQ(h.platform.keys_left(), 1u);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(get_key_nowait(h.e), 'A' + i % 26);
    // Still full until the last queued key is gone: the 31st waits in the keyboard.
    EXPECT_EQ(h.platform.keys_left(), 1u);
    EXPECT_EQ(get_key_nowait(h.e), 'A' + 29 % 26);
    EXPECT_EQ(get_key(h.e), 'A' + 30 % 26);
    EXPECT_EQ(get_key_nowait(h.e), 0);
}

TEST(KeyInput, BiosKeysBecomeKeyCodes) {
    struct Case {
        platform::BiosKey bios;
        uint8_t shift_state;
        uint8_t code;
    };
    test::EditorHarness h;
    // A key with character 0 becomes its scan code with bit 0x80 set, so Up (0x48) gives 0xC8.
    // Grey + and - map through their scan codes even though they carry a character. A character
    // with scan code 0 is kept as it is.
    const Case cases[] = {
        {{'a', 0x1E}, 0, 'a'},
        {{0, 0x48}, 0, 0xC8},     // Up
        {{0, 0x03}, 0, 0x83},     // Ctrl-2
        {{'+', 0x4E}, 0, 0xCE},   // grey + with Num Lock off scrolls
        {{'-', 0x4A}, 0, 0xCA},
        {{0x82, 0}, 0, 0x82},     // a code page character typed as text
    };
    for (const Case& c : cases) {
        h.platform.push_key(c.bios);
        auto k = read_keyboard_nowait(h.e);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(*k, c.code) << std::hex << int{c.bios.ch} << "/" << int{c.bios.scan};
    }
    EXPECT_FALSE(read_keyboard_nowait(h.e).has_value());
}

TEST(KeyInput, TerminalModeReadsExtendedKeysAsZeroThenScanCode) {
    test::EditorHarness h;
    // With the terminal, the extended key still arrives as 0xC8, and an ordinary key as its
    // character.
    h.data.block.ibm_compatible = 0;
    h.platform.push_key({0, 0x48});
    h.platform.push_key({'x', 0x2D});
    EXPECT_EQ(read_keyboard_nowait(h.e), std::optional<uint8_t>(0xC8));
    EXPECT_EQ(read_keyboard_nowait(h.e), std::optional<uint8_t>('x'));
}

TEST(KeyInput, YesNoAnswers) {
    struct Case {
        const char* keys;
        bool yes;
        size_t left;
    };
    // ask_yes_no skips every other key until y, n, Esc or space. In "qy!" the q is dropped and the
    // ! stays unread, counted here in the platform or the queue.
    const Case cases[] = {
        {"qy!", true, 1}, {"Y", true, 0}, {"n", false, 0}, {"Q\x1b", false, 0}, {"x ", false, 0},
    };
    for (const Case& c : cases) {
        test::EditorHarness h;
        h.type(c.keys);
        EXPECT_EQ(ask_yes_no(h.e), c.yes) << c.keys;
        EXPECT_EQ(h.platform.keys_left() + h.e.keys.count, c.left) << c.keys;
    }
}

TEST(KeyInput, EscOrSpaceWaitDropsOtherKeys) {
    test::EditorHarness h;
    h.type("ab\x1bz");
    // a and b are dropped, Esc ends the wait and is returned, and z is still waiting.
    EXPECT_EQ(wait_esc_or_space(h.e), 0x1B);
    EXPECT_EQ(get_key(h.e), 'z');
}

TEST(KeyInput, SuppressionSaveAndRestore) {
    test::EditorHarness h;
    ScreenState& s = h.e.screen;
    s.output_suppressed = 0;
    silence_output(h.e);
    EXPECT_EQ(s.output_suppressed, 0xFF);
    restore_output(h.e);
    EXPECT_EQ(s.output_suppressed, 0);
    // Already suppressed (a quiet macro): the long operation leaves it suppressed.
    s.output_suppressed = 0xFF;
    // silence_output saves the previous state, so restore_output returns to it instead of always
    // clearing suppression.
    silence_output(h.e);
    restore_output(h.e);
    EXPECT_EQ(s.output_suppressed, 0xFF);
}

TEST(KeyInput, MainLoopWaitDoesTheIdleRedrawOnceBeforeSleeping) {
    test::EditorHarness h;
    ASSERT_TRUE(h.start());
    h.e.display.idle_done = 0;
    // ScriptIdle is thrown when the script has no key for the wait, after get_main_key has already
    // done its idle redraw.
    EXPECT_THROW(get_main_key(h.e), platform::ScriptIdle);
    EXPECT_EQ(h.e.display.idle_done, 0xFF);
    // Other waits never do it.
    h.e.display.idle_done = 0;
    EXPECT_THROW(get_key(h.e), platform::ScriptIdle);
    EXPECT_EQ(h.e.display.idle_done, 0);
}

}  // namespace
}  // namespace koz
