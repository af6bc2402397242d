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

// Appends the shortest SGR sequence that takes a terminal drawing `from` (-1: not known) to
// drawing `to`: only what differs, or a fresh reset when that is shorter. Nothing when the two
// look the same in this mode.
void append_attribute_change(std::string& out, int from, uint8_t to, ColourMode mode);

// What a cell erased while `attribute` is in force looks like, as a small key: two attributes
// with the same key erase alike. -1 when a space in `attribute` does not look like an erased
// cell (reverse or underlined spaces on a monochrome terminal).
int erase_colour(uint8_t attribute, ColourMode mode);

// Appends n in decimal, as the numbers of an escape sequence are written.
void append_number(std::string& out, int n);

}  // namespace koz::platform
