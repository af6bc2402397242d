/*
 * Implements the gap buffer declared in the header. Edits write into the ends of the gap between
 * before_end and after_start, and cursor moves copy bytes across it, so old copies left in the gap
 * form the undelete area that push_undelete_byte also feeds. When the gap is empty, ensure_room
 * runs compress_text, which packs spaces into the plain characters before them to free bytes;
 * storing a byte or splitting a packed pair needs that room first. Line searches are built on
 * scan_forward and scan_backward, and line_number is kept current by counting only the text a move
 * passed over.
 */
#include "buffer/text_buffer.h"

#include <algorithm>
#include <cstring>

namespace koz {

namespace {

// The text start never moves; the first usable offset after the leading sentinel.
constexpr TextPos fixed_text_start = 3;

// How much of the gap's top the undelete shift carries along; older bytes are
// left where they are.
constexpr uint32_t undelete_shift_limit = 0x800;

// One less than the distance between the pointers: with before_end 10 and after_start 14 the free
// bytes are 11..13, so 3.
uint32_t gap_bytes(const FileState& file) { return file.after_start - file.before_end - 1; }

uint16_t clamp16(uint32_t value) { return static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF)); }

// Adds the lines in first..last (inclusive) to line_number by the counting rules.
void count_lines_forward(FileState& file, TextPos first, TextPos last, uint8_t page_length) {
    if (first > last) return;
    const uint8_t* begin = file.text + first;
    const uint8_t* end = file.text + last + 1;
    // Without pages only CRs matter; with pages each form feed jumps to the next page's first
    // line, so the bytes must be walked in order.
    if (!pages_counted(file, page_length)) {
        auto crs = std::count(begin, end, text_code::cr);
        file.line_number = static_cast<uint16_t>(file.line_number + static_cast<uint32_t>(crs));
        return;
    }
    uint16_t line = file.line_number;
    for (const uint8_t* p = begin; p != end; ++p) {
        if (*p == text_code::cr) {
            ++line;
        } else if (*p == text_code::form_feed) {
            line = next_page_line(line, page_length);
        }
    }
    file.line_number = line;
}

}  // namespace

// ---- Counting ----

std::optional<uint32_t> count_before(const FileState& file) {
    // before_end sits at text_start - 1 when nothing precedes the cursor, so n is 0 and nullopt is
    // returned.
    uint32_t n = file.before_end + 1 - file.text_start;
    if (n == 0) return std::nullopt;
    return n;
}

// Example: before_end 20 and pos 18 give 3, for bytes 18, 19 and 20.
std::optional<uint32_t> count_from(const FileState& file, TextPos pos) {
    if (pos > file.before_end) return std::nullopt;
    return file.before_end - pos + 1;
}

std::optional<uint32_t> count_after(const FileState& file) {
    // after_start is text_end + 1 when the cursor is at the end, which makes n 0.
    uint32_t n = file.text_end + 1 - file.after_start;
    if (n == 0) return std::nullopt;
    return n;
}

std::optional<uint32_t> count_to(const FileState& file, TextPos pos) {
    if (pos < file.after_start) return std::nullopt;
    return pos - file.after_start + 1;
}

std::optional<uint32_t> gap_size(const FileState& file) {
    uint32_t n = gap_bytes(file);
    if (n == 0) return std::nullopt;
    return n;
}

// ---- Reading ----

ScanResult scan_forward(const FileState& file, TextPos pos, uint32_t count, uint8_t byte) {
    uint32_t size = buffer_bytes(file);
    // The clip is at the buffer's end, not at text_end, so count is what keeps a scan inside the
    // text.
    uint32_t limit = pos < size ? std::min(count, size - pos) : 0;
    if (limit > 0) {
        const void* hit = std::memchr(file.text + pos, byte, limit);
        if (hit != nullptr) {
            auto match = static_cast<TextPos>(static_cast<const uint8_t*>(hit) - file.text);
            // Example: pos 10, count 5, match at 12: three bytes examined, result {13, true, 2}.
            uint32_t examined = match - pos + 1;
            return {match + 1, true, count - examined};
        }
    }
    return {pos + limit, false, 0};
}

ScanResult scan_backward(const FileState& file, TextPos pos, uint32_t count, uint8_t byte) {
    uint32_t size = buffer_bytes(file);
    // From pos down to byte 0 there are only pos + 1 bytes.
    uint32_t limit = pos < size ? std::min(count, pos + 1) : 0;
    for (uint32_t examined = 1; examined <= limit; ++examined) {
        TextPos at = pos - (examined - 1);
        // Example: pos 10, match at 8 on the third byte examined: result {7, true, count - 3}, so
        // r.pos + 2 is just past the match.
        if (file.text[at] == byte) return {at - 1, true, count - examined};
    }
    return {pos - limit, false, 0};
}

