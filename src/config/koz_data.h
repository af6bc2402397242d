// The one live copy of the configuration, terminal table and thin font, placed in the
// editor's initialized data so the installer can find and patch it in the executable.
// Only the editor's main refers to it; everything else is handed a reference.
#pragma once

#include "config/installation_block.h"

namespace koz {

extern constinit KozData koz_data;

}  // namespace koz
