// File names as the user types them, completed into full names, and the file mode they choose.
#pragma once

#include <string>

#include "core/editor.h"

namespace koz {

constexpr bool is_file_mode(char c) { return c == 'W' || c == 'A' || c == 'N'; }

// Takes a typed name (at most 64 characters are looked at), with an optional mode option
// ("/W" or " W"), into the current file's file_name and file_mode. A text that is only a mode
// option ("/N") sets the mode alone. False when the name is unusable; file_mode may already
// hold the mode chosen so far then, and file_name is unchanged.
bool parse_file_name(Editor& e, const char* text);

// Appends "\" and, unless it is the root, the drive's current directory and another "\".
// A drive that does not exist gives "\" alone.
void append_current_directory(Editor& e, char drive, std::string& out);

// True when the file has a name after its drive and colon.
inline bool has_file_name(const FileState& f) { return f.file_name[2] != 0; }

}  // namespace koz
