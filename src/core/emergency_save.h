// What the program does with the texts when it must end at once (a hang-up, a closed terminal,
// a signal that ends it): every modified text goes to a recovery file beside its own.
#pragma once

#include <string>
#include <vector>

#include "core/editor.h"

namespace koz {

// Writes each modified text (both when two files are open) to its recovery file and returns
// one line per text for standard error, naming the file written or the failure. Unmodified
// texts write nothing.
std::vector<std::string> emergency_save(Editor& e);

}  // namespace koz
