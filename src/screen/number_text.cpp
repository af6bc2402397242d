/*
 * Formats numbers for screen fields as left-aligned decimal.
 */
#include "screen/number_text.h"

#include <array>

namespace koz {

size_t format_number(uint16_t value, size_t width, char* dest) {
    constexpr std::array<uint16_t, 4> powers{10000, 1000, 100, 10};
    size_t n = 0;
    uint32_t rest = value;
    bool started = false;
    for (uint16_t p : powers) {
        // Leading zeros are skipped, and the units digit is always written: 305 in width 5 gives
        // "305  " and returns 5.
        if (!started && rest < p) continue;
        started = true;
        dest[n++] = static_cast<char>('0' + rest / p);
        rest %= p;
    }
    dest[n++] = static_cast<char>('0' + rest);
    while (n < width) dest[n++] = ' ';
    return n;
}

}  // namespace koz
