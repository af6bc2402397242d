// Letters as DOS sees them: plain ASCII, no locale.
#pragma once

#include <cstdint>

namespace koz {

constexpr uint8_t ascii_upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }
constexpr bool ascii_digit(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace koz
