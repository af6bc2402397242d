#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace koz::platform {
namespace {

TEST(Cp437, KnownGlyphs) {
    const struct {
        uint8_t code;
        std::string_view utf8;
    } cases[] = {
        {0x00, " "}, {0x01, "☺"}, {0x10, "►"}, {0x1B, "←"}, {0x41, "A"},  {0x7F, "⌂"},
        {0x80, "Ç"}, {0x9E, "₧"}, {0xB1, "▒"}, {0xC9, "╔"}, {0xE1, "ß"},  {0xFF, "\xC2\xA0"},
    };
    for (const auto& c : cases) EXPECT_EQ(cp437_to_utf8(c.code), c.utf8) << int(c.code);
}

// Every glyph is one printable character, so cells never send control bytes, and no
// two codes share a glyph except the space that stands in for NUL.
TEST(Cp437, EveryCodeIsOneVisibleCharacter) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        const std::string_view glyph = cp437_to_utf8(static_cast<uint8_t>(code));
        const Utf8Step step = decode_utf8(glyph);
        ASSERT_EQ(step.status, Utf8Step::Status::ok) << code;
        EXPECT_EQ(step.length, glyph.size()) << code;
        EXPECT_FALSE(step.code_point < 0x20 || (step.code_point >= 0x7F && step.code_point < 0xA0)) << code;
        seen.insert(step.code_point);
    }
    EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, HighGlyphsMapBack) {
    for (int code = 0x80; code < 0x100; ++code) {
        const char32_t cp = decode_utf8(cp437_to_utf8(static_cast<uint8_t>(code))).code_point;
        EXPECT_EQ(utf8_to_cp437_high(cp), code) << code;
    }
    EXPECT_EQ(utf8_to_cp437_high(U'A'), std::nullopt);
    EXPECT_EQ(utf8_to_cp437_high(U'\u263A'), std::nullopt);  // the glyph of 0x01
    EXPECT_EQ(utf8_to_cp437_high(U'\u20AC'), std::nullopt);  // not in the set at all
}

TEST(Cp437, DecodeUtf8) {
    using S = Utf8Step::Status;
    const struct {
        std::string_view bytes;
        S status;
        char32_t cp;
        std::size_t length;
    } cases[] = {
        {"A", S::ok, U'A', 1},
        {"é!", S::ok, U'é', 2},
        {"€", S::ok, U'€', 3},
        {"\xF0\x9F\x98\x80", S::ok, 0x1F600, 4},
        {"\xE2\x82", S::incomplete, 0, 2},
        {"\x80", S::invalid, 0, 1},              // stray continuation
        {"\xC0\xAF", S::invalid, 0, 1},          // lead that is never valid
        {"\xE2(\xA1", S::invalid, 0, 1},         // the breaking byte is not swallowed
        {"\xE0\x80\xAF", S::invalid, 0, 3},      // overlong
        {"\xED\xA0\x80", S::invalid, 0, 3},      // surrogate
        {"\xF4\x90\x80\x80", S::invalid, 0, 4},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        const Utf8Step step = decode_utf8(c.bytes);
        EXPECT_EQ(step.status, c.status) << c.bytes;
        EXPECT_EQ(step.length, c.length) << c.bytes;
        if (c.status == S::ok) {
            EXPECT_EQ(step.code_point, c.cp) << c.bytes;
        }
    }
}

}  // namespace
}  // namespace koz::platform
