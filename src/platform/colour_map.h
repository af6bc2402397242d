// How a PC attribute byte becomes an SGR sequence on a given terminal.
#pragma once

#include <cstdint>
#include <string>

namespace koz::platform {

enum class ColourMode {
    monochrome,  // fewer than 8 colours: reverse, bold, underline as on a monochrome PC
    ansi16,      // the terminal's own 16 ANSI colours
    indexed256,  // the VGA palette through the nearest of the 256 indexed colours
    direct,      // the VGA palette in 24-bit colour
};

// Appends one SGR sequence that starts from a reset and sets `attribute` (PC layout: colour
// 0-15 in the low nibble, background 0-7 above it, blink in bit 7).
void append_attribute_sgr(std::string& out, uint8_t attribute, ColourMode mode);

}  // namespace koz::platform
