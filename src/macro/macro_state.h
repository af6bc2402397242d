// The one macro that plays at a time, and where playback stands in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace koz {

inline constexpr size_t macro_max_keys = 0x80;
inline constexpr uint8_t macro_end = 0xFF;     // ends the keys in macro_buffer
inline constexpr uint8_t repeat_forever = 0xFF;

struct MacroState {
    // Up to 128 7-bit keys, then macro_end. Kept after playback, so Esc-# can store the last
    // macro typed or played.
    std::array<uint8_t, macro_max_keys + 1> buffer{macro_end};
    uint8_t ptr = 0;             // the next byte to play
    uint8_t repeat = 0;          // passes still to play, this one included; repeat_forever
    uint8_t saved_insert = 0;    // insert_mode when playback started
    uint8_t store_key_choice = 0;
    // Set while a jump reads its label: the end of the macro is then not the end of a pass.
    bool label_fetch = false;
};

}  // namespace koz
