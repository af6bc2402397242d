// The editor's whole configuration: one fixed-layout record of bytes that lives in the
// editor's initialized data and is patched inside the executable by the installer.
// Every multi-byte value is kept as raw bytes so the host's byte order never matters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace koz {

inline constexpr size_t installation_block_size = 0x778;

// Signature "KINST" and layout version 1.22: the installer finds the block by these 7 bytes.
inline constexpr std::array<uint8_t, 7> block_key = {'K', 'I', 'N', 'S', 'T', 0x01, 0x22};

// Logical bytes: these two values are written; any non-zero byte reads as yes.
inline constexpr uint8_t logical_true = 0xFF;
inline constexpr uint8_t logical_false = 0x00;
constexpr bool is_yes(uint8_t logical) { return logical != 0; }

// Definition areas: the free word, then the list of length-prefixed definitions. Each
// area is its byte budget plus one length byte per definition plus the free word.
inline constexpr size_t macro_key_count = 10;
inline constexpr size_t macro_key_budget = 1012;
inline constexpr size_t macro_key_max_length = 0x80;
inline constexpr size_t macro_area_offset = 0x158;
inline constexpr size_t macro_area_size = 0x400;
inline constexpr size_t function_key_count = 40;
inline constexpr size_t function_key_budget = 470;
inline constexpr size_t function_key_max_length = 0x20;
inline constexpr size_t function_key_area_offset = 0x558;
inline constexpr size_t function_key_area_size = 0x200;
static_assert(macro_area_size == 2 + macro_key_count + macro_key_budget);
static_assert(function_key_area_size == 2 + function_key_count + function_key_budget);

// The printer section is exactly the body of a printer-definition file.
inline constexpr size_t printer_section_offset = 0x58;
inline constexpr size_t printer_section_size = 0xD9;

inline constexpr size_t graphics_table_size = 32;
inline constexpr uint8_t graphics_entry_free = 0xFF;
// Text code 0x80 + i stands for the PC character in graphics table entry i.
inline constexpr uint8_t first_graphics_code = 0x80;
// Entries a file read or a paste may take for a new character; the last is the catch-all.
inline constexpr size_t graphics_entries_for_text = graphics_table_size - 1;
// What a graphics code whose entry is free stands for on screen, on paper and in a saved file.
inline constexpr uint8_t graphics_free_stand_in = 0xB1;
using GraphicsTable = std::array<uint8_t, graphics_table_size>;

// The text code of PC character `pc` (above 0x7F): its table entry, or a free entry taken for
// it. nullopt when no entry is left, and for 0xFF, which marks a free entry and so can never
// stand in the table for itself.
constexpr std::optional<uint8_t> graphics_code_for(GraphicsTable& table, uint8_t pc) {
    if (pc == graphics_entry_free) return std::nullopt;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == pc) return static_cast<uint8_t>(first_graphics_code + i);
    for (size_t i = 0; i < graphics_entries_for_text; ++i) {
        if (table[i] == graphics_entry_free) {
            table[i] = pc;
            return static_cast<uint8_t>(first_graphics_code + i);
        }
    }
    return std::nullopt;
}

using Word = std::array<uint8_t, 2>;  // 16-bit, low byte first

constexpr uint16_t get_word(const Word& w) {
    return static_cast<uint16_t>(w[0] | (w[1] << 8));
}
constexpr void set_word(Word& w, uint16_t value) {
    w[0] = static_cast<uint8_t>(value & 0xFF);
    w[1] = static_cast<uint8_t>(value >> 8);
}

struct InstallationBlock {
    // Header
    std::array<uint8_t, 5> signature;
    std::array<uint8_t, 2> version;
    uint8_t not_installed;

    // Installation
    uint8_t clock_speed;
    uint8_t ibm_compatible;
    uint8_t screen_columns;
    uint8_t screen_lines;
    uint8_t fast_scroll;
    uint8_t hscroll_delay;
    uint8_t normal_color;
    uint8_t header_color;
    uint8_t highlight_color;
    uint8_t thin_font;
    uint8_t snow_removal;
    std::array<uint8_t, 5> reserved_13;

