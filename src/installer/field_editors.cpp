/*
 * Layers keyboard input on the console and builds the field editors on it. raw_key skips extended
 * keys, menu_key adds the ^C abort and upper-casing, and echo_key adds the echo; every editor
 * reads its keys through echo_key. Most editors print the current value and hand one attempt to
 * until_accepted, which repeats the attempt after a wrong entry. A field passed through
 * until_accepted is written only by an attempt that ends as stored. An Aborted thrown by ^C passes
 * out of any editor to its caller.
 */
#include "installer/field_editors.h"

#include <algorithm>
#include <array>
#include <optional>

namespace koz::installer {

namespace {

// Printed after a rejected attempt: a question mark, a bell and a new line, so the next " :"
// starts a fresh line.
constexpr std::string_view wrong_entry = "?\a\r\n";

// Only upper-case A-F are accepted here, but keys arrive through echo_key, which has already
// turned a-f into A-F.
std::optional<uint8_t> hex_value(uint8_t key) {
    if (key >= '0' && key <= '9') return static_cast<uint8_t>(key - '0');
    if (key >= 'A' && key <= 'F') return static_cast<uint8_t>(key - 'A' + 10);
    return std::nullopt;
}

bool is_digit(uint8_t key) { return key >= '0' && key <= '9'; }

// keep is Enter as the first key with the field untouched, stored means the field was written, and
// wrong means try again.
enum class Entry { keep, stored, wrong };

// Prints " :" and runs one attempt until it is not wrong.
template <typename Attempt>
void until_accepted(Installer& k, Attempt attempt) {
    for (;;) {
        put(k, " :");
        if (attempt() != Entry::wrong) return;
        put(k, wrong_entry);
    }
}

// Two echoed hex digits after a first key already read; nullopt when either is wrong.
std::optional<uint8_t> hex_pair(Installer& k, uint8_t first) {
    // When the first key is not hex, the second key is never read. Example: 'A' then '3' gives
    // 0xA3.
    auto high = hex_value(first);
    if (!high) return std::nullopt;
    auto low = hex_value(echo_key(k));
    if (!low) return std::nullopt;
    return static_cast<uint8_t>(*high << 4 | *low);
}

}  // namespace

void put(Installer& k, std::string_view text) { k.console.write(text); }

// The high nibble picks the first digit and the low nibble the second: 0x3C gives "3C".
std::string hex2(uint8_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

std::string hex4(uint16_t value) {
    return hex2(static_cast<uint8_t>(value >> 8)) + hex2(static_cast<uint8_t>(value & 0xFF));
}

std::string shown(uint8_t ch) {
    // 0x01 gives "^A" and 0x1B gives "^["; 0x7F and above stay single characters.
    if (ch < 0x20) return {'^', static_cast<char>(ch + 0x40)};
    return std::string(1, static_cast<char>(ch));
}

uint8_t raw_key(Installer& k) {
    for (;;) {
        uint8_t key = k.console.read_key();
        // A zero marks an extended key, and its code arrives as a second read. Both reads are
        // discarded and the loop waits for an ordinary key.
        if (key != 0) return key;
        k.console.read_key();  // the extended key's code, ignored with it
    }
}

namespace {

// One key; ^C says so and ends the program.
uint8_t key_unless_aborted(Installer& k) {
    const uint8_t key = raw_key(k);
    if (key == key_ctrl_c) {
        put(k, " * Aborted *\r\n");
        // Not caught here: run_menus catches it, and the file is not written.
        throw Aborted{};
    }
    return key;
}

}  // namespace

uint8_t menu_key(Installer& k) {
    uint8_t key = key_unless_aborted(k);
    // Subtracting 0x20 turns 'q' (0x71) into 'Q' (0x51), so callers compare against upper case
    // only.
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 0x20);
    return key;
}

uint8_t echo_key(Installer& k) {
    uint8_t key = menu_key(k);
    if (key != key_enter) put(k, shown(key));
    return key;
}

void wait_for_esc(Installer& k, bool ctrl_c_aborts) {
    while ((ctrl_c_aborts ? menu_key(k) : raw_key(k)) != key_esc) {
    }
}

void press_esc_for_menu(Installer& k) {
    put(k, "\r\n\r\n...Press <Esc> to see Main Menu");
    wait_for_esc(k, true);
}

void prompt(Installer& k, std::string_view text) {
    put(k, crlf);
    put(k, text);
    put(k, "  ");
}

std::string read_line(Installer& k, size_t max) {
    std::string line;
    for (;;) {
        uint8_t key = key_unless_aborted(k);
        if (key == key_enter) {
            put(k, "\r");
            return line;
        }
        if (key == key_backspace || key == key_del) {
            if (!line.empty()) {
                line.pop_back();
                put(k, "\b \b");
            }
        } else if (key == key_esc) {
            // Start the line again, as DOS line input does.
            line.clear();
            put(k, "\\\r\n");
        } else if (key < 0x20 || line.size() >= max) {
            put(k, "\a");
        } else {
            line += static_cast<char>(key);
            put(k, std::string(1, static_cast<char>(key)));
        }
    }
}

void edit_logical(Installer& k, uint8_t& field) {
    put(k, is_yes(field) ? "Y" : "N");
    until_accepted(k, [&] {
        uint8_t key = echo_key(k);
        if (key == key_enter) return Entry::keep;
        if (key != 'Y' && key != 'N') return Entry::wrong;
        // Stored as logical_true or logical_false, not as the letters.
        field = key == 'Y' ? logical_true : logical_false;
        return Entry::stored;
    });
}

void edit_hex(Installer& k, uint8_t& field) {
    put(k, hex2(field));
    until_accepted(k, [&] {
        uint8_t key = echo_key(k);
        if (key == key_enter) return Entry::keep;
        auto value = hex_pair(k, key);
        if (!value) return Entry::wrong;
        field = *value;
        return Entry::stored;
    });
}

void edit_decimal(Installer& k, uint8_t& field) {
    put(k, std::to_string(field));
    until_accepted(k, [&] {
        unsigned value = 0;
        for (int digits = 0; digits < 3;) {
            uint8_t key = echo_key(k);
            if (key == key_enter) {
                // Enter with no digits keeps the field. After one or two digits, Enter ends the
                // number early, and a third digit ends it without Enter.
                if (digits == 0) return Entry::keep;
                break;
            }
            if (!is_digit(key)) return Entry::wrong;
            value = value * 10 + (key - '0');
            ++digits;
        }
        // Three digits can reach 999, so 300 is rejected while 255 is stored.
        if (value > 255) return Entry::wrong;
        field = static_cast<uint8_t>(value);
        return Entry::stored;
    });
}

void edit_character(Installer& k, uint8_t& field) {
    put(k, shown(field));
    put(k, " :");
    uint8_t key = echo_key(k);
    // There is no retry and no check: any key but Enter becomes the value, control keys included.
    if (key != key_enter) field = key;
}

void edit_text(Installer& k, std::span<uint8_t> field) {
    for (uint8_t ch : field) put(k, shown(ch));
    until_accepted(k, [&] {
        std::array<uint8_t, 64> entered;
        size_t count = 0;
        while (count < field.size()) {
            uint8_t key = echo_key(k);
            if (key == key_enter) {
                if (count == 0) return Entry::keep;
                break;
            }
            // Only the first key may be a control character; a later one rejects the attempt.
            if (count > 0 && key < 0x20) return Entry::wrong;
            entered[count++] = key;
        }
        // Unused bytes become spaces: "AB" then Enter in a 3-byte field stores "AB ".
        std::fill(field.begin(), field.end(), uint8_t{' '});
        std::copy_n(entered.begin(), count, field.begin());
        return Entry::stored;
    });
}

void edit_fixed_bytes(Installer& k, std::span<uint8_t> field) {
    for (uint8_t byte : field) put(k, hex2(byte));
    until_accepted(k, [&] {
        std::array<uint8_t, 64> entered{};
        for (size_t i = 0; i < field.size(); ++i) {
            uint8_t key = echo_key(k);
            if (key == key_enter) {
                if (i == 0) return Entry::keep;
                break;  // the rest stays zero
            }
            auto value = hex_pair(k, key);
            if (!value) return Entry::wrong;
            entered[i] = *value;
        }
        // entered starts zeroed, so 01 02 then Enter in a 6-byte field stores 01 02 00 00 00 00.
        std::copy_n(entered.begin(), field.size(), field.begin());
        return Entry::stored;
    });
}

void edit_variable_bytes(Installer& k, std::span<uint8_t> field) {
    const size_t max = field.size() - 1;
    put(k, std::string("(").append(hex2(field[0])).append(")"));
    for (size_t i = 0; i < std::min<size_t>(field[0], max); ++i) put(k, hex2(field[1 + i]));
    until_accepted(k, [&] {
        put(k, "(");
        uint8_t key = echo_key(k);
        if (key == key_enter) return Entry::keep;
        auto length = hex_pair(k, key);
        if (!length) return Entry::wrong;
        put(k, ")");
        // A length larger than the bytes after field[0] is rejected before any byte is read.
        if (*length > max) return Entry::wrong;
        std::array<uint8_t, 256> entered;
        for (size_t i = 0; i < *length; ++i) {
            auto value = hex_pair(k, echo_key(k));
            if (!value) return Entry::wrong;
            entered[i] = *value;
        }
        field[0] = *length;
        // Example: a 5-byte field (max 4) given (03) AA BB CC stores 03 AA BB CC and keeps its
        // last byte. A length of 00 stores an empty value.
        std::copy_n(entered.begin(), *length, field.begin() + 1);
        return Entry::stored;
    });
}

void edit_decimal_list(Installer& k, std::span<uint8_t> field) {
    for (uint8_t& value : field) {
        edit_decimal(k, value);
        put(k, "...   ");
    }
}

}  // namespace koz::installer
