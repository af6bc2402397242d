// Dividing the screen (one file in two windows, or one window per file), switching between the
// two files, and the screen-mode keys.
#pragma once

#include "core/editor.h"

namespace koz {

void toggle_text_window(Editor& e);   // ^OW: the lower window keeps a picture of the text
void toggle_file_windows(Editor& e);  // Alt-W: one window per file, both live
void toggle_ega_lines(Editor& e);     // Alt-E: 25 <-> 50 rows
void toggle_132_columns(Editor& e);   // Alt-A: 80 <-> 132 columns

// Switches off either split: the current file fills the screen again.
void join_windows(Editor& e);
// After the screen was cleared (a resize, a change of output path): every window drawn again,
// the current one last.
void redraw_screen(Editor& e);
// An information screen of `rows` rows printed over the current window may have run on (on a
// short screen): into the lower window, which is drawn again, or into the empty row below both
// windows, which is cleared. The current window is left to the caller's redraw.
void redraw_lower_if_covered(Editor& e, int rows);
// At exit: the terminal is asked for the shape it had before the screen-mode keys changed it.
void undo_screen_modes(Editor& e);

// Exchanges the current file's record with other_file; nothing is redrawn.
void exchange_file_states(Editor& e);
// Makes the other file current: with both files on the screen the cursor moves to the other
// window; otherwise the window shows the other file.
void switch_files(Editor& e);

}  // namespace koz
