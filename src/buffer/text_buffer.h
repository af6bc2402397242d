// The gap buffer of one file and the primitives every command builds on.
//
// Layout: byte 2 and byte text_end+1 hold CR sentinels; the text before the
// cursor runs text_start..before_end, the text from the cursor on runs
// after_start..text_end, and the gap lies between. A byte 0xA0-0xFF is a packed
// pair: (byte AND 0x7F) followed by one space. Every primitive assumes
// text_start - 1 <= before_end < after_start <= text_end + 1.
#pragma once

#include <cstdint>
#include <optional>

#include "buffer/file_state.h"

namespace koz {

namespace text_code {
inline constexpr uint8_t tab = 0x09;
inline constexpr uint8_t form_feed = 0x0C;
inline constexpr uint8_t cr = 0x0D;
inline constexpr uint8_t place_marker = 0x1A;
inline constexpr uint8_t space = 0x20;
inline constexpr uint8_t first_packed = 0xA0;
}  // namespace text_code

constexpr bool is_packed_pair(uint8_t code) { return code >= text_code::first_packed; }

// Only plain characters absorb a following space; control and graphics codes never do.
constexpr bool can_pack(uint8_t code) { return code >= 0x20 && code <= 0x7F; }

inline uint32_t buffer_bytes(const FileState& file) { return uint32_t{file.text_paras} * 16; }

// The transfer buffer used for block copies (and by file input and output).
struct XferBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;  // xfer_size: usable bytes
};

// ---- Counting: nullopt means "none" ----

std::optional<uint32_t> count_before(const FileState& file);
// Characters from pos up to and including before_end.
std::optional<uint32_t> count_from(const FileState& file, TextPos pos);
std::optional<uint32_t> count_after(const FileState& file);
// Characters from after_start up to and including pos.
std::optional<uint32_t> count_to(const FileState& file, TextPos pos);
std::optional<uint32_t> gap_size(const FileState& file);

// ---- Reading ----

// At the end of the text this reads the sentinel CR.
inline uint8_t char_at_cursor(const FileState& file) {
    uint8_t code = file.text[file.after_start];
    return is_packed_pair(code) ? static_cast<uint8_t>(code & 0x7F) : code;
}

// A packed pair ends in its space. At the start of the text this reads the sentinel CR.
inline uint8_t char_before_cursor(const FileState& file) {
    uint8_t code = file.text[file.before_end];
    return is_packed_pair(code) ? text_code::space : code;
}

struct TextReader {
    TextPos pos = 0;
    uint8_t pending = 0;  // spaces still owed by a packed pair
};

struct ReadChar {
    uint8_t ch;
    bool is_cr;
};

// Expands packed pairs. The caller steps over the gap itself; past the closing
// sentinel the reader stays put and yields CR, so it never leaves the buffer.
inline ReadChar next_char(const FileState& file, TextReader& reader) {
    if (reader.pending > 0) {
        --reader.pending;
        return {text_code::space, false};
    }
    if (reader.pos > file.text_end + 1) return {text_code::cr, true};
    uint8_t code = file.text[reader.pos++];
    if (is_packed_pair(code)) {
        reader.pending = 1;
        code = static_cast<uint8_t>(code & 0x7F);
    }
    return {code, code == text_code::cr};
}

struct ScanResult {
    TextPos pos;          // one past (forward) or one before (backward) the match
    bool found;
    uint32_t count_left;  // of the count given, the bytes not yet examined
};

// Both scans are clipped to the buffer; a count of 0 finds nothing.
ScanResult scan_forward(const FileState& file, TextPos pos, uint32_t count, uint8_t byte);
ScanResult scan_backward(const FileState& file, TextPos pos, uint32_t count, uint8_t byte);

// ---- Inserting and deleting at the cursor ----

// Compresses the text when the gap is empty; false means "Out of Memory"
// (the caller sets the error code).
bool ensure_room(FileState& file);
// Both make room, set `modified` and store; false = "Out of Memory", nothing stored.
bool insert_char(FileState& file, uint8_t ch);   // before the cursor; the cursor passes it
bool insert_after(FileState& file, uint8_t ch);  // under the cursor; the cursor stays
// For callers that made room themselves; `modified` is left alone. False (and
// nothing stored) only when the gap is empty after all.
bool put_before(FileState& file, uint8_t ch);
bool put_after(FileState& file, uint8_t ch);

