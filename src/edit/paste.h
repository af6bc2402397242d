// A bracketed paste: the pasted text goes in as it stands, never read as commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/editor.h"

namespace koz {

// The paste key in the text: the pasted text (e.keys.paste) goes in before the cursor as one
// insertion, whatever the insert mode: control characters as characters, LF or CR LF as line
// ends, tabs as tabs, without word wrap or auto indent, then one redraw. If it does not fit,
// nothing goes in and the error is "Out of Memory".
void cmd_paste(Editor& e, uint8_t key);

// What a paste gives an answer line: its characters up to the first line end; characters
// outside ASCII and NUL are left out.
std::string paste_for_line(std::string_view pasted);

}  // namespace koz
