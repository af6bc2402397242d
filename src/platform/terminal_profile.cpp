#include "platform/terminal_profile.h"

#include <unistd.h>

#include <array>
#include <cstring>

// Last: the terminfo header defines many short macros.
#include <term.h>

namespace koz::platform {

namespace {

struct NamedKey {
    const char* capability;
    BiosKey key;
};

// PC scan codes of the editing keys, plain and with Ctrl (0: Ctrl gives the plain key).
struct EditingKey {
    const char* plain_name;  // terminfo name of the unmodified key
    const char* modified;    // stem of the modified forms: kUP, kUP3 ... kUP7
    uint8_t scan;
    uint8_t ctrl_scan;
};
constexpr std::array<EditingKey, 10> editing_keys{{
    {"kcuu1", "kUP", 0x48, 0},    {"kcud1", "kDN", 0x50, 0},    {"kcuf1", "kRIT", 0x4D, 0x74},
    {"kcub1", "kLFT", 0x4B, 0x73}, {"khome", "kHOM", 0x47, 0x77}, {"kend", "kEND", 0x4F, 0x75},
    {"kich1", "kIC", 0x52, 0},    {"kdch1", "kDC", 0x53, 0},    {"kpp", "kPRV", 0x49, 0x84},
    {"knp", "kNXT", 0x51, 0x76},
}};

// The keypad in application mode, where the entry names it.
constexpr std::array<NamedKey, 8> keypad_keys{{
    {"kent", {0x0D, 0x1C}},
    {"kpADD", {'+', 0x4E}},
    {"kpSUB", {'-', 0x4A}},
    {"kpMUL", {'*', 0x37}},
    {"kpDIV", {'/', 0x35}},
    {"kpDOT", {'.', 0x53}},
    {"kpCMA", {',', 0x33}},
    {"kpZRO", {'0', 0x52}},
}};

// The Linux console's keypad in application mode sends PF keys for / * - and the VT100
// comma for +; its entry lists none of them, and its F1-F4 are ESC [ [ A-D instead.
const std::array<KeySequence, 4> console_keypad{{
    {"\x1BOQ", {'/', 0x35}},
    {"\x1BOR", {'*', 0x37}},
    {"\x1BOS", {'-', 0x4A}},
    {"\x1BOl", {'+', 0x4E}},
}};

// Scan code of F1 in each modifier group of the PC keyboard.
constexpr uint8_t f1_plain = 0x3B, f1_shift = 0x54, f1_ctrl = 0x5E, f1_alt = 0x68;

// Entries number their function keys in groups of 12 (xterm: kf13 is Shift-F1, kf25 Ctrl-F1,
// kf49 Alt-F1) or, where Shift-F1 sends the F11 key's string, in groups of 10 (the Linux
// console and rxvt: kf11 is Shift-F1, kf23 Ctrl-F1). A kf13 without a modifier tells them apart.
bool numbered_by_ten(const CapabilityLookup& string_of) {
    const char* kf13 = string_of("kf13");
    if (kf13 == nullptr) return false;
    // ESC [ digits ~
    const std::string_view s = kf13;
    if (!s.starts_with("\x1B[") || !s.ends_with('~') || s.size() < 4) return false;
    return s.substr(2, s.size() - 3).find_first_not_of("0123456789") == std::string_view::npos;
}

struct FunctionGroup {
    int first;  // kf number of F1 in the group
    uint8_t f1_scan;
};

void add(std::vector<KeySequence>& keys, const char* bytes, BiosKey key) {
    if (bytes != nullptr && *bytes != '\0') keys.push_back({bytes, key});
}

}  // namespace

std::vector<KeySequence> keys_of_entry(const CapabilityLookup& string_of, std::string_view name) {
    std::vector<KeySequence> keys;
    for (const EditingKey& k : editing_keys) {
        add(keys, string_of(k.plain_name), {0, k.scan});
        // Shift, Alt and their combinations act as the plain key; Ctrl as its Ctrl form.
        add(keys, string_of(k.modified), {0, k.scan});
        for (char level = '3'; level <= '7'; ++level) {
            const std::string capability = std::string(k.modified) + level;
            const bool ctrl = level == '5' && k.ctrl_scan != 0;
            add(keys, string_of(capability.c_str()), {0, ctrl ? k.ctrl_scan : k.scan});
        }
    }
    const std::vector<FunctionGroup> groups =
        numbered_by_ten(string_of)
            ? std::vector<FunctionGroup>{{1, f1_plain}, {11, f1_shift}, {23, f1_ctrl}}
            : std::vector<FunctionGroup>{{1, f1_plain}, {13, f1_shift}, {25, f1_ctrl}, {49, f1_alt}};
    for (const FunctionGroup& g : groups) {
        for (int n = 0; n < 10; ++n) {
            const std::string capability = "kf" + std::to_string(g.first + n);
            add(keys, string_of(capability.c_str()), {0, static_cast<uint8_t>(g.f1_scan + n)});
        }
    }
    for (const NamedKey& k : keypad_keys) add(keys, string_of(k.capability), k.key);
    if (name == "linux" || name.starts_with("linux-")) keys.insert(keys.end(), console_keypad.begin(), console_keypad.end());
    return keys;
}

ColourMode colour_mode_for(int colours, const char* colorterm) {
    // An entry without `colors` describes a terminal without colour.
    if (colours < 8) return ColourMode::monochrome;
    // An 88-colour terminal has a palette of its own: the 256-colour indexes would be wrong there.
    if (colours < 256) return ColourMode::ansi16;
    const std::string_view ct = colorterm != nullptr ? colorterm : "";
    return ct == "truecolor" || ct == "24bit" ? ColourMode::direct : ColourMode::indexed256;
}

TerminalProfile read_terminal_profile(const char* term, const char* colorterm) {
    TerminalProfile p;
    if (term == nullptr || *term == '\0') {
        p.refusal = "TERM is not set, so the terminal cannot be driven; set it to your terminal's type";
        return p;
    }
    const std::string name = term;
    const std::string cannot = "the terminal '" + name + "' cannot place the cursor";
    if (name == "dumb") {
        p.refusal = cannot;
        return p;
    }
    int error = 0;
    if (setupterm(name.c_str(), STDOUT_FILENO, &error) != 0) {  // 0 is OK
        // No entry: the built-in xterm table and the 16 ANSI colours serve.
        p.colours = colour_mode_for(16, colorterm);
        return p;
    }
    const auto string_of = [](const char* capability) -> const char* {
        char* s = tigetstr(capability);
        return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
    };
    p.described = true;
    if (string_of("cup") == nullptr) {
        p.refusal = cannot;
    } else {
        p.keys = keys_of_entry(string_of, name);
        p.colours = colour_mode_for(tigetnum("colors"), colorterm);
    }
    del_curterm(cur_term);
    return p;
}

}  // namespace koz::platform