// ---- Inserting and deleting ----

bool ensure_room(FileState& file) {
    // Compression is tried only when no free byte is left; false means packing spaces freed
    // nothing.
    if (gap_bytes(file) > 0) return true;
    compress_text(file);
    return gap_bytes(file) > 0;
}

bool insert_char(FileState& file, uint8_t ch) {
    if (!ensure_room(file)) return false;
    // modified is set only once room is found, so a failed insert leaves the flag as it was.
    file.modified = 0xFF;
    return put_before(file, ch);
}

bool insert_after(FileState& file, uint8_t ch) {
    if (!ensure_room(file)) return false;
    file.modified = 0xFF;
    return put_after(file, ch);
}

bool put_before(FileState& file, uint8_t ch) {
    if (gap_bytes(file) == 0) return false;
    // The gap's lowest byte becomes the new last character before the cursor.
    file.text[++file.before_end] = ch;
    return true;
}

bool put_after(FileState& file, uint8_t ch) {
    if (gap_bytes(file) == 0) return false;
    // The gap's highest byte becomes the character under the cursor.
    file.text[--file.after_start] = ch;
    return true;
}

void push_undelete_byte(FileState& file, uint8_t byte) {
    uint32_t gap = gap_bytes(file);
    if (gap == 0) return;
    if (gap >= 2) {
        // Capping the shift bounds the copying per push; below the cap the whole gap moves.
        const uint32_t moved = gap < undelete_shift_limit ? gap : undelete_shift_limit;
        TextPos low = file.after_start - moved;
        // Example with a gap of 5: the bytes at after_start - 4 .. after_start - 1 move down one
        // over the byte at after_start - 5, and the new byte lands at after_start - 1.
        std::memmove(file.text + low, file.text + low + 1, moved - 1);
    }
    file.text[file.after_start - 1] = byte;
}

void push_undelete_separator(FileState& file) {
    // In a one-byte gap the CR would only overwrite that byte instead of adding a mark.
    if (gap_bytes(file) < 2) return;
    push_undelete_byte(file, text_code::cr);
}

// ---- Moving the cursor ----

std::optional<uint8_t> step_forward(FileState& file) {
    if (file.after_start > file.text_end) return std::nullopt;
    uint8_t code = file.text[file.after_start];
    // The pair is split in place and after_start stays: 0xC1 puts 'A' before the cursor and leaves
    // 0x20 under it.
    if (is_packed_pair(code)) {
        if (gap_bytes(file) == 0) return std::nullopt;
        auto ch = static_cast<uint8_t>(code & 0x7F);
        file.text[++file.before_end] = ch;
        file.text[file.after_start] = text_code::space;
        return ch;
    }
    // The byte stays behind in the gap: the undelete area keeps what was passed.
    file.text[++file.before_end] = code;
    ++file.after_start;
    return code;
}

std::optional<uint8_t> step_backward(FileState& file) {
    if (file.before_end < file.text_start) return std::nullopt;
    uint8_t code = file.text[file.before_end];
    // Backward, the character passed is the pair's trailing space: the code is reduced to its
    // character in place and a new space goes just below after_start.
    if (is_packed_pair(code)) {
        if (gap_bytes(file) == 0) return std::nullopt;
        file.text[file.before_end] = static_cast<uint8_t>(code & 0x7F);
        file.text[--file.after_start] = text_code::space;
        return text_code::space;
    }
    // The byte is copied, not moved; the old copy at before_end stays in the gap as undelete data.
    file.text[--file.after_start] = code;
    --file.before_end;
    return code;
}

void move_back_to(FileState& file, TextPos pos) {
    if (pos > file.before_end || pos < file.text_start) return;
    // Raw bytes move without splitting packed pairs. Example: pos 18, before_end 20, after_start
    // 30: bytes 18..20 move up 9 to 27..29, before_end becomes 17 and after_start 27.
    uint32_t n = file.before_end - pos + 1;
    uint32_t distance = file.after_start - file.before_end - 1;
    // With no gap the bytes already sit where they belong and only the pointers change.
    if (distance > 0) move_bytes_up(file, pos, n, distance);
    file.before_end = pos - 1;
    file.after_start -= n;
}

void move_forward_past(FileState& file, TextPos pos) {
    if (pos < file.after_start || pos > file.text_end) return;
    uint32_t n = pos - file.after_start + 1;
    uint32_t distance = file.after_start - file.before_end - 1;
    // The bytes after_start..pos slide down to just above before_end.
    if (distance > 0) move_bytes_down(file, file.after_start, n, distance);
    file.after_start = pos + 1;
    file.before_end += n;
}

