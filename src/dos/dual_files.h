// Two files at once: each has its own state record and text buffer, and switching exchanges
// the records whole, so every command only ever sees the current file.
#pragma once

#include "core/editor.h"

namespace koz {

// Exchanges the current file's record with other_file; nothing is redrawn.
void exchange_file_states(Editor& e);
// Makes the other file current: with both files on the screen the cursor moves to the other
// window; otherwise the window shows the other file.
void switch_files(Editor& e);
// Alt-F: opens the second file (the name pending from the command line, or asked for), or,
// with two files open, switches between them.
void edit_second_file(Editor& e);
// Alt-M: the next place, after both cursors, where the two texts differ.
void match_files(Editor& e);

}  // namespace koz
