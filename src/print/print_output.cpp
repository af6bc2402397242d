/*
 * Every printed byte passes through print_char, which drops markers and ^Z and expands toggle and
 * switch codes into configured printer strings. It also sends the left margin after line feeds and
 * collects bytes in the job's 256-byte buffer. The buffer goes to the printer or the output file
 * when it fills and at flush_print_buffer, which records short writes in write_failed instead of
 * stopping. print_graphic, show_control and dot_line_filter turn a text byte into what print_char
 * should get. toggles_off sends the off string of every toggle still on.
 */
#include <algorithm>

#include "platform/dos_fs.h"
#include "print/print_job.h"

namespace koz::print {

using namespace print_byte;

namespace {

// Each toggle code has an on string and then an off string, each a length byte plus up to seven
// bytes.
constexpr size_t toggle_string_size = 8;  // length byte + 7
constexpr size_t switch_string_size = 8;
constexpr size_t max_code_string = 7;

// A character a printer without the IBM characters prints as two overstruck plain ones.
struct Approximation {
    uint8_t base;
    uint8_t over;  // printed first, then a backspace, then the base
};

// For 0x80-0xFE: the base character, then the one struck over it.
constexpr Approximation approximations[127] = {
    // 0x80
    {0x43, 0x2C}, {0x75, 0x22}, {0x65, 0x27}, {0x61, 0x5E}, {0x61, 0x22}, {0x61, 0x60}, {0x61, 0x20}, {0x63, 0x2C},
    {0x65, 0x5E}, {0x65, 0x22}, {0x65, 0x60}, {0x69, 0x22}, {0x69, 0x5E}, {0x69, 0x60}, {0x41, 0x22}, {0x41, 0x20},
    // 0x90
    {0x45, 0x27}, {0x61, 0x65}, {0x41, 0x45}, {0x6F, 0x5E}, {0x6F, 0x22}, {0x6F, 0x60}, {0x75, 0x5E}, {0x75, 0x60},
    {0x79, 0x22}, {0x4F, 0x22}, {0x55, 0x22}, {0x63, 0x2F}, {0x4C, 0x2D}, {0x59, 0x3D}, {0x50, 0x74}, {0x66, 0x6A},
    // 0xA0
    {0x61, 0x27}, {0x69, 0x27}, {0x6F, 0x27}, {0x75, 0x27}, {0x6E, 0x7E}, {0x4E, 0x7E}, {0x2A, 0x5F}, {0x2A, 0x5F},
    {0x3F, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2F, 0x3A}, {0x2F, 0x3A}, {0x21, 0x20}, {0x3C, 0x3C}, {0x3E, 0x3E},
    // 0xB0
    {0x5B, 0x7C}, {0x5B, 0x5D}, {0x5B, 0x7C}, {0x7C, 0x20}, {0x7C, 0x2B}, {0x7C, 0x3D}, {0x49, 0x2B}, {0x2B, 0x20},
    {0x2B, 0x20}, {0x49, 0x3D}, {0x49, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20},
    // 0xC0
    {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x7C, 0x2B}, {0x2D, 0x20}, {0x7C, 0x2B}, {0x7C, 0x3D}, {0x49, 0x2B},
    {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x49, 0x3D}, {0x3D, 0x20}, {0x49, 0x3D}, {0x2B, 0x20},
    // 0xD0
    {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x2B, 0x20}, {0x49, 0x2D},
    {0x7C, 0x3D}, {0x2B, 0x20}, {0x2B, 0x20}, {0x5B, 0x5D}, {0x78, 0x6F}, {0x5B, 0x7C}, {0x7C, 0x5D}, {0x3D, 0x7E},
    // 0xE0
    {0x6F, 0x7B}, {0x7C, 0x33}, {0x54, 0x5B}, {0x7E, 0x22}, {0x45, 0x3E}, {0x6F, 0x7E}, {0x75, 0x2C}, {0x72, 0x60},
    {0x49, 0x4F}, {0x4F, 0x2D}, {0x4F, 0x5F}, {0x64, 0x7E}, {0x6F, 0x2A}, {0x6F, 0x2F}, {0x43, 0x2D}, {0x4F, 0x7E},
    // 0xF0
    {0x3D, 0x5F}, {0x2B, 0x5F}, {0x3E, 0x5F}, {0x3C, 0x5F}, {0x66, 0x20}, {0x6A, 0x20}, {0x2D, 0x3A}, {0x7E, 0x2D},
    {0x2A, 0x20}, {0x2E, 0x20}, {0x2E, 0x20}, {0x76, 0x7C}, {0x6E, 0x20}, {0x32, 0x20}, {0x6F, 0x2A},
};

void put_in_buffer(PrintJob& job, uint8_t b) {
    // The buffer is flushed the moment it fills, so buffered drops back to 0 before it could index
    // past the array.
    job.buffer[job.buffered++] = b;
    if (job.buffered == print_buffer_size) flush_print_buffer(job);
}

const uint8_t* toggle_on_string(const PrintJob& job, size_t k) {
    return &job.e.block.toggle_strings[2 * k * toggle_string_size];
}
// Example: toggle 2's on string starts at byte 32 and its off string at byte 40.
const uint8_t* toggle_off_string(const PrintJob& job, size_t k) {
    return &job.e.block.toggle_strings[(2 * k + 1) * toggle_string_size];
}

Approximation approximation_of(uint8_t ch) {
    // 0xFF has no entry: it never stands for a graphics code, a free entry meaning 0xB1.
    if (ch < 0x80 || ch == 0xFF) return {ch, ' '};
    // The index is ch - 0x80, so 0x80 through 0xFE fit the 127 entries; a character below 0x80
    // comes back unchanged, with a space as the over character.
    return approximations[ch - 0x80];
}

}  // namespace

void print_char(PrintJob& job, uint8_t b) {
    // With output off, toggle codes are swallowed too, so toggle_on does not change on pages that
    // are not sent.
    if (b == dropped || (job.opt.flags & print_flag::output_off)) return;
    if (b >= 0x20) {
        put_in_buffer(job, b);
        return;
    }
    // Below 0x20, a toggle code flips its state and sends the matching string, and a switch code
    // sends its one string. Any other control byte goes out as it is.
    if (b == job.e.block_marker || b == eof) return;
    const InstallationBlock& block = job.e.block;
    for (size_t k = 0; k < block.toggle_codes.size(); ++k) {
        if (block.toggle_codes[k] != b) continue;
        job.toggle_on[k] = !job.toggle_on[k];
        print_string(job, job.toggle_on[k] ? toggle_on_string(job, k) : toggle_off_string(job, k),
                     max_code_string);
        return;
    }
    for (size_t k = 0; k < block.switch_codes.size(); ++k) {
        if (block.switch_codes[k] != b) continue;
        print_string(job, &block.switch_strings[k * switch_string_size], max_code_string);
        return;
    }
    put_in_buffer(job, b);
    // The margin spaces go through print_char, so the output_off check still applies to them.
    if (b == lf)
        for (uint8_t i = 0; i < job.opt.left_margin; ++i) print_char(job, ' ');
}

void print_string(PrintJob& job, const uint8_t* string, size_t max_length) {
    // A damaged length must not read past the string's field.
    const size_t length = std::min<size_t>(string[0] & 0x7F, max_length);
    for (size_t i = 1; i <= length; ++i) put_in_buffer(job, string[i]);
}

uint8_t print_graphic(PrintJob& job, uint8_t b) {
    if (b < first_graphics_code) return b;
    // The modulo keeps any code inside the table.
    const uint8_t entry = job.e.block.graphics_table[(b - first_graphics_code) % graphics_table_size];
    const uint8_t ch = entry == graphics_entry_free ? graphics_free_stand_in : entry;
    if (job.e.block.ibm_graphics_printer) return ch;
    const Approximation a = approximation_of(ch);
    // The over character and a backspace are sent now; the caller prints the returned base, so it
    // lands on the same column.
    print_char(job, a.over);
    print_char(job, bs);
    return a.base;
}

uint8_t show_control(PrintJob& job, uint8_t b) {
    if (!(job.opt.flags & print_flag::show_controls) || b >= 0x20) return b;
    // These stay as they are, so line ends still work and print_char can still drop the marker and
    // ^Z.
    if (b == cr || b == lf || b == job.e.block_marker || b == eof) return b;
    print_char(job, '^');
    // Example: 0x02 prints as '^' followed by 0x42, the letter B.
    return static_cast<uint8_t>(b | 0x40);
}

uint8_t dot_line_filter(PrintJob& job, uint8_t b) {
    if (job.e.file.file_mode != 'W') return b;
    // A CR ends the line. It is dropped when it closes a dot-command line, and the next byte is
    // again at a line start.
    if (b == cr) {
        if (job.dot_line_state == 0xFF) b = dropped;
        job.dot_line_state = 1;
        return b;
    }
    // Only the first byte of a line can start a dot command, since any byte that is not a CR or a
    // '.' sets the state to 0.
    if (b == '.' && job.dot_line_state != 0) {
        job.dot_line_state = 0xFF;
        return dropped;
    }
    if (job.dot_line_state == 0xFF) return dropped;
    job.dot_line_state = 0;
    return b;
}

void flush_print_buffer(PrintJob& job) {
    if (job.buffered == 0) return;
    uint16_t taken = 0;
    // A failed file write counts as nothing taken.
    if (job.handle == printer_handle) {
        taken = job.e.platform.printer_write(job.buffer.data(), job.buffered);
    } else {
        auto r = job.e.platform.files().write(job.handle, job.buffer.data(), job.buffered);
        taken = r.ok() ? r.value : 0;
    }
    // The printer goes on regardless; the command reports the failure when it ends.
    if (taken != job.buffered) job.write_failed = true;
    // The buffer is emptied even after a short write, so unsent bytes are lost rather than sent
    // again.
    job.buffered = 0;
}

void toggles_off(PrintJob& job) {
    for (size_t k = 0; k < job.toggle_on.size(); ++k) {
        if (!job.toggle_on[k]) continue;
        job.toggle_on[k] = false;
        print_string(job, toggle_off_string(job, k), max_code_string);
    }
}

}  // namespace koz::print