bool move_bytes_up(FileState& file, TextPos first, uint32_t count, uint32_t distance) {
    uint32_t size = buffer_bytes(file);
    // Each test compares against what is left, so no sum can overflow.
    if (first > size || count > size - first || distance > size - first - count) return false;
    std::memmove(file.text + first + distance, file.text + first, count);
    return true;
}

bool move_bytes_down(FileState& file, TextPos first, uint32_t count, uint32_t distance) {
    uint32_t size = buffer_bytes(file);
    // Going down, the distance must not pass byte 0.
    if (first > size || count > size - first || distance > first) return false;
    std::memmove(file.text + first - distance, file.text + first, count);
    return true;
}

// ---- Lines ----

LineStart line_start_back(const FileState& file, uint32_t n) {
    if (file.before_end < file.text_start) return {LineStartKind::no_text_before, file.text_start, 0};
    // A CR just before the cursor already answers n = 1; for larger n the scan starts on that CR
    // and counts it as the first.
    if (n <= 1 && file.text[file.before_end] == text_code::cr) {
        return {LineStartKind::at_line_start, file.before_end + 1, 0};
    }
    n = std::max<uint32_t>(n, 1);
    TextPos pos = file.before_end;
    // Bounding the count to the text before the cursor keeps the scan off the sentinel at
    // text_start - 1.
    uint32_t count = file.before_end - file.text_start + 1;
    for (uint32_t found = 0; found < n; ++found) {
        ScanResult r = scan_backward(file, pos, count, text_code::cr);
        // lines_missing is the CRs still owed: n = 3 with one CR found leaves 1; n = 1 with none
        // gives 0, since the cursor's line is the first.
        if (!r.found) return {LineStartKind::text_start, file.text_start, n - 1 - found};
        pos = r.pos;
        count = r.count_left;
    }
    // r.pos is one before the CR, so + 2 is the first byte after it: with n = 1 and a CR at 15 the
    // line starts at 16.
    return {LineStartKind::found, pos + 2, 0};
}

LineEnd line_end_forward(const FileState& file, uint32_t n) {
    if (file.after_start > file.text_end) return {LineEndKind::no_text_after, file.after_start, 0};
    n = std::max<uint32_t>(n, 1);
    TextPos pos = file.after_start;
    // Stopping at text_end keeps the closing sentinel CR from counting as a line end.
    uint32_t count = file.text_end - file.after_start + 1;
    uint32_t lines = 0;
    while (lines < n) {
        ScanResult r = scan_forward(file, pos, count, text_code::cr);
        if (!r.found) break;
        pos = r.pos;
        count = r.count_left;
        ++lines;
    }
    // Fewer CRs than asked still give a result: pos is just past the last CR found, with lines
    // saying how many were passed.
    if (lines == 0) return {LineEndKind::no_line_end, file.after_start, 0};
    return {lines == n ? LineEndKind::found : LineEndKind::last_line, pos, lines};
}

// ---- Whole text ----

void buffer_reset(FileState& file) {
    // A new text follows the host's convention, LF, except a document, whose format has CR LF.
    file.lf_line_ends = file.file_mode == 'W' ? 0x00 : 0xFF;
    // lf_line_ends is set before this check, so a file with no buffer still gets its mode's
    // default.
    if (file.text == nullptr || file.text_paras == 0) return;
    file.text_start = fixed_text_start;
    file.before_end = fixed_text_start - 1;
    // Example: 0x1000 paragraphs are 65536 bytes: after_start 65534, text_end 65533, so the gap is
    // 3..65533 and the closing sentinel sits at after_start.
    file.after_start = buffer_bytes(file) - 2;
    file.text_end = file.after_start - 1;
    file.text[file.before_end] = text_code::cr;
    file.text[file.after_start] = text_code::cr;
    file.hscroll = 0;
    file.cursor_screen_col = 1;
    file.cursor_row = 1;
    file.cursor_col = 1;
    file.line_number = 1;
}

void compress_text(FileState& file) {
    uint8_t* t = file.text;

    // Before the cursor, upwards; the sentinel CR below the text never absorbs a space.
    TextPos write = file.text_start - 1;
    // write trails read, so packing in place is sound. 'A', ' ', ' ', 'B' becomes 0xC1, 0x20, 'B';
    // a third space would fold into that 0x20 as 0xA0, since a packed code never takes a second
    // space.
    for (TextPos read = file.text_start; read <= file.before_end; ++read) {
        uint8_t code = t[read];
        if (code == text_code::space && can_pack(t[write])) {
            t[write] |= 0x80;
        } else {
            t[++write] = code;
        }
    }
    file.before_end = write;

    // After the cursor, downwards: a character takes in the space written just above it.
    write = file.text_end + 1;
    // write starts on the closing sentinel, which is not a space and so is never overwritten.
    for (TextPos read = file.text_end + 1; read-- > file.after_start;) {
        uint8_t code = t[read];
        // The space at write is replaced by the packed code, so write stays. Example: 'A', ' ',
        // 'B' at 100..102 ends as 0xC1 at 101, 'B' at 102, after_start 101.
        if (t[write] == text_code::space && can_pack(code)) {
            t[write] = static_cast<uint8_t>(code | 0x80);
        } else {
            t[--write] = code;
        }
    }
    // text_end is unchanged; after_start rises by the spaces absorbed.
    file.after_start = write;
}