    // User options
    uint8_t make_backups;
    uint8_t use_eof_marker;
    uint8_t default_file_mode;
    std::array<uint8_t, 3> auto_type1;
    uint8_t auto_mode1;
    std::array<uint8_t, 3> auto_type2;
    uint8_t auto_mode2;
    uint8_t command_drive;
    uint8_t default_insert;
    uint8_t default_ruler;
    uint8_t default_hcr_display;
    uint8_t default_hyphenation;
    uint8_t default_ignore_case;
    uint8_t left_margin;
    uint8_t right_margin;
    uint8_t suppress_header;
    uint8_t scroll_overlap;
    uint8_t bell_on_error;
    uint8_t bs_deletes_left;
    uint8_t del_deletes_right;
    uint8_t tab_spacing_mask;
    std::array<uint8_t, 8> variable_tabs;
    uint8_t time_ampm;
    uint8_t date_day_month;
    uint8_t wildcard_char;
    uint8_t block_marker_code;
    std::array<uint8_t, 6> toggle_codes;
    std::array<uint8_t, 6> switch_codes;
    std::array<uint8_t, 15> reserved_49;

    // Printer
    std::array<uint8_t, 16> printer_id;
    uint8_t ibm_graphics_printer;
    uint8_t lf_after_cr;
    uint8_t page_length;
    uint8_t top_margin;
    uint8_t left_margin_print;
    std::array<uint8_t, 33> printer_init;     // length byte + 32
    std::array<uint8_t, 19> printer_uninit;   // length byte + 18
    std::array<uint8_t, 96> toggle_strings;   // 12 x (length byte + 7): on, off per toggle
    std::array<uint8_t, 48> switch_strings;   // 6 x (length byte + 7)
    std::array<uint8_t, 39> reserved_131;

    // Macro keys
    Word macro_free;
    std::array<uint8_t, 1022> macro_defs;

    // Function keys
    Word fkey_free;
    std::array<uint8_t, 510> fkey_defs;

    GraphicsTable graphics_table;
};

