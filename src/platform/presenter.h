// Brings a terminal from showing one grid of PC cells to showing another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/colour_map.h"

namespace koz::platform {

struct CellScreen {
    int columns = 0, rows = 0;
    std::vector<uint16_t> cells;  // row-major, low byte character (CP437), high byte attribute
    int cursor_row = 0, cursor_col = 0;
    bool cursor_visible = true;
};

// Bytes that turn a terminal showing `shown` into one showing `wanted`: only the
// changed cells, then the cursor. The terminal cursor is taken to be where `shown`
// puts it, and the terminal to autowrap. If the sizes differ (or `shown` is empty),
// everything is repainted. Attributes are drawn as `colours` says. Pre: each screen holds
// columns * rows cells.
std::string present(const CellScreen& shown, const CellScreen& wanted, ColourMode colours = ColourMode::ansi16);

// Bytes that repaint a terminal of unknown content with `wanted`: clear, every cell,
// cursor position and visibility.
std::string present_full(const CellScreen& wanted, ColourMode colours = ColourMode::ansi16);

}  // namespace koz::platform
