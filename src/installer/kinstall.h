// KINSTALL from start to end: the banner, reading the editor's executable, finding its
// installation block, the menus, and writing the file back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "installer/console.h"

namespace koz::installer {

// Offset of the block in an executable image: the key's first match among the first
// size - 0x778 positions, so the block lies wholly inside. None when the key is missing,
// and none when it occurs more than once, since patching the wrong copy would silently
// change nothing.
std::optional<size_t> find_block(std::span<const uint8_t> image);

// Runs the installer on the editor file at `path` (none: no name was given). Every
// outcome ends with a message or a finished menu session; nothing is returned but output.
void run_kinstall(Console& console, const std::optional<std::string>& path);

}  // namespace koz::installer
