// Playing macros: keys come from macro_buffer instead of the keyboard while one plays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/definition_list.h"
#include "core/editor.h"
#include "core/macro_keys.h"

namespace koz {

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