std::optional<uint32_t> copy_block_out(const FileState& file, TextPos pos, uint32_t count,
                                       const XferBuffer& xfer) {
    // The terminator needs a byte past the data, so count must be strictly below size.
    if (count >= xfer.size) return std::nullopt;
    uint32_t size = buffer_bytes(file);
    if (pos > size || count > size - pos) return std::nullopt;
    const uint8_t* src = file.text + pos;
    const uint8_t* src_end = src + count;
    // An empty range also returns nullopt here, since all_of over no bytes is true.
    if (std::all_of(src, src_end, [](uint8_t c) { return c == text_code::place_marker; })) {
        return std::nullopt;
    }
    uint32_t out = 0;
    for (const uint8_t* p = src; p != src_end; ++p) {
        uint8_t code = *p;
        if (code == text_code::place_marker) continue;
        // The same packing rule as compress_text; codes already packed in the text are copied as
        // they are.
        if (code == text_code::space && out > 0 && can_pack(xfer.data[out - 1])) {
            xfer.data[out - 1] |= 0x80;
        } else {
            xfer.data[out++] = code;
        }
    }
    // out is at most count, which is below xfer.size, so the terminator fits.
    xfer.data[out] = text_code::place_marker;
    return out;
}

bool insert_block_in(FileState& file, const XferBuffer& xfer) {
    const void* end = std::memchr(xfer.data, text_code::place_marker, xfer.size);
    if (end == nullptr) return false;
    auto length = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - xfer.data);
    if (length == 0) return true;
    // One gap byte must remain: a gap of 10 takes at most 9 bytes.
    if (length >= gap_bytes(file)) return false;
    // Only after_start moves, so the cursor stays before the block; modified is not set here.
    file.after_start -= length;
    std::memcpy(file.text + file.after_start, xfer.data, length);
    return true;
}

// ---- Line numbers ----

bool pages_counted(const FileState& file, uint8_t page_length) {
    return file.file_mode != 'N' && page_length != 0;
}

uint16_t next_page_line(uint16_t line, uint8_t page_length) {
    if (page_length == 0) return line;
    uint32_t page = static_cast<uint16_t>(line - 1) / page_length + 1;
    return static_cast<uint16_t>(page * page_length + 1);
}

void recount_lines(FileState& file, uint8_t page_length) {
    file.line_number = 1;
    count_lines_forward(file, file.text_start, file.before_end, page_length);
}

void count_lines_from(FileState& file, TextPos pos, uint8_t page_length) {
    // A pos below text_start is raised to it, so the opening sentinel is never counted.
    count_lines_forward(file, std::max(pos, file.text_start), file.before_end, page_length);
}

void count_lines_back(FileState& file, TextPos pos, uint8_t page_length) {
    // Clipping to text_end + 1 keeps the closing sentinel's CR out of the count.
    pos = std::min(pos, file.text_end + 1);
    if (pos <= file.after_start) return;
    const uint8_t* begin = file.text + file.after_start;
    const uint8_t* end = file.text + pos;
    // A form feed's page jump cannot be undone by subtraction, so any form feed passed forces a
    // full recount, even when page_length is 0.
    if (file.file_mode != 'N' && std::find(begin, end, text_code::form_feed) != end) {
        recount_lines(file, page_length);
        return;
    }
    auto crs = static_cast<uint32_t>(std::count(begin, end, text_code::cr));
    file.line_number = static_cast<uint16_t>(file.line_number - crs);
}

uint16_t compute_cursor_col(const FileState& file, uint8_t tab_spacing_mask) {
    LineStart start = line_start_back(file, 1);
    if (start.kind == LineStartKind::no_text_before || start.kind == LineStartKind::at_line_start) {
        return 1;
    }
    // Byte by byte is the same count the expanding reader gives: a packed pair is two columns.
    uint32_t count = 0;
    for (TextPos p = start.pos; p <= file.before_end; ++p) {
        uint8_t code = file.text[p];
        if (is_packed_pair(code)) {
            count += 2;
        } else if (code == text_code::tab) {
            // With mask 7, a tab at count 3 gives 8 and at count 8 gives 16, so the next character
            // is in column 9 or 17.
            count = (count | tab_spacing_mask) + 1;
        } else {
            ++count;
        }
    }
    // count is the columns before the cursor; + 1 makes it 1-based.
    return clamp16(count + 1);
}

}  // namespace koz
