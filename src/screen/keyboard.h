// The keyboard (BIOS or DOS console) and the 30-key type-ahead queue. It sits with the screen
// because drawing polls it: keys typed during a redraw are queued at once, and a redraw gives way
// to them.
#pragma once

#include <cstdint>
#include <optional>

#include "core/editor.h"

namespace koz {

// Extended key codes (scan code OR 0x80).
namespace key {
inline constexpr uint8_t up = 0xC8, down = 0xD0, left = 0xCB, right = 0xCD;
inline constexpr uint8_t home = 0xC7, end = 0xCF, pgup = 0xC9, pgdn = 0xD1, ins = 0xD2, del = 0xD3;
inline constexpr uint8_t ctrl_pgup = 0x84, ctrl_pgdn = 0xF6, ctrl_left = 0xF3, ctrl_right = 0xF4;
inline constexpr uint8_t ctrl_home = 0xF7, ctrl_end = 0xF5, grey_plus = 0xCE, grey_minus = 0xCA;
inline constexpr uint8_t ctrl_2 = 0x83;
// A bracketed paste (scan code 0x7E, which no PC key has); its text is in KeyInput::paste.
inline constexpr uint8_t paste = 0xFE;
inline constexpr uint8_t esc = 0x1B, enter = 0x0D, tab = 0x09, bs = 0x08, del_char = 0x7F;
inline constexpr uint8_t ctrl_u = 0x15;
}  // namespace key

// Esc, ^U and the space bar leave a one-key prompt without an answer.
constexpr bool leaves_prompt(uint8_t k) { return k == key::esc || k == key::ctrl_u || k == ' '; }

std::optional<uint8_t> read_keyboard_nowait(Editor& e);
// Takes a waiting key into the queue; true when the queue holds any key.
bool poll_keyboard(Editor& e);
// The display asks this between lines: keys typed during a redraw are queued at once.
inline bool keys_waiting(Editor& e) { return poll_keyboard(e); }
// The oldest queued key, or 0 when there is none.
uint8_t get_key_nowait(Editor& e);

// Empties the type-ahead queue (start-up).
void clear_key_queue(Editor& e);

}  // namespace koz
