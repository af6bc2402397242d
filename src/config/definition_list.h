// Stored macro keys and function keys: a free word followed by a fixed number of
// length-prefixed definitions packed back to back, then zeros to the end of the area.
// Shared by the editor (stored keys) and the installer (loading and editing areas).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "config/installation_block.h"

namespace koz {

struct DefinitionArea {
    size_t count;       // definitions in the list
    size_t budget;      // key bytes all definitions may use together
    size_t max_length;  // key bytes one definition may use
};

inline constexpr DefinitionArea macro_key_area{macro_key_count, macro_key_budget,
                                               macro_key_max_length};
inline constexpr DefinitionArea function_key_area{function_key_count, function_key_budget,
                                                  function_key_max_length};

// Bytes of an area: the free word, one length byte per definition, and the budget.
constexpr size_t area_size(const DefinitionArea& desc) {
    return 2 + desc.count + desc.budget;
}

// How a stored definition is played: asking for a repeat count (none), once (no-repeat,
// bit 7 of the first key byte) or once without screen updates (quiet, bit 7 of the
// first and second key bytes; a one-byte definition can only be no-repeat).
enum class DefinitionFlags : uint8_t { none, no_repeat, quiet };

inline constexpr uint8_t definition_flag_bit = 0x80;

// Offset within the area of definition n's length byte. Pre: n < desc.count and the
// list is sound (recompute_free has run); on a damaged list returns area.size().
size_t find_definition(std::span<const uint8_t> area, const DefinitionArea& desc, size_t n);

// The key bytes of definition n, flag bits included. Empty on a damaged list.
std::span<const uint8_t> definition_keys(std::span<const uint8_t> area,
                                         const DefinitionArea& desc, size_t n);

// Walks the lengths against the budget and stores what is left in the free word, zeroing
// the bytes after the last definition; a damaged list is reset to all empty.
// Pre: area.size() == area_size(desc).
void recompute_free(std::span<uint8_t> area, const DefinitionArea& desc);

// Removes definition n, then stores `keys` (7-bit key codes) in its place with `flags`.
// False when nothing was stored although keys were given: n out of range or keys
// longer than the maximum (area unchanged), or the keys not fitting in the free space
// (the old definition is then gone; the caller reports "Out of Memory").
bool replace_definition(std::span<uint8_t> area, const DefinitionArea& desc, size_t n,
                        std::span<const uint8_t> keys, DefinitionFlags flags);

enum class KeyArea { macro_keys, function_keys };

const DefinitionArea& area_descriptor(KeyArea which);
std::span<uint8_t> area_bytes(InstallationBlock& block, KeyArea which);
std::span<const uint8_t> area_bytes(const InstallationBlock& block, KeyArea which);

size_t find_definition(const InstallationBlock& block, KeyArea which, size_t n);
std::span<const uint8_t> definition_keys(const InstallationBlock& block, KeyArea which,
                                         size_t n);
void recompute_free(InstallationBlock& block, KeyArea which);
bool replace_definition(InstallationBlock& block, KeyArea which, size_t n,
                        std::span<const uint8_t> keys, DefinitionFlags flags);

}  // namespace koz
