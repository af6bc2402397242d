// Numbers as the screen and the printer show them: decimal, left-aligned in a field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace koz {

// Writes value in decimal, left-aligned and blank-filled to width (a longer number is written
// whole); no NUL. Returns the characters written, at most max(width, 5).
size_t format_number(uint16_t value, size_t width, char* dest);

}  // namespace koz
