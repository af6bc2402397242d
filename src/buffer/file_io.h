// Naming the file and reading it into the text.
#pragma once

#include <cstdint>

#include "core/editor.h"

namespace koz {

// Takes a typed name with an optional mode option ("/W" or " W") into the current file's
// name and mode. An empty name leaves an untitled text. False when the name is unusable.
bool parse_file_name(Editor& e, const char* text);
// The file mode a name gets without an option: by its type, else the default.
uint8_t mode_for_name(const Editor& e, const char* name);
// Reads the named file in at the cursor. Returns 0, or the error code of the failure
// (err_out_of_memory when the file does not fit; nothing is inserted then).
uint8_t read_file_at_cursor(Editor& e);

}  // namespace koz
