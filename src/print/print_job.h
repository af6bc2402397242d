// One print run: the options the user gave, the page counters, and the output stage every
// printed byte passes through (printer codes, graphics characters, the dot-command lines of
// documents, the 256-byte output buffer).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "buffer/text_buffer.h"
#include "core/editor.h"

namespace koz::print {

// DOS's standard printer device; any other handle is an output file.
inline constexpr uint16_t printer_handle = 4;
inline constexpr size_t print_buffer_size = 256;
inline constexpr size_t max_header_length = 49;
inline constexpr size_t max_print_file_name = 64;

// Bytes the print code looks for in the text or sends to the printer.
namespace print_byte {
inline constexpr uint8_t bs = 0x08;
inline constexpr uint8_t lf = 0x0A;
inline constexpr uint8_t form_feed = text_code::form_feed;
inline constexpr uint8_t cr = text_code::cr;
inline constexpr uint8_t eof = 0x1A;
// A byte the filters took out; the output stage never sends it.
inline constexpr uint8_t dropped = 0xFF;
}  // namespace print_byte

// Bits of PrintOptions::flags.
namespace print_flag {
inline constexpr uint16_t no_pages = 0x01;  // page options (header, @, #, =) are refused
inline constexpr uint16_t header = 0x02;
inline constexpr uint16_t show_controls = 0x04;  // ^ option
inline constexpr uint16_t double_spacing = 0x08;
inline constexpr uint16_t pause = 0x10;
inline constexpr uint16_t block_only = 0x20;
inline constexpr uint16_t output_off = 0x40;  // pages before the start page: formatted, not sent
inline constexpr uint16_t start_page_set = 0x80;
inline constexpr uint16_t append = 0x800;
}  // namespace print_flag

struct PrintOptions {
    uint16_t flags = 0;
    uint8_t copies = 1;  // 0 counts as 256
    uint8_t start_page = 1;
    uint8_t page_count = 0xFF;
    uint8_t renumber = 0;  // number of the first printed page; 0 = the page's own number
    uint8_t left_margin = 0;
    uint8_t top_margin = 0;
    std::string header;     // at most 49 characters, as typed
    std::string file_name;  // empty: the printer
};

// The start values of a print command, from the configuration and the page length.
PrintOptions default_print_options(const Editor& e);

// Applies an answer to "Print options: " to the start values; nullopt when an option is
// refused (the command reports "Error" and prints nothing).
std::optional<PrintOptions> parse_print_options(std::string_view answer, PrintOptions start);

struct PrintJob {
    PrintJob(Editor& editor, PrintOptions options) : e(editor), opt(std::move(options)) {}

    Editor& e;
    PrintOptions opt;
    uint16_t handle = printer_handle;
    uint8_t page = 0;  // page of the current copy; 0 before its first
    uint16_t lines_left = 0;
    uint8_t dot_line_state = 1;  // 1 at a line start, 0 inside a line, 0xFF in a dot-command line
    std::array<uint8_t, print_buffer_size> buffer{};
    uint16_t buffered = 0;
    // Which printer toggles are on; the printer is never left in a toggled state.
    std::array<bool, 6> toggle_on{};
    // Some write of the output took fewer bytes than it was given.
    bool write_failed = false;
};

// ---- The output stage

// One byte through the filters: block markers and ^Z dropped, toggle and switch codes turned
// into their printer strings, the left margin after each line feed. 0xFF and anything sent
// while output is off are dropped.
void print_char(PrintJob& job, uint8_t b);
// A length-prefixed printer string from the configuration, unfiltered and even while output is
// off. Bit 7 of the length byte is not part of the length.
void print_string(PrintJob& job, const uint8_t* string, size_t max_length);
// A graphics code (0x80-0x9F in the text) becomes its character; without an IBM graphics
// printer the character is approximated by two overstruck plain characters, the first of which
// is sent here.
uint8_t print_graphic(PrintJob& job, uint8_t b);
// The ^ option: a control code is printed as "^" and its letter.
uint8_t show_control(PrintJob& job, uint8_t b);
// Documents (W mode): a line starting with "." is a dot command and is not printed; its bytes,
// the carriage return included, come back as 0xFF.
uint8_t dot_line_filter(PrintJob& job, uint8_t b);
void flush_print_buffer(PrintJob& job);
void toggles_off(PrintJob& job);

}  // namespace koz::print
