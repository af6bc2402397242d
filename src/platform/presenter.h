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
// puts it, and the terminal to autowrap and to erase in the current background colour. If
// the sizes differ (or `shown` is empty), everything is repainted. Attributes are drawn as
// `colours` says. `attribute`, when given, holds the attribute the terminal draws in now (-1:
// not known) and receives the one it draws in afterwards, so that the next call changes colours
// only where needed. Pre: each screen holds columns * rows cells.
std::string present(const CellScreen& shown, const CellScreen& wanted, ColourMode colours = ColourMode::ansi16,
                    int* attribute = nullptr);

// Bytes that repaint a terminal of unknown content with `wanted`: clear, every cell that the
// clear did not already draw, cursor position and visibility. `attribute` as for `present`.
std::string present_full(const CellScreen& wanted, ColourMode colours = ColourMode::ansi16,
                         int* attribute = nullptr);

}  // namespace koz::platform
