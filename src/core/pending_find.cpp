// Placeholders for find and replace, which are not built yet: each is its own function, so the
// tables already name the command a key reaches. Delete this file once they exist.
#include "core/commands.h"

namespace koz {

void cmd_find(Editor&, uint8_t) {}
void cmd_find_replace(Editor&, uint8_t) {}
void cmd_repeat_find(Editor&, uint8_t) {}

}  // namespace koz