static_assert(std::is_standard_layout_v<InstallationBlock>);
static_assert(std::is_trivially_copyable_v<InstallationBlock>);
static_assert(alignof(InstallationBlock) == 1);
static_assert(sizeof(InstallationBlock) == installation_block_size);
static_assert(offsetof(InstallationBlock, signature) == 0x00);
static_assert(offsetof(InstallationBlock, version) == 0x05);
static_assert(offsetof(InstallationBlock, not_installed) == 0x07);
static_assert(offsetof(InstallationBlock, clock_speed) == 0x08);
static_assert(offsetof(InstallationBlock, ibm_compatible) == 0x09);
static_assert(offsetof(InstallationBlock, screen_columns) == 0x0A);
static_assert(offsetof(InstallationBlock, screen_lines) == 0x0B);
static_assert(offsetof(InstallationBlock, fast_scroll) == 0x0C);
static_assert(offsetof(InstallationBlock, hscroll_delay) == 0x0D);
static_assert(offsetof(InstallationBlock, normal_color) == 0x0E);
static_assert(offsetof(InstallationBlock, header_color) == 0x0F);
static_assert(offsetof(InstallationBlock, highlight_color) == 0x10);
static_assert(offsetof(InstallationBlock, thin_font) == 0x11);
static_assert(offsetof(InstallationBlock, snow_removal) == 0x12);
static_assert(offsetof(InstallationBlock, reserved_13) == 0x13);
static_assert(offsetof(InstallationBlock, make_backups) == 0x18);
static_assert(offsetof(InstallationBlock, use_eof_marker) == 0x19);
static_assert(offsetof(InstallationBlock, default_file_mode) == 0x1A);
static_assert(offsetof(InstallationBlock, auto_type1) == 0x1B);
static_assert(offsetof(InstallationBlock, auto_mode1) == 0x1E);
static_assert(offsetof(InstallationBlock, auto_type2) == 0x1F);
static_assert(offsetof(InstallationBlock, auto_mode2) == 0x22);
static_assert(offsetof(InstallationBlock, command_drive) == 0x23);
static_assert(offsetof(InstallationBlock, default_insert) == 0x24);
static_assert(offsetof(InstallationBlock, default_ruler) == 0x25);
static_assert(offsetof(InstallationBlock, default_hcr_display) == 0x26);
static_assert(offsetof(InstallationBlock, default_hyphenation) == 0x27);
static_assert(offsetof(InstallationBlock, default_ignore_case) == 0x28);
static_assert(offsetof(InstallationBlock, left_margin) == 0x29);
static_assert(offsetof(InstallationBlock, right_margin) == 0x2A);
static_assert(offsetof(InstallationBlock, suppress_header) == 0x2B);
static_assert(offsetof(InstallationBlock, scroll_overlap) == 0x2C);
static_assert(offsetof(InstallationBlock, bell_on_error) == 0x2D);
static_assert(offsetof(InstallationBlock, bs_deletes_left) == 0x2E);
static_assert(offsetof(InstallationBlock, del_deletes_right) == 0x2F);
static_assert(offsetof(InstallationBlock, tab_spacing_mask) == 0x30);
static_assert(offsetof(InstallationBlock, variable_tabs) == 0x31);
static_assert(offsetof(InstallationBlock, time_ampm) == 0x39);
static_assert(offsetof(InstallationBlock, date_day_month) == 0x3A);
static_assert(offsetof(InstallationBlock, wildcard_char) == 0x3B);
static_assert(offsetof(InstallationBlock, block_marker_code) == 0x3C);
static_assert(offsetof(InstallationBlock, toggle_codes) == 0x3D);
static_assert(offsetof(InstallationBlock, switch_codes) == 0x43);
static_assert(offsetof(InstallationBlock, reserved_49) == 0x49);
static_assert(offsetof(InstallationBlock, printer_id) == 0x58);
static_assert(offsetof(InstallationBlock, ibm_graphics_printer) == 0x68);
static_assert(offsetof(InstallationBlock, lf_after_cr) == 0x69);
static_assert(offsetof(InstallationBlock, page_length) == 0x6A);
static_assert(offsetof(InstallationBlock, top_margin) == 0x6B);
static_assert(offsetof(InstallationBlock, left_margin_print) == 0x6C);
static_assert(offsetof(InstallationBlock, printer_init) == 0x6D);
static_assert(offsetof(InstallationBlock, printer_uninit) == 0x8E);
static_assert(offsetof(InstallationBlock, toggle_strings) == 0xA1);
static_assert(offsetof(InstallationBlock, switch_strings) == 0x101);
static_assert(offsetof(InstallationBlock, reserved_131) == 0x131);
static_assert(offsetof(InstallationBlock, macro_free) == macro_area_offset);
static_assert(offsetof(InstallationBlock, macro_defs) == 0x15A);
static_assert(offsetof(InstallationBlock, fkey_free) == function_key_area_offset);
static_assert(offsetof(InstallationBlock, fkey_defs) == 0x55A);
static_assert(offsetof(InstallationBlock, graphics_table) == 0x758);
static_assert(offsetof(InstallationBlock, reserved_131) ==
              printer_section_offset + printer_section_size);

namespace detail {

// Text(n): the characters, then spaces up to n, no terminator.
template <size_t N, size_t M>
constexpr std::array<uint8_t, N> text(const char (&s)[M]) {
    static_assert(M - 1 <= N);
    std::array<uint8_t, N> out{};
    out.fill(' ');
    for (size_t i = 0; i + 1 < M; ++i) out[i] = static_cast<uint8_t>(s[i]);
    return out;
}

}  // namespace detail

