// Putting characters into the text and taking them out: typing, line breaks, tabs, the
// deletions, and undelete from the top of the gap, where deleted bytes stay until overwritten.
#pragma once

#include <cstdint>
#include <optional>

#include "core/editor.h"

namespace koz {

// Types any byte at the cursor: the left margin, insert or overwrite mode, the page count of
// a form feed and, after anything but a space, the word-wrap check.
void type_char(Editor& e, uint8_t c);

// A CR before the cursor with the screen bookkeeping, then auto indent.
void insert_cr(Editor& e);

// With auto indent on: after a line break, line the cursor up under the indentation of the
// line above (or step over the spaces already there).
void auto_indent(Editor& e);

// Inserts n spaces before the cursor; false (error "Out of Memory" set) when one did not fit.
bool insert_spaces(Editor& e, int n);

// The tab byte itself, whatever the variable tabs say.
void hard_tab(Editor& e);

// The character under the cursor goes into the undelete area. Returns the character removed
// (of a packed pair its character, the space staying), nullopt at the end of the text.
std::optional<uint8_t> delete_at_cursor(Editor& e);

// One step left, then the character there; false when the cursor could not move.
bool delete_left(Editor& e);

}  // namespace koz
