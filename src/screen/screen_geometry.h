// Small geometry helpers shared by the screen's files.
#pragma once

#include "core/editor.h"

namespace koz::screen_detail {

// A zero size would divide by zero; the screen is at least one cell.
inline int columns(const Editor& e) { return e.block.screen_columns ? e.block.screen_columns : 1; }
inline int rows(const Editor& e) { return e.screen.screen_rows ? e.screen.screen_rows : 1; }
inline int window_rows(const Editor& e) { return e.screen.window_rows ? e.screen.window_rows : 1; }

inline bool header_shown(const Editor& e) { return e.block.suppress_header == 0; }
inline bool ruler_shown(const Editor& e) { return e.block.default_ruler != 0; }
inline int ruler_rows(const Editor& e) { return ruler_shown(e) ? 1 : 0; }

// Window row to screen row.
inline int screen_row_of(const Editor& e, int row) {
    if (row != 0 && !header_shown(e)) --row;
    if (e.screen.lower_window_active) row += e.screen.window_lines;
    return row;
}

inline bool on_last_screen_row(const Editor& e, int window_row) {
    return screen_row_of(e, window_row) == rows(e) - 1;
}

}  // namespace koz::screen_detail