// The distribution values. Both free words are 0 here: start-up recomputes them.
constexpr InstallationBlock default_installation_block() {
    InstallationBlock b{};
    std::copy(block_key.begin(), block_key.begin() + 5, b.signature.begin());
    std::copy(block_key.begin() + 5, block_key.end(), b.version.begin());
    b.not_installed = logical_true;

    b.clock_speed = 0x48;
    b.ibm_compatible = logical_true;
    b.screen_columns = 80;
    b.screen_lines = 25;
    b.fast_scroll = logical_false;
    b.hscroll_delay = 0x40;
    b.normal_color = 0x07;
    b.header_color = 0x7F;
    b.highlight_color = 0x70;
    b.thin_font = logical_true;
    b.snow_removal = logical_false;

    b.make_backups = logical_true;
    b.use_eof_marker = logical_false;
    b.default_file_mode = 'A';
    b.auto_type1 = detail::text<3>("ASM");
    b.auto_mode1 = 'N';
    b.auto_type2 = detail::text<3>("...");
    b.auto_mode2 = '.';
    b.command_drive = '@';
    b.default_insert = logical_false;
    b.default_ruler = logical_false;
    b.default_hcr_display = logical_true;
    b.default_hyphenation = logical_true;
    b.default_ignore_case = logical_false;
    b.left_margin = 1;
    b.right_margin = 66;
    b.suppress_header = logical_false;
    b.scroll_overlap = 2;
    b.bell_on_error = logical_false;
    b.bs_deletes_left = logical_false;
    b.del_deletes_right = logical_false;
    b.tab_spacing_mask = 7;
    b.variable_tabs = {6, 15, 35, 55, 0, 0, 0, 0};
    b.time_ampm = logical_true;
    b.date_day_month = logical_false;
    b.wildcard_char = '_';
    b.block_marker_code = 0x00;
    b.toggle_codes = {0x02, 0x04, 0x13, 0x19, 0x14, 0x16};  // ^B ^D ^S ^Y ^T ^V
    b.switch_codes = {0x11, 0x17, 0x05, 0x12, 0x01, 0x0E};  // ^Q ^W ^E ^R ^A ^N

    b.printer_id = detail::text<16>("Teletype");
    b.ibm_graphics_printer = logical_false;
    b.lf_after_cr = logical_true;
    b.page_length = 56;
    b.top_margin = 0;
    b.left_margin_print = 0;

    // Keys A-Z, then 1-5, then the catch-all entry.
    b.graphics_table = {
        0xC9, 0xCB, 0xBB, 0xF6, 0xF1, 0xF3, 0xF2, 0x9B,  // A-H
        0xCC, 0xCE, 0xB9, 0xDB, 0xDF, 0xFE, 0xDC, 0x9C,  // I-P
        0xC8, 0xCA, 0xBC, 0xFF, 0xFF, 0xFF, 0xFF, 0x9D,  // Q-X
        0xCD, 0xBA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1,  // Y, Z, 1-5, (6)
    };
    return b;
}

// One terminal control string in a fixed slot: a length byte, then up to 15 bytes of
// which the first `length` count. Length 0 means the terminal cannot do it.
struct TerminalString {
    static constexpr size_t capacity = 15;
    uint8_t length;
    std::array<uint8_t, capacity> bytes;

    // The significant bytes; a length beyond the slot is clipped to it.
    constexpr std::span<const uint8_t> sequence() const {
        return {bytes.data(), std::min<size_t>(length, capacity)};
    }
};
static_assert(sizeof(TerminalString) == 16);

// Lies directly after the block; the installer leaves it alone. Eight 16-byte slots in
// storage order, then the autowrap flag: 129 bytes.
struct TerminalTable {
    TerminalString clear_screen;
    TerminalString clear_screen_at_exit;
    TerminalString erase_to_eol;
    TerminalString insert_line;
    TerminalString delete_line;
    TerminalString reverse_video;
    TerminalString normal_video;
    // The row goes into bytes 3-4 and the column into bytes 6-7 (counting from 1).
    TerminalString cursor_position;
    // 0xFF: the terminal wraps by itself after its last column; 0: send CR LF.
    uint8_t terminal_autowrap;
};
static_assert(std::is_standard_layout_v<TerminalTable>);
static_assert(std::is_trivially_copyable_v<TerminalTable>);
static_assert(offsetof(TerminalTable, cursor_position) == 7 * sizeof(TerminalString));
static_assert(offsetof(TerminalTable, terminal_autowrap) == 8 * sizeof(TerminalString));
static_assert(sizeof(TerminalTable) == 129);

