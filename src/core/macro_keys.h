// Keys from a playing macro, which key input reads in place of the keyboard.
#pragma once

#include <cstdint>
#include <optional>

#include "core/editor.h"

namespace koz {

// A macro keeps seven bits of each key; the eighth would end it early.
inline constexpr uint8_t macro_seven_bits = 0x7F;
// ^V: a macro toggles insert mode with it, as typing does.
inline constexpr uint8_t insert_toggle_key = 0x16;

// The next key of the playing macro (7-bit). A key typed meanwhile is thrown away, except Esc,
// which ends playback after the key at the playback position. nullopt when playback ended
// without a key to give: the caller reads the keyboard instead.
std::optional<uint8_t> next_macro_key(Editor& e);

// Stops playback and leaves insert mode as it was before the macro once last_key (still to
// run) has run; output comes back on.
void end_macro_playback(Editor& e, uint8_t last_key);

// Output back on after a quiet macro, with the whole window owed.
void quiet_off(Editor& e);

// What every command error does to a macro: output back on and playback over, insert mode
// left as the error found it.
void stop_macro_on_error(Editor& e);

}  // namespace koz
