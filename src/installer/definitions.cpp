// PRINTER INSTALLATION, MACRO KEYS, FUNCTION KEYS and GRAPHIC CHARACTERS, and the
// KOP, KOK and KOF definition files that carry a printer or a set of keys between copies.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "config/definition_list.h"
#include "installer/field_editors.h"
#include "installer/host_files.h"
#include "installer/installer.h"

namespace koz::installer {

namespace {

constexpr size_t file_name_max = 63;
constexpr size_t staging_size = 0x800;
constexpr size_t printer_file_body = 0x10;
constexpr size_t printer_file_size = printer_file_body + printer_section_size;

struct DefinitionFile {
    std::string_view type;  // shown in the prompts
    uint16_t version;
    size_t size;
};

constexpr DefinitionFile printer_file{"KOP", 0x2201, printer_file_size};
constexpr DefinitionFile macro_file{"KOK", 0x6002, macro_area_size};
constexpr DefinitionFile function_file{"KOF", 0x2001, function_key_area_size};

std::span<uint8_t> printer_section(InstallationBlock& b) {
    return block_bytes(b).subspan(printer_section_offset, printer_section_size);
}

// The file's name, typed after the prompt; empty when the user cancels.
std::string file_name(Installer& k, std::string_view verb, const DefinitionFile& f) {
    put(k, "\r\n\r\n");
    put(k, verb);
    put(k, " ");
    put(k, f.type);
    put(k, " file: ");
    return read_line(k, file_name_max);
}

void io_error(Installer& k) { put(k, " * version or I/O error *\r\n"); }

// The file's bytes when it is readable, of its format's length and version; a shorter
// file is refused rather than taken with whatever a buffer held before.
std::vector<uint8_t> read_definition_file(Installer& k, const DefinitionFile& f) {
    std::string name = file_name(k, "Read", f);
    if (name.empty()) return {};
    put(k, "\r\n[Reading file...]\r\n");
    FileRead r = read_file(name, staging_size);
    if (r.status != ReadStatus::ok || r.bytes.size() < f.size ||
        (r.bytes[0] | r.bytes[1] << 8) != f.version) {
        io_error(k);
        return {};
    }
    // Anything past the format's length, up to the staging size, is dropped, so callers always get
    // exactly f.size bytes.
    r.bytes.resize(f.size);
    return r.bytes;
}

// `image` holds the body; its first two bytes become the version word.
void write_definition_file(Installer& k, const DefinitionFile& f, std::vector<uint8_t> image) {
    std::string name = file_name(k, "Write", f);
    if (name.empty()) return;
    put(k, "\r\n[Writing file...]\r\n");
    // The first two bytes are overwritten whatever they held: for a key area that is its
    // free-count word, for a printer file part of the zeroed header.
    image[0] = static_cast<uint8_t>(f.version & 0xFF);
    image[1] = static_cast<uint8_t>(f.version >> 8);
    if (!replace_file(name, image)) io_error(k);
}

void edit_printer(Installer& k) {
    InstallationBlock& b = k.working;
    put(k, "\r\n\r\nEditing printer installation");
    prompt(k, "Printer ID:");
    // Each field editor works in place on k.working, so the printer values change as the prompts
    // are answered, with no separate commit step.
    edit_text(k, b.printer_id);
    prompt(k, "IBM Graphics printer:");
    edit_logical(k, b.ibm_graphics_printer);
    prompt(k, "Send LF after CR:");
    edit_logical(k, b.lf_after_cr);
    prompt(k, "Page length, lines:");
    edit_decimal(k, b.page_length);
    prompt(k, "Top margin, lines:");
    edit_decimal(k, b.top_margin);
    prompt(k, "Left margin, columns:");
    edit_decimal(k, b.left_margin_print);
    put(k, "\r\nPrinter initialization [20]:\r\n  ");
    edit_variable_bytes(k, b.printer_init);
    prompt(k, "Printer UNinitialize [12]:");
    edit_variable_bytes(k, b.printer_uninit);
    // The prompts name the distribution codes whatever toggle_codes holds.
    constexpr std::string_view toggles = "BDSYTV";
    // Each toggle has two 8-byte slots, on then off, so toggle t starts at 16*t: S (t=2) has its
    // on string at 32 and its off string at 40.
    constexpr size_t string_slot = 8;
    auto strings = std::span(b.toggle_strings);
    for (size_t t = 0; t < toggles.size(); ++t) {
        // Subtracting 0x40 turns each letter into its control code, so 'B' becomes 0x02 and is
        // shown as a control key.
        prompt(k, shown(static_cast<uint8_t>(toggles[t] - 0x40)).append(" toggle on [07]:"));
        edit_variable_bytes(k, strings.subspan(2 * t * string_slot, string_slot));
        prompt(k, "   ...and off [07]:");
        edit_variable_bytes(k, strings.subspan((2 * t + 1) * string_slot, string_slot));
    }
    constexpr std::string_view switches = "QWERAN";
    for (size_t s = 0; s < switches.size(); ++s) {
        prompt(k, shown(static_cast<uint8_t>(switches[s] - 0x40)).append(" switch [07]:"));
        // The switch strings use one 8-byte slot each, so W (s=1) starts at byte 8 of
        // switch_strings.
        edit_variable_bytes(k, std::span(b.switch_strings).subspan(s * string_slot, string_slot));
    }
}

void sub_menu_header(Installer& k, std::string_view title, std::string_view tail) {
    put(k, "\r\n\r\n");
    put(k, title);
    put(k, "\r\n<R>ead file     <E>dit current values\r\n<W>rite file    <CR> to quit");
    put(k, tail);
}

// A definition as the lists show it: the flag mark when asked for, then the keys with
// bit 7 cleared, control keys as ^ and a letter.
std::string definition_text(std::span<const uint8_t> keys, bool marks) {
    std::string text;
    if (marks) {
        // The Q test comes before the N test because a quiet definition also has the flag bit in
        // its first byte; an empty list shows as "<>".
        if (keys.empty())
            text = "<>";
        else if (keys.size() >= 2 && (keys[0] & keys[1] & definition_flag_bit))
            text = "<Q>";
        else if (keys[0] & definition_flag_bit)
            text = "<N>";
    }
    // Clearing bit 7 hides the flag bits, so flagged keys print as the keys they stand for.
    for (uint8_t key : keys) text += shown(static_cast<uint8_t>(key & 0x7F));
    return text;
}

// Keys until Enter; Backspace takes the last one back, ^P enters the next key as a
// control key, and the key that would reach `max` is taken back at once.
std::vector<uint8_t> read_definition(Installer& k, size_t max) {
    std::vector<uint8_t> keys;
    auto take_back = [&] {
        // A control key was echoed as two characters, a caret and a letter, so it takes two
        // backspaces to erase.
        put(k, keys.back() < 0x20 ? "\b\b  \b\b" : "\b \b");
        keys.pop_back();
    };
    for (;;) {
        uint8_t key = raw_key(k);
        if (key == key_enter) return keys;
        // A terminal's Backspace key sends DEL.
        if (key == key_backspace || key == key_del) {
            if (!keys.empty()) take_back();
            continue;
        }
        // The next key is masked to a control code, so ^P then M stores 0x0D, which typed alone
        // would have ended the definition as Enter.
        if (key == key_ctrl_p) key = static_cast<uint8_t>(raw_key(k) & 0x1F);
        keys.push_back(key);
        put(k, shown(key));
        // The key is echoed before the size check, so the list never holds more than max-1 keys:
        // with max 3 the third key appears and is erased at once.
        if (keys.size() >= max) take_back();
    }
}

void new_definition_prompt(Installer& k, char digit) {
    put(k, "\r\nNew definition: (<BS> edits, <CR> saves; use ^P to enter these)\r\n[");
    put(k, std::string(1, digit));
    put(k, "]");
}

void zap(Installer& k, KeyArea which) {
    auto area = area_bytes(k.working, which);
    // The free count is recomputed after the wipe because its word at the start of the area was
    // zeroed with the rest.
    std::fill(area.begin(), area.end(), uint8_t{0});
    recompute_free(k.working, which);
}

uint16_t free_count(Installer& k, KeyArea which) {
    recompute_free(k.working, which);
    auto area = area_bytes(k.working, which);
    // After recompute_free the area's first two bytes hold the free count, read here as a
    // little-endian word.
    return static_cast<uint16_t>(area[0] | area[1] << 8);
}

void edit_macro_keys(Installer& k) {
    for (;;) {
        put(k, "\r\n\r\n\r\nMacro Keys:  (" + hex4(free_count(k, KeyArea::macro_keys)) + " bytes free)");
        for (size_t n = 0; n < macro_key_count; ++n) {
            put(k, "\r\n[Esc-" + std::to_string(n) + "]" +
                       definition_text(definition_keys(k.working, KeyArea::macro_keys, n), true));
        }
        put(k, "\r\n\r\nSelect key <0-9>, <Z>ap, or <CR> to exit:  ");
        uint8_t key;
        do {
            key = menu_key(k);
            // Only Z, a digit or Enter leaves this loop; other keys are ignored without any
            // output.
            if (key == key_enter) return;
        } while (key != 'Z' && (key < '0' || key > '9'));
        if (key == 'Z') {
            zap(k, KeyArea::macro_keys);
            continue;
        }
        new_definition_prompt(k, static_cast<char>(key));
        std::vector<uint8_t> keys = read_definition(k, macro_key_max_length);
        put(k, "\r\nChoose <N>o-repeat or <Q>uiet if desired:  ");
        uint8_t choice = menu_key(k);
        put(k, shown(choice));
        // Any key other than N or Q leaves the definition without flags.
        DefinitionFlags flags = choice == 'N'   ? DefinitionFlags::no_repeat
                                : choice == 'Q' ? DefinitionFlags::quiet
                                                : DefinitionFlags::none;
        // Too long for the space left: the key is left empty, without a message.
        replace_definition(k.working, KeyArea::macro_keys, static_cast<size_t>(key - '0'), keys,
                           flags);
    }
}

void edit_function_keys(Installer& k) {
    constexpr std::array<std::string_view, 4> range_names = {"", "Shft-", "Ctrl-", "Alt-"};
    for (;;) {
        put(k, "\r\n\r\n\r\n");
        // fkey_range is 0, 10, 20 or 30, so dividing by ten picks the range name.
        put(k, range_names[k.fkey_range / 10]);
        put(k, "Function keys:  (" + hex4(free_count(k, KeyArea::function_keys)) + " bytes free)");
        for (size_t n = 0; n < 10; ++n) {
            // The tenth key is labelled F0, since (9+1)%10 is 0.
            put(k, "\r\n[F" + std::to_string((n + 1) % 10) + "]" +
                       definition_text(definition_keys(k.working, KeyArea::function_keys,
                                                       k.fkey_range + n),
                                       false));
        }
        put(k,
            "\r\n\r\nSelect: range <N>ormal, <S>hift, <C>trl, <A>lt;\r\n"
            "        key <1-0>, <Z>ap ALL, or <CR> to exit:  ");
        size_t number = 0;  // 1 to 10 once a key is chosen
        char digit = 0;
        while (number == 0) {
            const uint8_t key = menu_key(k);
            // The range is looked up before Enter is tested; Enter is not in "NSCA", so the order
            // does not change the outcome.
            const size_t range = std::string_view("NSCA").find(static_cast<char>(key));
            if (key == key_enter) return;
            if (key == 'Z') {
                zap(k, KeyArea::function_keys);
                // Leaving with number still 0 skips the definition prompt and redraws the list.
                break;
            }
            if (range != std::string_view::npos) {
                // A range letter only switches which ten definitions are listed and edited; it
                // starts no definition.
                k.fkey_range = static_cast<uint8_t>(10 * range);
                break;
            }
            if (key >= '1' && key <= '9') {
                number = key - '0';
                digit = static_cast<char>(key);
            } else if (key == '0' || key == ':') {
                number = 10;
                digit = '0';
            }
        }
        if (number == 0) continue;
        new_definition_prompt(k, digit);
        std::vector<uint8_t> keys = read_definition(k, function_key_max_length);
        // The definition index is the range base plus the key: Ctrl range (20) with key 0 (number
        // 10) gives index 29.
        replace_definition(k.working, KeyArea::function_keys, k.fkey_range + number - 1, keys,
                           DefinitionFlags::quiet);
    }
}

// Reads or writes a key area's file, or edits it; R and W come back to this menu.
void key_area_menu(Installer& k, KeyArea which) {
    const bool macros = which == KeyArea::macro_keys;
    const DefinitionFile& f = macros ? macro_file : function_file;
    for (;;) {
        sub_menu_header(k, macros ? "MACRO KEYS:" : "FUNCTION KEYS:", "  ");
        uint8_t key;
        do key = menu_key(k);
        while (key != 'R' && key != 'W' && key != 'E' && key != key_enter);
        if (key == key_enter) return;
        if (key == 'E') {
            // After editing, control goes back to the caller, not to this sub-menu.
            macros ? edit_macro_keys(k) : edit_function_keys(k);
            return;
        }
        auto area = area_bytes(k.working, which);
        if (key == 'R') {
            std::vector<uint8_t> image = read_definition_file(k, f);
            if (image.empty()) continue;
            // The version word takes the free word's place until the count is recomputed.
            std::copy(image.begin(), image.end(), area.begin());
            recompute_free(k.working, which);
        } else {
            // The free word is brought up to date before the copy so the written body is current,
            // though its first two bytes are then replaced by the version.
            recompute_free(k.working, which);
            write_definition_file(k, f, std::vector<uint8_t>(area.begin(), area.end()));
        }
    }
}

void graphics_list(Installer& k) {
    for (unsigned code = 0x80; code <= 0xFF; ++code) {
        // Sixteen codes per row, so the 128 codes from 0x80 fill eight rows.
        if (code % 16 == 0) put(k, crlf);
        put(k, hex2(static_cast<uint8_t>(code)) + "-");
        put(k, std::string(1, static_cast<char>(code)));
        if (code % 16 != 15) put(k, " ");
    }
}

std::string graphics_entry(uint8_t ch) {
    // A free entry is shown blank and 0x80 as the letter C; every other code is shown as its own
    // character.
    if (ch == graphics_entry_free) return " ";
    if (ch == 0x80) return "C";
    return std::string(1, static_cast<char>(ch));
}

// A new character for one entry: Enter keeps it, 80-FF is stored (FF frees it), a
// smaller value asks again, and a key that is no hex digit lists the characters.
void graphics_choose(Installer& k, uint8_t& entry) {
    for (;;) {
        put(k, "\r\nNew key <#> (type ? for list):  ");
        uint8_t key = echo_key(k);
        if (key == key_enter) return;
        // Only uppercase hex digits are taken; any other key, including '?', prints the character
        // list and asks again.
        bool first_is_hex = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F');
        if (!first_is_hex) {
            graphics_list(k);
            continue;
        }
        uint8_t second = echo_key(k);
        bool second_is_hex = (second >= '0' && second <= '9') || (second >= 'A' && second <= 'F');
        if (!second_is_hex) {
            graphics_list(k);
            continue;
        }
        auto value = [](uint8_t c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
        int code = value(key) << 4 | value(second);
        // A value below 0x80 is not stored and the prompt repeats.
        if (code >= 0x80) {
            entry = static_cast<uint8_t>(code);
            return;
        }
    }
}

}  // namespace

void printer_menu(Installer& k) {
    sub_menu_header(k, "PRINTER INSTALLATION:", " ");
    uint8_t key;
    do key = menu_key(k);
    while (key != 'R' && key != 'W' && key != 'E' && key != key_enter);
    auto section = printer_section(k.working);
    if (key == 'R') {
        std::vector<uint8_t> image = read_definition_file(k, printer_file);
        // The first printer_file_body (16) bytes of the file are skipped; only the section that
        // follows is copied into the block.
        if (!image.empty()) std::copy_n(image.begin() + printer_file_body, section.size(), section.begin());
    } else if (key == 'W') {
        // The header is all zeros apart from the version word that write_definition_file puts into
        // its first two bytes.
        std::vector<uint8_t> image(printer_file_size, 0);
        std::copy(section.begin(), section.end(), image.begin() + printer_file_body);
        write_definition_file(k, printer_file, std::move(image));
    } else if (key == 'E') {
        edit_printer(k);
    }
}

void macro_keys_menu(Installer& k) { key_area_menu(k, KeyArea::macro_keys); }
void function_keys_menu(Installer& k) { key_area_menu(k, KeyArea::function_keys); }

void graphics_screen(Installer& k) {
    auto& table = k.working.graphics_table;
    constexpr std::string_view keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345";
    // Entry 31 cannot be chosen by a key and is drawn in its own form, numbered 6, after the 31
    // lettered and numbered entries.
    constexpr size_t choosable = 31;  // the last entry, (6), is the catch-all
    for (;;) {
        put(k, "\r\n\r\n\r\nGRAPHICS CHARACTERS:");
        for (size_t i = 0; i < table.size(); ++i) {
            if (i % 8 == 0) put(k, "\r\n ");
            if (i == choosable) {
                put(k, "     (6  " + graphics_entry(table[i]) + ")");
                continue;
            }
            // Every entry except the first in a row of eight is set apart from the one before it
            // by six spaces.
            if (i % 8 != 0) put(k, "      ");
            put(k, std::string(1, keys[i]) + "  " + graphics_entry(table[i]));
        }
        put(k, "\r\nSelect key <A-5>, <-> to clear, or <CR> to exit:  ");
        for (;;) {
            uint8_t key = menu_key(k);
            if (key == key_enter) return;
            if (key == '-') {
                // Clearing frees only the 31 choosable entries; the catch-all entry keeps its
                // value.
                std::fill_n(table.begin(), choosable, graphics_entry_free);
                break;
            }
            // Letters map to 0-25 and digit keys to code minus 0x17, so '1' (0x31) gives 26 and
            // '5' (0x35) gives 30; results outside 0-30 are ignored.
            int entry = key >= 'A' ? key - 'A' : key - 0x17;
            if (entry < 0 || entry >= static_cast<int>(choosable)) continue;
            graphics_choose(k, table[static_cast<size_t>(entry)]);
            break;
        }
    }
}

}  // namespace koz::installer
