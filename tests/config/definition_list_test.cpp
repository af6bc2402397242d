/*
 * Tests for config/definition_list. It keeps key definitions in two areas of an InstallationBlock,
 * as entries made of a length byte followed by that many key bytes, starting at offset 2, with a
 * free-byte word for each area. In a default block both free words read 0. recompute_free walks
 * the list, sets the free word and zeroes everything after the last entry. A list that breaks a
 * per-entry maximum or the area budget is reset to all zeros. replace_definition removes the old
 * entry before checking whether the new keys fit.
 */
#include "config/definition_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace koz {
namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class DefinitionListTest : public ::testing::Test {
protected:
    // Each test gets a fresh default block. The damaged-list test also rebuilds it for each case.
    InstallationBlock block = default_installation_block();

    // The span aliases the block's own bytes, so writing through it changes block.
    std::span<uint8_t> macros() { return area_bytes(block, KeyArea::macro_keys); }
    std::span<uint8_t> fkeys() { return area_bytes(block, KeyArea::function_keys); }

    // Writes definitions of the given lengths straight into the macro list; key bytes
    // are never zero, so wrongful zero-filling shows.
    void write_macro_lengths(const std::vector<size_t>& lengths) {
        auto area = macros();
        // Entries start after the area's first two bytes, which every helper here skips.
        size_t pos = 2;
        for (size_t length : lengths) {
            area[pos++] = static_cast<uint8_t>(length);
            for (size_t k = 0; k < length; ++k) area[pos++] = static_cast<uint8_t>('A' + k % 26);
        }
    }

    bool store(KeyArea which, size_t n, const std::vector<uint8_t>& keys,
               DefinitionFlags flags = DefinitionFlags::none) {
        return replace_definition(block, which, n, keys, flags);
    }

    std::vector<uint8_t> keys_of(KeyArea which, size_t n) const {
        const auto keys = definition_keys(block, which, n);
        return {keys.begin(), keys.end()};
    }

    // Offsets 0 and 1 are skipped, as in write_macro_lengths.
    static bool list_is_all_zero(std::span<const uint8_t> area) {
        return std::all_of(area.begin() + 2, area.end(), [](uint8_t b) { return b == 0; });
    }
};

TEST_F(DefinitionListTest, DistributedAreasRecomputeToTheFullBudgets) {
    ASSERT_EQ(get_word(block.macro_free), 0);
    ASSERT_EQ(get_word(block.fkey_free), 0);
    recompute_free(block, KeyArea::macro_keys);
    recompute_free(block, KeyArea::function_keys);
    // An empty list leaves the whole budget free: 1012 for macros and 470 for function keys.
    EXPECT_EQ(get_word(block.macro_free), 1012);
    EXPECT_EQ(get_word(block.fkey_free), 470);
    EXPECT_TRUE(list_is_all_zero(macros()));
    EXPECT_TRUE(list_is_all_zero(fkeys()));
}

TEST_F(DefinitionListTest, DamagedMacroListsAreResetToEmpty) {
    const std::vector<std::vector<size_t>> damaged = {
        {3, 5, 0x81},                                      // third one over the maximum
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // 1024 over a budget of 1012
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x75},  // 1013: one byte too many
    };
    for (const auto& lengths : damaged) {
        // Rebuilt for each case, so one damaged list cannot affect the next.
        block = default_installation_block();
        write_macro_lengths(lengths);
        recompute_free(block, KeyArea::macro_keys);
        EXPECT_EQ(get_word(block.macro_free), 1012) << lengths.size() << " definitions";
        EXPECT_TRUE(list_is_all_zero(macros()));
    }
}

TEST_F(DefinitionListTest, FunctionKeyOverItsMaximumResetsTheArea) {
    // Entry 0 has length 4, with keys at 3..6. Entry 1's length byte at 7 is 0x21, one over the
    // function-key maximum of 0x20.
    fkeys()[2] = 4;
    fkeys()[2 + 5] = 0x21;
    recompute_free(block, KeyArea::function_keys);
    EXPECT_EQ(get_word(block.fkey_free), 470);
    EXPECT_TRUE(list_is_all_zero(fkeys()));
}

TEST_F(DefinitionListTest, ListUsingTheWholeBudgetIsValidAndNothingIsZeroed) {
    // 7 x 128 + 116 = 1012, then two empty definitions.
    write_macro_lengths({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 116, 0, 0});
    // Copies the list so the test can prove recompute_free left every byte in place.
    const std::vector<uint8_t> before(macros().begin() + 2, macros().end());
    recompute_free(block, KeyArea::macro_keys);
    EXPECT_EQ(get_word(block.macro_free), 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), macros().begin() + 2));
    EXPECT_EQ(keys_of(KeyArea::macro_keys, 7).size(), 116u);
}

TEST_F(DefinitionListTest, RecomputeZeroesEverythingAfterTheLastDefinition) {
    write_macro_lengths({2, 0, 3});
    // The list ends at offset 16, so the 0xEE bytes from 20 onward are junk past it that must be
    // zeroed.
    std::fill(macros().begin() + 20, macros().end(), uint8_t{0xEE});
    recompute_free(block, KeyArea::macro_keys);
    // 1012 - 2 - 0 - 3 = 1007.
    EXPECT_EQ(get_word(block.macro_free), 1007);
    // Offsets: 2 (len 2), 5 (empty), 6 (len 3), then seven empty ones from 10.
    EXPECT_EQ(find_definition(block, KeyArea::macro_keys, 1), 5u);
    EXPECT_EQ(find_definition(block, KeyArea::macro_keys, 2), 6u);
    EXPECT_EQ(find_definition(block, KeyArea::macro_keys, 9), 16u);
    EXPECT_EQ(keys_of(KeyArea::macro_keys, 2), bytes("ABC"));
    EXPECT_TRUE(std::all_of(macros().begin() + 10, macros().end(),
                            [](uint8_t b) { return b == 0; }));
}

