// Keys: the waits commands need, over the keyboard and its type-ahead queue (screen/keyboard.h)
// and a playing macro.
#pragma once

#include <cstdint>

#include "core/editor.h"
#include "screen/keyboard.h"

namespace koz {

uint8_t get_key(Editor& e);
uint8_t get_main_key(Editor& e);
uint8_t wait_esc_or_space(Editor& e);
bool ask_yes_no(Editor& e);

// Turns screen output off for a stretch of work; restore_output turns it back on unless it was
// already off when silence_output was called.
void silence_output(Editor& e);
void restore_output(Editor& e);

}  // namespace koz
