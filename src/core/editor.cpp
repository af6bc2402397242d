/*
 * Keeps references to the platform, installation block, terminal table and font, then binds the
 * start-up keys.
 */
#include "core/editor.h"

#include "core/command_tables.h"

namespace koz {

Editor::Editor(platform::Platform& p, InstallationBlock& b, TerminalTable& t,
               const std::array<uint8_t, 768>& font)
    : platform(p), block(b), terminal(t), thin_font(font) {
    bind_start_up_keys(*this);
}

}  // namespace koz
