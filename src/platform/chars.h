// Letters as DOS sees them: plain ASCII, no locale.
#pragma once

#include <cstdint>

namespace koz {

constexpr uint8_t ascii_upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }
// @, A-Z and [ \ ] ^ _ as their control codes; other keys as they are.
constexpr uint8_t to_control(uint8_t k) { return (k >= 0x40 && k <= 0x5F) ? static_cast<uint8_t>(k & 0x1F) : k; }
// A letter plain, shifted or with Ctrl as one control code: "a", "A" and ^A alike.
constexpr uint8_t control_key(uint8_t k) { return to_control(ascii_upper(k)); }

inline constexpr uint8_t ascii_bell = 0x07;

constexpr bool ascii_digit(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace koz
