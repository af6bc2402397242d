// What the terminal named by TERM can do, from its terminfo entry: whether it can show the
// editor at all, its key strings as PC keys, and how its colours are used.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colour_map.h"
#include "platform/key_decoder.h"

namespace koz::platform {

struct TerminalProfile {
    // Set when the editor cannot run there: one line for standard error, without the
    // program's name.
    std::optional<std::string> refusal;
    bool described = false;  // an entry was found; otherwise the built-in xterm table serves
    ColourMode colours = ColourMode::ansi16;
    std::vector<KeySequence> keys;
};

// Reads the entry of `term` (nullptr: TERM unset) from the terminfo database. Touches
// nothing but the database. `colorterm` is the COLORTERM variable, or nullptr.
TerminalProfile read_terminal_profile(const char* term, const char* colorterm);

// The PC keys of an entry's key strings. `string_of` answers a capability name with its
// string, or nullptr when the entry has none. `name` is the entry's name: the Linux
// console's keypad needs strings its entry does not list.
using CapabilityLookup = std::function<const char*(const char* capability)>;
std::vector<KeySequence> keys_of_entry(const CapabilityLookup& string_of, std::string_view name);

// How PC colours are drawn on a terminal offering `colours` (terminfo `colors`, negative when
// the entry has none: no colour at all).
ColourMode colour_mode_for(int colours, const char* colorterm);

}  // namespace koz::platform
