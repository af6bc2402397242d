// The ^O settings: margins and margin release, the variable tab stops, the layout toggles and
// the page length.
#pragma once

#include <array>
#include <cstdint>

#include "core/editor.h"

namespace koz {

// Something is put aside by margin release.
bool margins_released(const FileState& f);

// ^OX: each margin that is set is put aside and switched off; each that is off comes back from
// where it was put aside.
void margin_release(Editor& e);

// Adds a stop to the ascending table of eight columns (0 = free entry). False when the column is
// outside 1-255 or no entry is free; a stop already present is accepted as it is.
bool add_tab_stop(std::array<uint8_t, 8>& stops, uint16_t column);

// Removes a stop, closing up the later ones; false when the column is not a stop.
bool remove_tab_stop(std::array<uint8_t, 8>& stops, uint16_t column);

}  // namespace koz
