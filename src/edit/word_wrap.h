// Keeping document text inside the margins: word wrap while typing, and paragraph reformatting
// (^B) that joins soft line ends and breaks long lines, with hyphens as break points.
//
// A line whose last character before its CR is a space ends softly (its paragraph goes on);
// any other line end is hard.
#pragma once

#include "core/editor.h"

namespace koz {

// Run by type_char after it inserted anything but a space, with cursor_col already past the new
// character. When the new character passed the right margin, the line is broken after the last
// space (or, with hyphenation, hyphen) before it and the cursor stays after the character;
// "Cannot Reformat" when there is no usable break.
void word_wrap_check(Editor& e);

// ^B: reformats from the start of the cursor line to the end of its paragraph, with screen
// output off, and leaves the cursor at the start of the next paragraph. On an empty line it
// only moves down; at the end of the text it ends silently (error 10), which stops a macro.
void reformat_paragraph(Editor& e);

}  // namespace koz
