// Playing macros: keys come from macro_buffer instead of the keyboard while one plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "config/definition_list.h"
#include "core/editor.h"

namespace koz {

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

// Plays macro_buffer count times (repeat_forever: until Esc or an error); count 0 plays
// nothing.
void start_playback(Editor& e, uint8_t count);

// Asks "Repeat count" and plays macro_buffer; an empty answer plays nothing.
void ask_repeat_and_play(Editor& e);

// Plays stored key or function key n as its flags say: once, once quietly, or after asking
// for a repeat count. An empty definition is "Error".
void play_definition(Editor& e, KeyArea area, size_t n);

// Replaces macro_buffer with keys (at most 128, flag bits dropped).
void set_macro_buffer(Editor& e, const uint8_t* keys, size_t length);

}  // namespace koz
