/*
 * Checks the conversion of readable text into the screen's markup bytes, at run time through
 * markup_from_text and at compile time through markup_text, and that both give the same bytes.
 */
#include "screen/markup_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koz {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> v;
    for (int x : b) v.push_back(static_cast<uint8_t>(x));
    return v;
}

TEST(MarkupText, ReadableTextBecomesMarkup) {
    struct Case {
        std::string text;
        std::vector<uint8_t> markup;
    };
    // One or two spaces stay as spaces and longer runs become 0x80 and a count, at most 255 per
    // pair, so 300 spaces are 255 then 45; braces become 0xFF 1 and 0xFF 2, a newline becomes
    // 0x0D, and a zero ends every result.
    const std::vector<Case> cases = {
        {"", bytes({0})},
        {"a b  c   d", bytes({'a', ' ', 'b', ' ', ' ', 'c', 0x80, 3, 'd', 0})},
        {"{^K}x\n", bytes({0xFF, 1, '^', 'K', 0xFF, 2, 'x', 0x0D, 0})},
        {"[▲►▼◄]", bytes({'[', 0x1E, 0x10, 0x1F, 0x11, ']', 0})},
        {"é\xFF", bytes({'?', '?', 0})},  // nothing outside the control glyphs, never a markup byte
        {std::string(300, ' '), bytes({0x80, 255, 0x80, 45, 0})},
    };
    for (const Case& c : cases) EXPECT_EQ(markup_from_text(c.text), c.markup) << c.text;
}

TEST(MarkupText, CompileTimeAndRunTimeAgree) {
    constexpr auto header = markup_text<"*                             Ln      Cl  \n">();
    const std::vector<uint8_t> want = bytes({'*', 0x80, 29, 'L', 'n', 0x80, 6, 'C', 'l', ' ', ' ', 0x0D, 0});
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), want);
    EXPECT_EQ(markup_from_text("*                             Ln      Cl  \n"), want);
}

}  // namespace
}  // namespace koz