// Puts `byte` just below after_start after shifting the top of the gap (at most
// its highest 0x800 bytes) down by one; the lowest of those bytes is lost. With
// a one-byte gap the byte simply replaces that gap byte; with no gap it is dropped.
void push_undelete_byte(FileState& file, uint8_t byte);
// Marks where a deleted line begins; does nothing when the gap is under 2 bytes.
void push_undelete_separator(FileState& file);

// ---- Moving the cursor ----

// One character across the gap. A packed pair is split on the way: forward its
// character goes before the cursor and a plain space stays under it; backward
// its character stays and a plain space goes under the cursor. Splitting needs
// one free byte (call ensure_room first). Returns the character passed, or
// nullopt when there is nothing on that side or no room for a split.
std::optional<uint8_t> step_forward(FileState& file);
std::optional<uint8_t> step_backward(FileState& file);

// For pos in text_start..before_end: the cursor goes to the character at pos.
void move_back_to(FileState& file, TextPos pos);
// For pos in after_start..text_end: the cursor goes just after the character at pos.
void move_forward_past(FileState& file, TextPos pos);
// Overlapping moves of `count` bytes starting at `first`, `distance` bytes up
// or down. False, nothing moved, when either range would leave the buffer.
bool move_bytes_up(FileState& file, TextPos first, uint32_t count, uint32_t distance);
bool move_bytes_down(FileState& file, TextPos first, uint32_t count, uint32_t distance);

// ---- Lines ----

enum class LineStartKind : uint8_t {
    found,           // pos is just after the n-th CR before the cursor
    text_start,      // the text began first: pos = text_start, lines_missing says how short
    no_text_before,  // nothing before the cursor
    at_line_start,   // n = 1 and the character before the cursor is CR; pos = before_end + 1
};

struct LineStart {
    LineStartKind kind;
    TextPos pos;
    uint32_t lines_missing;
};

// Start of the line n - 1 lines above the cursor's line (n = 0 counts as 1).
LineStart line_start_back(const FileState& file, uint32_t n);

enum class LineEndKind : uint8_t {
    found,          // pos is just after the n-th CR after the cursor
    last_line,      // fewer than n CRs follow: pos is the start of the text's last line
    no_line_end,    // no CR follows the cursor
    no_text_after,  // the cursor is at the end of the text
};

struct LineEnd {
    LineEndKind kind;
    TextPos pos;
    uint32_t lines;  // CRs passed on the way to pos
};

// Start of the n-th line after the cursor's line (n = 0 counts as 1).
LineEnd line_end_forward(const FileState& file, uint32_t n);

// ---- Whole text ----

// Empties the text, writes the sentinels and puts cursor, window and line back to 1.
void buffer_reset(FileState& file);
// Packs every space that follows a plain character into it; the gap grows by
// the spaces absorbed. The undelete area does not survive.
void compress_text(FileState& file);
// Copies count bytes from pos into xfer, dropping place markers, packing
// spaces and ending with a 0x1A terminator. Returns the bytes stored before
// the terminator; nullopt (nothing written) when count is not below xfer.size,
// the range leaves the buffer, or it holds nothing but place markers.
std::optional<uint32_t> copy_block_out(const FileState& file, TextPos pos, uint32_t count,
                                       const XferBuffer& xfer);
// Inserts xfer's contents up to its 0x1A terminator under the cursor; the
// cursor stays before them. Needs a gap at least one byte longer than the
// contents; false, nothing inserted, otherwise or when no terminator is found.
bool insert_block_in(FileState& file, const XferBuffer& xfer);

// ---- Line numbers ----
// page_length is cur_page_length. Pages are counted in W and A files when it is
// not 0: a form feed moves line_number on to the first line of the next page.

bool pages_counted(const FileState& file, uint8_t page_length);
// The first line of the page after the one holding `line`.
uint16_t next_page_line(uint16_t line, uint8_t page_length);

void recount_lines(FileState& file, uint8_t page_length);
// After a forward move: pos is the old before_end + 1, so pos..before_end is the
// text passed over.
void count_lines_from(FileState& file, TextPos pos, uint8_t page_length);
// After a backward move: pos is the old after_start, so after_start..pos - 1 is
// the text passed over.
void count_lines_back(FileState& file, TextPos pos, uint8_t page_length);

// 1-based display column of the cursor; tabs stop after multiples of
// tab_spacing_mask + 1. Saturates at 0xFFFF.
uint16_t compute_cursor_col(const FileState& file, uint8_t tab_spacing_mask);

}  // namespace koz
