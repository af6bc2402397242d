/*
 * show_error puts the text for e.error_code on the prompt row, blinking in the highlight colour.
 * It may ring the bell, stops a playing macro, and waits for Esc or space. Whether the prompt row
 * is restored at once or the whole window is marked for redraw depends on the code. ask_question
 * shows a question with "(Y/N): " added and reads the answer. The ScriptIdle thrown when a wait
 * finds no scripted key lets these tests look at the screen in mid-wait.
 */
#include "core/messages.h"

#include <gtest/gtest.h>

#include "core/key_input.h"
#include "platform/scripted_platform.h"
#include "support/editor_harness.h"

namespace koz {
namespace {

constexpr int prompt_row = 1;  // below the header; the ruler is off by default

struct Messages : ::testing::Test {
    test::EditorHarness h;
    void SetUp() override { ASSERT_TRUE(h.start()); }

    // Shows the error and stops while it waits for Esc or space, message still on screen.
    void show_until_waiting(uint8_t code) {
        // No key is scripted, so the wait throws ScriptIdle with the message still drawn.
        h.e.error_code = code;
        EXPECT_THROW(show_error(h.e), platform::ScriptIdle);
    }
};

TEST_F(Messages, EveryCodeHasItsText) {
    const std::pair<uint8_t, const char*> cases[] = {
        {1, "Out of Memory"}, {2, "Invalid Key"}, {3, "I/O Error"}, {4, "Not Found"}, {5, "Error"},
        {6, "Error"},         {7, "Error"},       {8, "Syntax Error"}, {9, "Cannot Reformat"},
    };
    for (auto [code, text] : cases) {
        show_until_waiting(code);
        // The text starts at column 29 inside "[[[ " and " ]]]", which add 8 characters; spaces
        // fill the rest. "Not Found" gives 29 + 8 + 9 = 46, leaving 34 trailing spaces.
        EXPECT_EQ(h.platform.row_text(prompt_row),
                  std::string(29, ' ') + "[[[ " + text + " ]]]" +
                      std::string(80 - 29 - 8 - std::string(text).size(), ' '))
            << int{code};
    }
}

TEST_F(Messages, MessageBlinksRingsTheBellAndEndsTheMacro) {
    h.data.block.bell_on_error = 0xFF;
    h.e.keys.macro_playing = true;
    show_until_waiting(err_io);
    EXPECT_FALSE(h.e.keys.macro_playing);
    EXPECT_NE(h.platform.console_bytes().find('\x07'), std::string::npos);
    const auto attrs = h.platform.row_attrs(prompt_row);
    // Bit 0x80 adds blinking to the highlight colour; columns 0 and 35 show that it covers the
    // whole row.
    EXPECT_EQ(attrs[0], h.data.block.highlight_color | 0x80);
    EXPECT_EQ(attrs[35], h.data.block.highlight_color | 0x80);
}

TEST_F(Messages, OnlyEscOrSpaceEndsTheWaitAndTheRedrawFitsTheCode) {
    for (uint8_t code : {err_out_of_memory, err_cannot_reformat, err_not_found, err_general}) {
        h.e.display.redraw_level = 0;
        // x and q are dropped, Esc ends the wait, and y is left for the next read.
        h.type("xq\x1by");
        h.e.error_code = code;
        show_error(h.e);
        EXPECT_EQ(get_key_nowait(h.e), 'y') << int{code};
        // Out of memory and cannot reformat mark the whole window for redraw and leave the message
        // up until then.
        const bool whole_window = code == err_out_of_memory || code == err_cannot_reformat;
        EXPECT_EQ(h.e.display.redraw_level == 0xFF, whole_window) << int{code};
        // Otherwise the prompt row is given back to the text at once.
        EXPECT_EQ(h.platform.row_text(prompt_row).find("[[[") != std::string::npos, whole_window)
            << int{code};
        EXPECT_EQ(h.e.screen.current_attribute, h.data.block.normal_color);
    }
}

TEST_F(Messages, SilentAbandonShowsNothingAndRedrawsTheWindow) {
    h.data.block.bell_on_error = 0xFF;
    h.e.keys.macro_playing = true;
    h.e.screen.output_suppressed = 0xFF;
    const std::string before = h.platform.row_text(prompt_row);
    h.e.error_code = err_silent;
    // err_silent shows no text and rings no bell, but it still stops the macro, clears suppression
    // and marks the whole window for redraw.
    show_error(h.e);  // waits for nothing: no key is in the script
    EXPECT_EQ(h.platform.row_text(prompt_row), before);
    EXPECT_EQ(h.platform.console_bytes().find('\x07'), std::string::npos);
    EXPECT_FALSE(h.e.keys.macro_playing);
    EXPECT_EQ(h.e.screen.output_suppressed, 0);
    EXPECT_EQ(h.e.display.redraw_level, 0xFF);
}

TEST_F(Messages, QuestionMarksItsYesNoAndReadsTheAnswer) {
    const std::pair<const char*, bool> cases[] = {{"qy", true}, {"n", false}, {"\x1b", false}, {" ", false}};
    for (auto [keys, yes] : cases) {
        h.type(keys);
        // q is skipped, y or n answers, and Esc or space means no; no scripted key is left over
        // after any answer.
        EXPECT_EQ(ask_question(h.e, "Abandon changes? "), yes) << keys;
        EXPECT_EQ(h.platform.keys_left(), 0u);
    }
    const std::string row = h.platform.row_text(prompt_row);
    EXPECT_EQ(row.substr(0, 24), "Abandon changes? (Y/N): ");
    const auto attrs = h.platform.row_attrs(prompt_row);
    EXPECT_EQ(attrs[0], h.data.block.highlight_color);
    // "(Y/N)" starts at column 17 after the 17-character question, and the colon at column 22
    // returns to the highlight colour.
    EXPECT_NE(attrs[17], attrs[0]);  // "(Y/N)" stands out
    EXPECT_EQ(attrs[22], attrs[0]);
}

}  // namespace
}  // namespace koz
