// The Esc commands that make a macro a small program: jumps, tests, chaining and the pause.
#pragma once

#include <cstdint>

namespace koz {

// The pause (Esc ;) lasts 12 delay ticks. A tick was a counting loop of clock_speed x 256
// turns, 17 cycles each on a 4.77 MHz PC (about 66 ms at the default 0x48); the same real
// time, in proportion to clock_speed.
uint32_t macro_pause_ms(uint8_t clock_speed);

}  // namespace koz
