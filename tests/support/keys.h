// Key codes as the editor reads them, for tests that type commands: control letters, the codes
// Alt and a letter arrive as (0x80 plus the PC scan code), and cursor keys.
#pragma once

#include <cstdint>

namespace koz::test::keys {

inline constexpr uint8_t ctrl_k = 0x0B, ctrl_o = 0x0F, ctrl_q = 0x11, ctrl_v = 0x16;
inline constexpr uint8_t alt_q = 0x90, alt_w = 0x91, alt_e = 0x92, alt_r = 0x93, alt_t = 0x94, alt_o = 0x98;
inline constexpr uint8_t alt_a = 0x9E, alt_s = 0x9F, alt_d = 0xA0, alt_f = 0xA1, alt_g = 0xA2;
inline constexpr uint8_t alt_x = 0xAD, alt_c = 0xAE, alt_m = 0xB2;
inline constexpr uint8_t down = 0xD0;

}  // namespace koz::test::keys