TEST_F(DefinitionListTest, ReplacingAMiddleDefinitionKeepsItsNeighbours) {
    recompute_free(block, KeyArea::macro_keys);
    ASSERT_TRUE(store(KeyArea::macro_keys, 0, bytes("first")));
    ASSERT_TRUE(store(KeyArea::macro_keys, 1, bytes("mid")));
    ASSERT_TRUE(store(KeyArea::macro_keys, 9, bytes("last")));

    for (const std::string replacement : {"a much longer middle", "m", ""}) {
        // A longer, a shorter and an empty replacement each leave entries 0 and 9 intact.
        ASSERT_TRUE(store(KeyArea::macro_keys, 1, bytes(replacement)));
        EXPECT_EQ(keys_of(KeyArea::macro_keys, 0), bytes("first"));
        EXPECT_EQ(keys_of(KeyArea::macro_keys, 1), bytes(replacement));
        EXPECT_EQ(keys_of(KeyArea::macro_keys, 9), bytes("last"));
        EXPECT_EQ(get_word(block.macro_free), 1012 - 9 - replacement.size());
        // The free tail stays exactly as many zeros as the free word says.
        const size_t end_of_list = find_definition(block, KeyArea::macro_keys, 9) + 1 + 4;
        EXPECT_EQ(macros().size() - end_of_list, get_word(block.macro_free));
        EXPECT_TRUE(std::all_of(macros().begin() + static_cast<std::ptrdiff_t>(end_of_list),
                                macros().end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(DefinitionListTest, FlagsMarkTheFirstKeyBytes) {
    const struct {
        std::string keys;
        DefinitionFlags flags;
        std::vector<uint8_t> stored;
    } cases[] = {
        {"ab", DefinitionFlags::none, {'a', 'b'}},
        {"ab", DefinitionFlags::no_repeat, {'a' | 0x80, 'b'}},
        {"abc", DefinitionFlags::quiet, {'a' | 0x80, 'b' | 0x80, 'c'}},
        {"a", DefinitionFlags::quiet, {'a' | 0x80}},  // one byte: quiet is stored as no-repeat
    };
    for (const auto& c : cases) {
        // Every case stores into entry 39 again, replacing the one before.
        ASSERT_TRUE(store(KeyArea::function_keys, 39, bytes(c.keys), c.flags));
        EXPECT_EQ(keys_of(KeyArea::function_keys, 39), c.stored) << c.keys;
    }
}

TEST_F(DefinitionListTest, KeysMustBeStrictlyLessThanTheFreeCount) {
    // 20 bytes free, and definition 5 holds 4 more.
    write_macro_lengths({0x80, 0x80, 0x80, 0x80, 0x80, 4, 0x80, 0x80, 92});
    recompute_free(block, KeyArea::macro_keys);
    ASSERT_EQ(get_word(block.macro_free), 20);
    const size_t free_with_5_removed = get_word(block.macro_free) + 4;

    // With entry 5 removed, 24 bytes are free, and 24 keys are not strictly fewer than that, so
    // the store fails.
    EXPECT_FALSE(store(KeyArea::macro_keys, 5, std::vector<uint8_t>(free_with_5_removed, 'x')));
    // The old definition is gone all the same.
    EXPECT_TRUE(keys_of(KeyArea::macro_keys, 5).empty());
    EXPECT_EQ(get_word(block.macro_free), free_with_5_removed);

    // 23 keys fit, leaving 24 - 23 = 1.
    EXPECT_TRUE(store(KeyArea::macro_keys, 5, std::vector<uint8_t>(free_with_5_removed - 1, 'y')));
    EXPECT_EQ(get_word(block.macro_free), 1);
}

TEST_F(DefinitionListTest, OverlongDefinitionIsRejectedWithoutTouchingTheArea) {
    recompute_free(block, KeyArea::macro_keys);
    recompute_free(block, KeyArea::function_keys);
    ASSERT_TRUE(store(KeyArea::function_keys, 3, bytes("keep")));
    ASSERT_TRUE(store(KeyArea::macro_keys, 3, bytes("keep")));
    const InstallationBlock before = block;

    EXPECT_FALSE(store(KeyArea::function_keys, 3, std::vector<uint8_t>(0x21, 'x')));
    EXPECT_FALSE(store(KeyArea::macro_keys, 3, std::vector<uint8_t>(0x81, 'x')));
    // The macro area has entries 0..9, so index 10 is refused like an overlong definition.
    EXPECT_FALSE(store(KeyArea::macro_keys, 10, bytes("x")));
    // Every failure is caught before the block is changed, so the whole block stays equal byte for
    // byte.
    EXPECT_TRUE(std::ranges::equal(block_bytes(before), block_bytes(block)));

    // The maxima themselves fit.
    EXPECT_TRUE(store(KeyArea::function_keys, 3, std::vector<uint8_t>(0x20, 'x')));
    EXPECT_TRUE(store(KeyArea::macro_keys, 3, std::vector<uint8_t>(0x80, 'x')));
}

TEST_F(DefinitionListTest, ReplacingInADamagedAreaStaysInsideIt) {
    // Lengths that would walk far past the area if trusted.
    std::fill(macros().begin() + 2, macros().end(), uint8_t{0xFF});
    EXPECT_TRUE(store(KeyArea::macro_keys, 9, bytes("ok")));
    EXPECT_EQ(keys_of(KeyArea::macro_keys, 9), bytes("ok"));
    // 1012 - 2, the same result as storing "ok" into an emptied area.
    EXPECT_EQ(get_word(block.macro_free), 1010);
}

}  // namespace
}  // namespace koz
