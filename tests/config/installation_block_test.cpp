/*
 * Checks that the default installation block, terminal table and thin font built in code reproduce
 * the distributed bytes exactly, and that the helpers over them behave. The expected block starts
 * as a zero-filled buffer, and each DefaultBytes run is copied in at its offset, so any byte that
 * no run covers must be zero. The KozData test relies on the block, the terminal table and the
 * font sitting one after another in that order. The font tests find each glyph through glyph(),
 * which takes eight bytes per character starting at thin_font_first.
 */
#include "config/installation_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace koz {
namespace {

// One run of expected bytes, placed at offset within the block.
struct DefaultBytes {
    size_t offset;
    std::vector<uint8_t> bytes;
};

// Copies the characters without a terminating zero, so "KINST" gives exactly five bytes.
std::vector<uint8_t> ascii(const std::string& s) { return {s.begin(), s.end()}; }

// Every non-zero distribution value at its documented offset; all else is zero.
const std::vector<DefaultBytes> distribution_values = {
    {0x00, ascii("KINST")},
    {0x05, {0x01, 0x22}},
    {0x07, {0xFF}},
    {0x08, {0x48, 0xFF, 80, 25, 0x00, 0x40, 0x07, 0x7F, 0x70, 0xFF, 0x00}},
    {0x18, {0xFF, 0x00}},
    {0x1A, ascii("AASMN....@")},
    {0x26, {0xFF, 0xFF, 0x00, 1, 66, 0x00, 2}},
    {0x30, {7, 6, 15, 35, 55, 0, 0, 0, 0, 0xFF, 0x00}},
    {0x3B, ascii("_")},
    {0x3D, {0x02, 0x04, 0x13, 0x19, 0x14, 0x16, 0x11, 0x17, 0x05, 0x12, 0x01, 0x0E}},
    {0x58, ascii("Teletype        ")},
    {0x69, {0xFF, 56}},
    {0x758, {0xC9, 0xCB, 0xBB, 0xF6, 0xF1, 0xF3, 0xF2, 0x9B, 0xCC, 0xCE, 0xB9,
             0xDB, 0xDF, 0xFE, 0xDC, 0x9C, 0xC8, 0xCA, 0xBC, 0xFF, 0xFF, 0xFF,
             0xFF, 0x9D, 0xCD, 0xBA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1}},
};

TEST(InstallationBlock, DefaultsMatchTheDistributedImageByteForByte) {
    std::vector<uint8_t> expected(installation_block_size, 0);
    for (const auto& value : distribution_values) {
        // Each offset plus its run's length must stay within installation_block_size, because the
        // copy writes into the vector without a bounds check.
        std::copy(value.bytes.begin(), value.bytes.end(), expected.begin() + value.offset);
    }
    const InstallationBlock block = default_installation_block();
    const auto actual = block_bytes(block);
    for (size_t i = 0; i < installation_block_size; ++i) {
        // Comparing one byte at a time makes a failure report the hex offset of every byte that
        // differs, not just that the block differs.
        EXPECT_EQ(actual[i], expected[i]) << "offset 0x" << std::hex << i;
    }
}

TEST(InstallationBlock, KeyIsSignatureAndVersion) {
    const InstallationBlock block = default_installation_block();
    // The key is compared against the start of the block's memory, so the signature and version
    // must be its first block_key.size() bytes.
    EXPECT_EQ(0, std::memcmp(&block, block_key.data(), block_key.size()));
}

TEST(InstallationBlock, WordsAreLowByteFirst) {
    InstallationBlock block = default_installation_block();
    // 0x03F4 written to macro_free, which sits at offset 0x158, is stored low byte first: 0xF4 at
    // 0x158, then 0x03 at 0x159.
    set_word(block.macro_free, 0x03F4);
    EXPECT_EQ(block_bytes(block)[0x158], 0xF4);
    EXPECT_EQ(block_bytes(block)[0x159], 0x03);
    // The value is low + high * 256: 0xD6 + 0x01 * 256 = 214 + 256 = 470.
    EXPECT_EQ(get_word(Word{0xD6, 0x01}), 470);
    EXPECT_EQ(get_word(Word{0xFF, 0xFF}), 0xFFFF);
}

TEST(TerminalTable, ShippedSequences) {
    const TerminalTable table = default_terminal_table();
    const struct {
        const TerminalString& entry;
        std::string expected;
    } cases[] = {
        {table.clear_screen, "\x1B[2J"},   {table.clear_screen_at_exit, "\x1B[2J"},
        {table.erase_to_eol, "\x1B[0K"},   {table.insert_line, "\x1B[1L"},
        {table.delete_line, "\x1B[1M"},    {table.reverse_video, "\x1B[7m"},
        {table.normal_video, "\x1B[0m"},   {table.cursor_position, "\x1B[00;00H"},
    };
    // sequence() yields only the first length bytes of the slot, so each string checks both the
    // stored bytes and the length byte.
    for (const auto& c : cases) {
        const auto seq = c.entry.sequence();
        EXPECT_EQ(std::string(seq.begin(), seq.end()), c.expected);
    }
    EXPECT_EQ(table.terminal_autowrap, 0xFF);
}

TEST(TerminalTable, SequenceNeverReadsPastItsSlot) {
    TerminalString s = default_terminal_table().clear_screen;
    // A length above capacity is clamped to capacity, so a bad length byte cannot make sequence()
    // read into the next entry; a length of zero gives an empty sequence.
    s.length = 0xFF;
    EXPECT_EQ(s.sequence().size(), TerminalString::capacity);
    s.length = 0;
    EXPECT_TRUE(s.sequence().empty());
}

TEST(KozData, TerminalTableAndFontFollowTheBlock) {
    const KozData data = default_koz_data();
    // Reads the whole KozData as raw bytes to check where each part starts, not just what its
    // fields hold.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&data);
    EXPECT_EQ(bytes[installation_block_size], 4);  // clear screen's length byte
    EXPECT_EQ(bytes[installation_block_size + 1], 0x1B);
    // "!" is the second glyph of the font, right after the 129-byte terminal table.
    EXPECT_EQ(bytes[installation_block_size + 129 + 8], 0x10);
}

// The glyph for c starts at (c - thin_font_first) * 8; '!' is the second glyph, so it starts at
// byte 8. c must not be below thin_font_first or past the last glyph.
std::array<uint8_t, 8> glyph(const std::array<uint8_t, thin_font_size>& font, char c) {
    std::array<uint8_t, 8> g{};
    std::copy_n(font.begin() + (c - thin_font_first) * 8, 8, g.begin());
    return g;
}

TEST(ThinFont, ExclamationMarkIsTheDocumentedGlyph) {
    const auto font = default_koz_data().thin_font;
    EXPECT_EQ(glyph(font, '!'),
              (std::array<uint8_t, 8>{0x10, 0x38, 0x38, 0x10, 0x10, 0x00, 0x10, 0x00}));
    // The first glyph, space, is blank.
    EXPECT_EQ(glyph(font, ' '), (std::array<uint8_t, 8>{}));
}

TEST(ThinFont, EveryVisibleGlyphIsDrawnDistinctAndLeavesAGapBetweenCells) {
    const auto font = default_thin_font();
    std::set<std::array<uint8_t, 8>> seen;
    const int end = thin_font_first + static_cast<int>(thin_font_glyphs);
    // The loop starts one past thin_font_first to skip the blank space glyph, which would fail the
    // not-empty check.
    for (int c = thin_font_first + 1; c < end; ++c) {
        const auto g = glyph(font, static_cast<char>(c));
        EXPECT_NE(g, (std::array<uint8_t, 8>{})) << "code " << c;
        // insert returns false for a pattern already in the set, which catches two codes drawn
        // alike.
        EXPECT_TRUE(seen.insert(g).second) << "code " << c << " repeats another glyph";
        for (uint8_t row : g) {
            // Clear outer columns keep neighbouring characters apart.
            EXPECT_EQ(row & 0x81, 0) << "code " << c;
        }
    }
}

}  // namespace
}  // namespace koz
