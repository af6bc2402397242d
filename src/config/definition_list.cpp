/*
 * Reads and edits the key-definition lists kept inside the installation block. Each area starts
 * with a little-endian word of free bytes, then desc.count entries, each a length byte and that
 * many key bytes, with zeros filling the rest. recompute_free checks every length against
 * max_length and the remaining budget, then rewrites the free word and the trailing zeros, wiping
 * the list when a length does not fit. replace_definition runs it before and after each step, and
 * the block overloads only pick the area and descriptor by KeyArea.
 */
#include "config/definition_list.h"

#include <algorithm>
#include <cassert>

namespace koz {

namespace {

constexpr size_t list_start = 2;  // after the free word

void store_free(std::span<uint8_t> area, size_t free) {
    area[0] = static_cast<uint8_t>(free & 0xFF);
    area[1] = static_cast<uint8_t>(free >> 8);
}

size_t load_free(std::span<const uint8_t> area) {
    return static_cast<size_t>(area[0] | (area[1] << 8));
}

}  // namespace

size_t find_definition(std::span<const uint8_t> area, const DefinitionArea& desc, size_t n) {
    assert(n < desc.count);
    static_cast<void>(desc);
    size_t pos = list_start;
    for (size_t i = 0; i < n; ++i) {
        // Running off the area returns area.size(), which definition_keys reads as no keys.
        if (pos >= area.size()) return area.size();
        // An entry spans its length byte plus its keys: lengths 2 and 0 put entry 2 at 2 + 3 + 1 =
        // 6.
        pos += 1 + area[pos];
    }
    return std::min(pos, area.size());
}

std::span<const uint8_t> definition_keys(std::span<const uint8_t> area,
                                         const DefinitionArea& desc, size_t n) {
    const size_t pos = find_definition(area, desc, n);
    // Empty when n lies past the area or its length byte would run beyond the end.
    if (pos >= area.size() || area.size() - pos - 1 < area[pos]) return {};
    return area.subspan(pos + 1, area[pos]);
}

void recompute_free(std::span<uint8_t> area, const DefinitionArea& desc) {
    assert(area.size() == area_size(desc));
    size_t remaining = desc.budget;
    size_t pos = list_start;
    for (size_t i = 0; i < desc.count; ++i) {
        const size_t length = area[pos];
        // One bad length makes the whole list unreliable, so every entry is emptied and the whole
        // budget is free again.
        if (length > desc.max_length || length > remaining) {
            store_free(area, desc.budget);
            std::fill(area.begin() + list_start, area.end(), uint8_t{0});
            return;
        }
        remaining -= length;
        pos += 1 + length;
    }
    store_free(area, remaining);
    // pos + remaining is exactly the end of the area, since the lengths and the budget
    // account for every byte of it.
    std::fill(area.begin() + static_cast<std::ptrdiff_t>(pos), area.end(), uint8_t{0});
}

bool replace_definition(std::span<uint8_t> area, const DefinitionArea& desc, size_t n,
                        std::span<const uint8_t> keys, DefinitionFlags flags) {
    if (n >= desc.count || keys.size() > desc.max_length) return false;
    // A sound list keeps every move below inside the area.
    recompute_free(area, desc);

    const auto at = [&](size_t offset) {
        return area.begin() + static_cast<std::ptrdiff_t>(offset);
    };
    const size_t pos = find_definition(area, desc, n);
    const size_t old_length = area[pos];
    // The old keys go first: later bytes slide down over them and recompute_free zeroes the stale
    // tail. If the insert below fails, definition n stays empty.
    area[pos] = 0;
    std::copy(at(pos + 1 + old_length), area.end(), at(pos + 1));
    recompute_free(area, desc);

    const size_t length = keys.size();
    if (length == 0) return true;
    // One free byte must remain: with 10 free, 9 keys fit and 10 do not.
    if (length >= load_free(area)) return false;

    area[pos] = static_cast<uint8_t>(length);
    // The last `length` bytes of the area are free zeros and drop off.
    std::copy_backward(at(pos + 1), at(area.size() - length), area.end());
    std::copy(keys.begin(), keys.end(), at(pos + 1));
    // Any flag marks the first key byte; quiet also marks the second when there is one.
    if (flags != DefinitionFlags::none) area[pos + 1] |= definition_flag_bit;
    if (flags == DefinitionFlags::quiet && length >= 2) area[pos + 2] |= definition_flag_bit;
    recompute_free(area, desc);
    return true;
}

const DefinitionArea& area_descriptor(KeyArea which) {
    // Any value other than macro_keys selects the function-key area.
    return which == KeyArea::macro_keys ? macro_key_area : function_key_area;
}

// The free word and the list that follows it are adjacent members; the area is viewed
// as one run of the block's bytes.
std::span<uint8_t> area_bytes(InstallationBlock& block, KeyArea which) {
    return which == KeyArea::macro_keys
               ? block_bytes(block).subspan(macro_area_offset, macro_area_size)
               : block_bytes(block).subspan(function_key_area_offset, function_key_area_size);
}

std::span<const uint8_t> area_bytes(const InstallationBlock& block, KeyArea which) {
    return which == KeyArea::macro_keys
               ? block_bytes(block).subspan(macro_area_offset, macro_area_size)
               : block_bytes(block).subspan(function_key_area_offset, function_key_area_size);
}

size_t find_definition(const InstallationBlock& block, KeyArea which, size_t n) {
    return find_definition(area_bytes(block, which), area_descriptor(which), n);
}

std::span<const uint8_t> definition_keys(const InstallationBlock& block, KeyArea which,
                                         size_t n) {
    return definition_keys(area_bytes(block, which), area_descriptor(which), n);
}

void recompute_free(InstallationBlock& block, KeyArea which) {
    recompute_free(area_bytes(block, which), area_descriptor(which));
}

bool replace_definition(InstallationBlock& block, KeyArea which, size_t n,
                        std::span<const uint8_t> keys, DefinitionFlags flags) {
    return replace_definition(area_bytes(block, which), area_descriptor(which), n, keys, flags);
}

}  // namespace koz
