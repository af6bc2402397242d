// KINSTALL's state and its outer flow: the menus edit a working copy of the editor's
// installation block; only SAVE CHANGES (or RESTORE DEFAULTS) lets it reach the file.
#pragma once

#include <cstdint>

#include "config/installation_block.h"
#include "installer/console.h"

namespace koz::installer {

// The distribution block: the search key, and what RESTORE DEFAULTS copies.
inline constexpr InstallationBlock default_block = default_installation_block();

struct Installer {
    Console& console;
    InstallationBlock working;
    uint8_t fkey_range = 0;  // first function key shown: 0 normal, 10 Shift, 20 Ctrl, 30 Alt

    Installer(Console& c, const InstallationBlock& block) : console(c), working(block) {}
};

// Thrown when the user types ^C at a key prompt; the program ends without writing.
struct Aborted {};

enum class MenuResult { quit, save, aborted };

// Runs the first-run screens when the block asks for them, then the main menu.
MenuResult run_menus(Installer& k);

// The individual screens of the main menu.
void installation_screen(Installer& k);
void options_screen(Installer& k);
void help_screen(Installer& k);
void printer_menu(Installer& k);
void macro_keys_menu(Installer& k);
void function_keys_menu(Installer& k);
void graphics_screen(Installer& k);

}  // namespace koz::installer