namespace detail {

template <size_t M>
constexpr TerminalString escape(const char (&tail)[M]) {
    static_assert(M <= TerminalString::capacity);
    TerminalString s{};
    s.length = static_cast<uint8_t>(M);  // ESC plus the tail without its terminator
    s.bytes[0] = 0x1B;
    for (size_t i = 0; i + 1 < M; ++i) s.bytes[i + 1] = static_cast<uint8_t>(tail[i]);
    return s;
}

}  // namespace detail

constexpr TerminalTable default_terminal_table() {
    TerminalTable t{};
    t.clear_screen = detail::escape("[2J");
    t.clear_screen_at_exit = detail::escape("[2J");
    t.erase_to_eol = detail::escape("[0K");
    t.insert_line = detail::escape("[1L");
    t.delete_line = detail::escape("[1M");
    t.reverse_video = detail::escape("[7m");
    t.normal_video = detail::escape("[0m");
    t.cursor_position = detail::escape("[00;00H");
    t.terminal_autowrap = logical_true;
    return t;
}

// The 8x8 font loaded for the 43/50-row mode: codes 0x20-0x7F, 8 bytes per glyph, top
// scan line first, bit 7 the leftmost pixel.
inline constexpr uint8_t thin_font_first = 0x20;
inline constexpr size_t thin_font_glyphs = 96;
inline constexpr size_t thin_font_size = thin_font_glyphs * 8;

