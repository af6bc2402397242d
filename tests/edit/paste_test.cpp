#include <gtest/gtest.h>

#include <string>

#include "core/commands.h"
#include "core/prompts.h"
#include "edit/edit_fixture.h"

namespace koz {
namespace {

class PasteTest : public test::EditTest {
protected:
    void paste(const std::string& text) {
        h.platform.paste(text);
        ASSERT_TRUE(h.run());
    }
    bool error_shown(const std::string& message) const {
        return h.platform.row_text(1).find(message) != std::string::npos;
    }
};

// Control characters stay characters, CR LF and LF become line ends, tabs stay tabs, and a
// line longer than the margin is not wrapped or indented, whatever the modes say.
TEST_F(PasteTest, GoesInLiterallyAsOneInsertion) {
    set_text("<|>");
    FileState& file = f();
    file.file_mode = 'A';
    file.cur_left_margin = 1;
    file.cur_right_margin = 65;
    file.auto_indent = 0xFF;
    file.insert_mode = 0;  // overwrite mode does not eat the text after the cursor
    const std::string long_line(90, 'w');
    paste("  a\x19" "b\tc\r\nd\x0B" "e\n" + long_line + " end");
    EXPECT_EQ(raw(), "<  a\x19" "b\tc\rd\x0B" "e\r" + long_line + " end|>");
    EXPECT_EQ(file.modified, 0xFF);
    EXPECT_EQ(file.line_number, 3);
    EXPECT_EQ(h.e.error_code, err_none);
    // Drawn once the paste is in: the last line shows, the cursor after it.
    EXPECT_NE(row(file.cursor_row).find(" end"), std::string::npos);
}

TEST_F(PasteTest, PcCharactersTakeGraphicsEntriesLikeAFileRead) {
    set_text("|");
    paste("\xC3\xA9=\xE2\x96\x92\xE2\x82\xAC");  // é, ▒ and a euro sign, which has no PC glyph
    const std::string text = raw();
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[1], '=');
    const auto& table = h.data.block.graphics_table;
    EXPECT_EQ(table[static_cast<uint8_t>(text[0]) - 0x80], 0x82);
    EXPECT_EQ(table[static_cast<uint8_t>(text[2]) - 0x80], 0xB1);
}

// PC character 0xFF (a no-break space) marks a free entry, so no entry can hold it: it is left
// out rather than given a free entry's code, which the next new character would then take too.
TEST_F(PasteTest, ANoBreakSpaceIsLeftOut) {
    set_text("|");
    paste("\xC2\xA0\xC3\xA9");  // no-break space, é
    const std::string text = raw();
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(h.data.block.graphics_table[static_cast<uint8_t>(text[0]) - 0x80], 0x82);
}

TEST_F(PasteTest, APasteThatDoesNotFitPutsNothingIn) {
    set_text("keep|");
    const auto table = h.data.block.graphics_table;
    paste(std::string(70000, 'x') + "\xC3\xA9");
    EXPECT_TRUE(error_shown("Out of Memory"));
    EXPECT_EQ(raw(), "keep|");
    EXPECT_EQ(f().modified, 0);
    EXPECT_EQ(h.data.block.graphics_table, table);
}

// At a prompt a paste fills the answer up to its limit and stops at the first line end; the
// keys after it still count.
TEST_F(PasteTest, AtAPromptFillsTheAnswerToTheFirstLineEnd) {
    h.platform.paste("ab\tc\xC3\xA9" "d\r\nsecond line");
    h.type("!\r");
    EXPECT_EQ(read_line(h.e, text_line_limit), 6);
    EXPECT_EQ(std::string(h.e.input_line.data()), "ab\tcd!");

    h.platform.paste("1234567");
    h.type("\r");
    EXPECT_EQ(read_line(h.e, number_line_limit), 5);
    EXPECT_EQ(std::string(h.e.input_line.data()), "12345");
}

}  // namespace
}  // namespace koz
