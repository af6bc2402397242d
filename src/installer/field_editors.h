// Keys, prompts and the field editors every installer screen is built from. Each editor
// prints the field's value, then " :", and reads a new value; Enter as the first key
// keeps the value, and a wrong entry prints "?" and a bell and asks again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "installer/installer.h"

namespace koz::installer {

inline constexpr uint8_t key_ctrl_c = 0x03;
inline constexpr uint8_t key_backspace = 0x08;
inline constexpr uint8_t key_enter = 0x0D;
inline constexpr uint8_t key_ctrl_p = 0x10;
inline constexpr uint8_t key_esc = 0x1B;
inline constexpr uint8_t key_del = 0x7F;

inline constexpr std::string_view crlf = "\r\n";

void put(Installer& k, std::string_view text);
// Two hex digits, upper case.
std::string hex2(uint8_t value);
std::string hex4(uint16_t value);
// A control character as ^ and the character 0x40 above it; anything else as itself.
std::string shown(uint8_t ch);

// One key, extended keys skipped; no ^C check, no case change.
uint8_t raw_key(Installer& k);
// One key with the ^C check (" * Aborted *" and the end of the program), a-z upper-cased.
uint8_t menu_key(Installer& k);
// menu_key, echoed unless it is Enter.
uint8_t echo_key(Installer& k);
// Ignores every key but Esc; with ctrl_c_aborts, ^C still ends the program.
void wait_for_esc(Installer& k, bool ctrl_c_aborts);
// Two line ends, "...Press <Esc> to see Main Menu", and the wait for Esc.
void press_esc_for_menu(Installer& k);
// A prompt of a screen: on a new line, followed by two spaces.
void prompt(Installer& k, std::string_view text);
// A line of at most `max` characters, echoed, Backspace edits; empty when cancelled.
std::string read_line(Installer& k, size_t max);

void edit_logical(Installer& k, uint8_t& field);
void edit_hex(Installer& k, uint8_t& field);
void edit_decimal(Installer& k, uint8_t& field);
void edit_character(Installer& k, uint8_t& field);
void edit_text(Installer& k, std::span<uint8_t> field);
void edit_fixed_bytes(Installer& k, std::span<uint8_t> field);
// A length byte followed by its maximum of bytes.
void edit_variable_bytes(Installer& k, std::span<uint8_t> field);
void edit_decimal_list(Installer& k, std::span<uint8_t> field);

}  // namespace koz::installer
