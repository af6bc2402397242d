/*
 * read_line collects an answer into e.input_line and keeps at most one character fewer than the
 * limit. It handles the editing keys, takes the key after ^P as a literal code, and throws
 * MainLoopReenter on ^U. show_text_prompt draws a prompt whose braced parts are marked.
 * parse_number, format_number and read_number handle 16-bit numbers of up to five digits, and
 * read_number falls back to a given default on an empty answer.
 */
#include "core/prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/key_input.h"
#include "screen/number_text.h"
#include "support/editor_harness.h"

namespace koz {
namespace {

constexpr int prompt_row = 1;
// The extended key codes for Up and Del.
constexpr uint8_t up_key = 0xC8, del_key = 0xD3;

struct Prompts : ::testing::Test {
    test::EditorHarness h;
    void SetUp() override { ASSERT_TRUE(h.start()); }

    void keys(const std::vector<uint8_t>& codes) {
        for (uint8_t c : codes) h.press(c);
    }
    // input_line is read as a C string, so the answer ends at its first zero byte.
    std::string answer() const { return h.e.input_line.data(); }
};

TEST_F(Prompts, AnswerKeepsOneLessThanTheLimit) {
    const std::string typed(66, 'f');
    h.type(typed + "\r");
    // Characters past the limit are dropped, and Enter still ends the line; the return value is
    // the kept length.
    EXPECT_EQ(read_line(h.e, text_line_limit), 65);
    EXPECT_EQ(answer(), typed.substr(0, 65));

    h.type("123456\r");
    EXPECT_EQ(read_line(h.e, number_line_limit), 5);
    EXPECT_EQ(answer(), "12345");
}

TEST_F(Prompts, EditingKeys) {
    struct Case {
        std::vector<uint8_t> keys;
        std::string answer;
    };
    // BS, ^S, DEL and the Del key each remove the last character, and ^X clears the line. After
    // ^P, M, m and [ become CR and Esc, extended keys are skipped except Del (0x7F), other keys
    // are taken as they are, and a space cancels the ^P.
    const Case cases[] = {
        {{'a', 'b', 'c', 0x08}, "ab"},
        {{'a', 'b', 'c', 0x13}, "ab"},
        {{'a', 'b', 'c', 0x7F}, "ab"},
        {{'a', 'b', 'c', del_key}, "ab"},
        {{0x08, 'a'}, "a"},
        {{'a', 'b', 0x18, 'c'}, "c"},
        {{'a', up_key, 0xBB, 'b'}, "ab"},  // other extended keys do nothing
        {{0x1B, 0x01}, "\x1b\x01"},        // control keys are part of the answer
        {{0x10, 'M'}, "\r"},
        {{0x10, 'm'}, "\r"},
        {{0x10, '['}, "\x1b"},
        {{0x10, up_key, 'a'}, "\x01"},     // ^P waits past extended keys
        {{0x10, del_key}, "\x7f"},
        {{0x10, 0x15}, "\x15"},            // even ^U is taken literally
        {{0x10, '1'}, "1"},
        {{'x', 0x10, ' ', 'y'}, "xy"},     // a space cancels the ^P
    };
    for (const Case& c : cases) {
        keys(c.keys);
        h.type("\r");
        EXPECT_EQ(read_line(h.e, text_line_limit), c.answer.size());
        EXPECT_EQ(answer(), c.answer) << c.answer;
    }
}

TEST_F(Prompts, EchoHighlightsControlCodesAndErasesRemovedCharacters) {
    show_text_prompt(h.e, "Find string: ");
    keys({'a', 0x10, 'M', 'b', 'c', 0x08, '\r'});
    read_line(h.e, text_line_limit);
    // The 13-character prompt is followed by a, by M for the literal CR, and by b; the space at
    // column 16 is where the erased c was wiped.
    EXPECT_EQ(h.platform.row_text(prompt_row).substr(0, 17), "Find string: aMb ");
    const auto attrs = h.platform.row_attrs(prompt_row);
    EXPECT_EQ(attrs[13], h.data.block.normal_color);
    EXPECT_EQ(attrs[14], h.data.block.highlight_color);
    EXPECT_EQ(attrs[15], h.data.block.normal_color);
}

TEST_F(Prompts, CtrlUAbandonsTheCommand) {
    h.type("abc\x15" "def\r");
    // ^U throws as soon as it is read, so the keys after it stay queued.
    EXPECT_THROW(read_line(h.e, text_line_limit), MainLoopReenter);
    EXPECT_EQ(get_key_nowait(h.e), 'd');  // nothing after ^U was read
}

TEST_F(Prompts, PromptMarksTheBracedParts) {
    show_text_prompt(h.e, "Key number {([N/Q],0-9)}: ");
    // The braces are not drawn: their contents shift into their place and take the header colour,
    // and the rest of the row to column 79 stays highlighted.
    EXPECT_EQ(h.platform.row_text(prompt_row).substr(0, 22), "Key number ([N/Q],0-9)");
    const auto attrs = h.platform.row_attrs(prompt_row);
    EXPECT_EQ(attrs[0], h.data.block.highlight_color);
    EXPECT_EQ(attrs[11], h.data.block.header_color);
    EXPECT_EQ(attrs[22], h.data.block.highlight_color);
    EXPECT_EQ(attrs[79], h.data.block.highlight_color);
}

TEST(Numbers, Parse) {
    struct Case {
        const char* text;
        std::optional<uint16_t> value;
        size_t digits;
    };
    // Up to five digits with a value of at most 65535 are read; a sixth digit fails even after
    // leading zeros. Parsing stops at the first non-digit, and next points just past the digits.
    // Empty text or a leading non-digit, space included, gives nothing.
    const Case cases[] = {
        {"0", 0, 1},          {"65535", 65535, 5}, {"00042", 42, 5}, {"12ab", 12, 2},
        {"65536", {}, 0},     {"99999", {}, 0},    {"123456", {}, 0}, {"000001", {}, 0},
        {"", {}, 0},          {"x1", {}, 0},       {" 1", {}, 0},
    };
    for (const Case& c : cases) {
        auto n = parse_number(c.text);
        ASSERT_EQ(n.has_value(), c.value.has_value()) << c.text;
        if (!n) continue;
        EXPECT_EQ(n->value, *c.value) << c.text;
        EXPECT_EQ(n->next, c.text + c.digits) << c.text;
    }
}

TEST(Numbers, Format) {
    struct Case {
        uint16_t value;
        size_t width;
        const char* text;
    };
    // Numbers are left-aligned and padded with spaces to width, never cut, so 40000 with width 2
    // still prints five digits.
    const Case cases[] = {
        {0, 5, "0    "}, {1005, 5, "1005 "}, {65535, 5, "65535"}, {100, 5, "100  "},
        {10, 1, "10"},   {7, 0, "7"},         {40000, 2, "40000"},
    };
    for (const Case& c : cases) {
        char buf[8] = {};
        size_t n = format_number(c.value, c.width, buf);
        EXPECT_EQ(std::string(buf, n), c.text) << c.value;
    }
}

TEST_F(Prompts, ReadNumber) {
    // An empty answer gives the default 56, and trailing non-digits are ignored. A value out of
    // range or no digits gives nothing. Six typed digits are cut to five by the line limit, giving
    // 12345.
    const std::pair<const char*, std::optional<uint16_t>> cases[] = {
        {"\r", 56}, {"72\r", 72}, {"12x\r", 12}, {"99999\r", {}}, {"x\r", {}}, {"123456\r", 12345},
    };
    for (auto [typed, value] : cases) {
        h.type(typed);
        EXPECT_EQ(read_number(h.e, 56), value) << typed;
    }
}

}  // namespace
}  // namespace koz