constexpr std::array<uint8_t, thin_font_size> default_thin_font() {
    return {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // space
        0x10, 0x38, 0x38, 0x10, 0x10, 0x00, 0x10, 0x00,  // !
        0x28, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // "
        0x28, 0x28, 0x7C, 0x28, 0x7C, 0x28, 0x28, 0x00,  // #
        0x10, 0x3C, 0x50, 0x38, 0x14, 0x78, 0x10, 0x00,  // $
        0x60, 0x64, 0x08, 0x10, 0x20, 0x4C, 0x0C, 0x00,  // %
        0x20, 0x50, 0x50, 0x20, 0x54, 0x48, 0x34, 0x00,  // &
        0x10, 0x10, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00,  // '
        0x08, 0x10, 0x20, 0x20, 0x20, 0x10, 0x08, 0x00,  // (
        0x20, 0x10, 0x08, 0x08, 0x08, 0x10, 0x20, 0x00,  // )
        0x00, 0x10, 0x54, 0x38, 0x54, 0x10, 0x00, 0x00,  // *
        0x00, 0x10, 0x10, 0x7C, 0x10, 0x10, 0x00, 0x00,  // +
        0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x10, 0x20,  // ,
        0x00, 0x00, 0x00, 0x7C, 0x00, 0x00, 0x00, 0x00,  // -
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,  // .
        0x00, 0x04, 0x08, 0x10, 0x20, 0x40, 0x00, 0x00,  // /
        0x38, 0x44, 0x4C, 0x54, 0x64, 0x44, 0x38, 0x00,  // 0
        0x10, 0x30, 0x10, 0x10, 0x10, 0x10, 0x38, 0x00,  // 1
        0x38, 0x44, 0x04, 0x08, 0x10, 0x20, 0x7C, 0x00,  // 2
        0x38, 0x44, 0x04, 0x18, 0x04, 0x44, 0x38, 0x00,  // 3
        0x08, 0x18, 0x28, 0x48, 0x7C, 0x08, 0x08, 0x00,  // 4
        0x7C, 0x40, 0x78, 0x04, 0x04, 0x44, 0x38, 0x00,  // 5
        0x18, 0x20, 0x40, 0x78, 0x44, 0x44, 0x38, 0x00,  // 6
        0x7C, 0x04, 0x08, 0x10, 0x20, 0x20, 0x20, 0x00,  // 7
        0x38, 0x44, 0x44, 0x38, 0x44, 0x44, 0x38, 0x00,  // 8
        0x38, 0x44, 0x44, 0x3C, 0x04, 0x08, 0x30, 0x00,  // 9
        0x00, 0x00, 0x10, 0x00, 0x00, 0x10, 0x00, 0x00,  // :
        0x00, 0x00, 0x10, 0x00, 0x00, 0x10, 0x20, 0x00,  // ;
        0x08, 0x10, 0x20, 0x40, 0x20, 0x10, 0x08, 0x00,  // <
        0x00, 0x00, 0x7C, 0x00, 0x7C, 0x00, 0x00, 0x00,  // =
        0x20, 0x10, 0x08, 0x04, 0x08, 0x10, 0x20, 0x00,  // >
        0x38, 0x44, 0x04, 0x08, 0x10, 0x00, 0x10, 0x00,  // ?
        0x38, 0x44, 0x5C, 0x54, 0x5C, 0x40, 0x3C, 0x00,  // @
        0x38, 0x44, 0x44, 0x7C, 0x44, 0x44, 0x44, 0x00,  // A
        0x78, 0x44, 0x44, 0x78, 0x44, 0x44, 0x78, 0x00,  // B
        0x38, 0x44, 0x40, 0x40, 0x40, 0x44, 0x38, 0x00,  // C
        0x70, 0x48, 0x44, 0x44, 0x44, 0x48, 0x70, 0x00,  // D
        0x7C, 0x40, 0x40, 0x78, 0x40, 0x40, 0x7C, 0x00,  // E
        0x7C, 0x40, 0x40, 0x78, 0x40, 0x40, 0x40, 0x00,  // F
        0x38, 0x44, 0x40, 0x5C, 0x44, 0x44, 0x3C, 0x00,  // G
        0x44, 0x44, 0x44, 0x7C, 0x44, 0x44, 0x44, 0x00,  // H
        0x38, 0x10, 0x10, 0x10, 0x10, 0x10, 0x38, 0x00,  // I
        0x1C, 0x08, 0x08, 0x08, 0x08, 0x48, 0x30, 0x00,  // J
        0x44, 0x48, 0x50, 0x60, 0x50, 0x48, 0x44, 0x00,  // K
        0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x7C, 0x00,  // L
        0x44, 0x6C, 0x54, 0x54, 0x44, 0x44, 0x44, 0x00,  // M
        0x44, 0x44, 0x64, 0x54, 0x4C, 0x44, 0x44, 0x00,  // N
        0x38, 0x44, 0x44, 0x44, 0x44, 0x44, 0x38, 0x00,  // O
        0x78, 0x44, 0x44, 0x78, 0x40, 0x40, 0x40, 0x00,  // P
        0x38, 0x44, 0x44, 0x44, 0x54, 0x48, 0x34, 0x00,  // Q
        0x78, 0x44, 0x44, 0x78, 0x50, 0x48, 0x44, 0x00,  // R
        0x38, 0x44, 0x40, 0x38, 0x04, 0x44, 0x38, 0x00,  // S
        0x7C, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x00,  // T
        0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x38, 0x00,  // U
        0x44, 0x44, 0x44, 0x44, 0x44, 0x28, 0x10, 0x00,  // V
        0x44, 0x44, 0x44, 0x54, 0x54, 0x6C, 0x44, 0x00,  // W
        0x44, 0x44, 0x28, 0x10, 0x28, 0x44, 0x44, 0x00,  // X
        0x44, 0x44, 0x28, 0x10, 0x10, 0x10, 0x10, 0x00,  // Y
        0x7C, 0x04, 0x08, 0x10, 0x20, 0x40, 0x7C, 0x00,  // Z
        0x38, 0x20, 0x20, 0x20, 0x20, 0x20, 0x38, 0x00,  // [
        0x00, 0x40, 0x20, 0x10, 0x08, 0x04, 0x00, 0x00,  // backslash
        0x38, 0x08, 0x08, 0x08, 0x08, 0x08, 0x38, 0x00,  // ]
        0x10, 0x28, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00,  // ^
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7C,  // _
        0x20, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // `
        0x00, 0x00, 0x38, 0x04, 0x3C, 0x44, 0x3C, 0x00,  // a
        0x40, 0x40, 0x78, 0x44, 0x44, 0x44, 0x78, 0x00,  // b
        0x00, 0x00, 0x3C, 0x40, 0x40, 0x40, 0x3C, 0x00,  // c
        0x04, 0x04, 0x3C, 0x44, 0x44, 0x44, 0x3C, 0x00,  // d
        0x00, 0x00, 0x38, 0x44, 0x7C, 0x40, 0x38, 0x00,  // e
        0x18, 0x20, 0x70, 0x20, 0x20, 0x20, 0x20, 0x00,  // f
        0x00, 0x00, 0x3C, 0x44, 0x44, 0x3C, 0x04, 0x38,  // g
        0x40, 0x40, 0x78, 0x44, 0x44, 0x44, 0x44, 0x00,  // h
        0x10, 0x00, 0x30, 0x10, 0x10, 0x10, 0x38, 0x00,  // i
        0x08, 0x00, 0x18, 0x08, 0x08, 0x08, 0x48, 0x30,  // j
        0x40, 0x40, 0x48, 0x50, 0x60, 0x50, 0x48, 0x00,  // k
        0x30, 0x10, 0x10, 0x10, 0x10, 0x10, 0x38, 0x00,  // l
        0x00, 0x00, 0x68, 0x54, 0x54, 0x54, 0x44, 0x00,  // m
        0x00, 0x00, 0x78, 0x44, 0x44, 0x44, 0x44, 0x00,  // n
        0x00, 0x00, 0x38, 0x44, 0x44, 0x44, 0x38, 0x00,  // o
        0x00, 0x00, 0x78, 0x44, 0x44, 0x78, 0x40, 0x40,  // p
        0x00, 0x00, 0x3C, 0x44, 0x44, 0x3C, 0x04, 0x04,  // q
        0x00, 0x00, 0x58, 0x64, 0x40, 0x40, 0x40, 0x00,  // r
        0x00, 0x00, 0x3C, 0x40, 0x38, 0x04, 0x78, 0x00,  // s
        0x20, 0x20, 0x78, 0x20, 0x20, 0x24, 0x18, 0x00,  // t
        0x00, 0x00, 0x44, 0x44, 0x44, 0x4C, 0x34, 0x00,  // u
        0x00, 0x00, 0x44, 0x44, 0x44, 0x28, 0x10, 0x00,  // v
        0x00, 0x00, 0x44, 0x44, 0x54, 0x54, 0x28, 0x00,  // w
        0x00, 0x00, 0x44, 0x28, 0x10, 0x28, 0x44, 0x00,  // x
        0x00, 0x00, 0x44, 0x44, 0x44, 0x3C, 0x04, 0x38,  // y
        0x00, 0x00, 0x7C, 0x08, 0x10, 0x20, 0x7C, 0x00,  // z
        0x0C, 0x10, 0x10, 0x20, 0x10, 0x10, 0x0C, 0x00,  // {
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x00,  // |
        0x60, 0x10, 0x10, 0x08, 0x10, 0x10, 0x60, 0x00,  // }
        0x00, 0x00, 0x34, 0x58, 0x00, 0x00, 0x00, 0x00,  // ~
        0x00, 0x10, 0x28, 0x44, 0x44, 0x44, 0x7C, 0x00,  // 0x7F
    };
}

// What the editor's initialized data holds, in this order with no gaps.
struct KozData {
    InstallationBlock block;
    TerminalTable terminal;
    std::array<uint8_t, thin_font_size> thin_font;
};
static_assert(std::is_standard_layout_v<KozData>);
static_assert(std::is_trivially_copyable_v<KozData>);
static_assert(offsetof(KozData, block) == 0);
static_assert(offsetof(KozData, terminal) == sizeof(InstallationBlock));
static_assert(offsetof(KozData, thin_font) == sizeof(InstallationBlock) + sizeof(TerminalTable));
static_assert(sizeof(KozData) ==
              sizeof(InstallationBlock) + sizeof(TerminalTable) + thin_font_size);

constexpr KozData default_koz_data() {
    return {default_installation_block(), default_terminal_table(), default_thin_font()};
}

// Byte views for whole-record moves and for the installer's search.
std::span<uint8_t, installation_block_size> block_bytes(InstallationBlock& block);
std::span<const uint8_t, installation_block_size> block_bytes(const InstallationBlock& block);

}  // namespace koz
