// Two files at once: each has its own state record and text buffer, and switching exchanges
// the records whole, so every command only ever sees the current file.
#pragma once

#include "core/editor.h"

namespace koz {

// Alt-F: opens the second file (the name pending from the command line, or asked for), or,
// with two files open, switches between them.
void edit_second_file(Editor& e);
// Alt-M: the next place, after both cursors, where the two texts differ.
void match_files(Editor& e);

}  // namespace koz
