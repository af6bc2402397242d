#include "edit/blocks.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "screen/screen.h"

namespace koz {

namespace {


// The first marker in from..end-1.
std::optional<TextPos> find_marker(const FileState& f, TextPos from, TextPos end, uint8_t marker) {
    if (from >= end) return std::nullopt;
    const void* p = std::memchr(f.text + from, marker, end - from);
    if (p == nullptr) return std::nullopt;
    return static_cast<TextPos>(static_cast<const uint8_t*>(p) - f.text);
}

// The last marker in from..end-1.
std::optional<TextPos> find_marker_back(const FileState& f, TextPos from, TextPos end, uint8_t marker) {
    for (TextPos p = end; p > from; --p)
        if (f.text[p - 1] == marker) return p - 1;
    return std::nullopt;
}

// Removes the markers before the cursor by moving the later text down over them, so the cursor
// keeps its place; with keep_first the one nearest the start of the text stays.
void remove_markers_before(FileState& f, uint8_t marker, bool keep_first) {
    const TextPos end = f.before_end + 1;
    auto m = find_marker(f, f.text_start, end, marker);
    if (m && keep_first) m = find_marker(f, *m + 1, end, marker);
    if (!m) return;
    TextPos w = *m;
    for (TextPos r = *m + 1; r < end; ++r)
        if (f.text[r] != marker) f.text[w++] = f.text[r];
    f.before_end = w - 1;
}

// The same after the cursor, moving the earlier text up; with keep_last the one nearest the end
// of the text stays.
void remove_markers_after(FileState& f, uint8_t marker, bool keep_last) {
    const TextPos from = f.after_start;
    auto m = find_marker_back(f, from, f.text_end + 1, marker);
    if (m && keep_last) m = find_marker_back(f, from, *m, marker);
    if (!m) return;
    TextPos w = *m;  // the next byte to fill, counting down
    for (TextPos r = *m; r > from; --r)
        if (f.text[r - 1] != marker) f.text[w--] = f.text[r - 1];
    f.after_start = w + 1;
}

void set_mark(Editor& e, bool begin) {
    FileState& f = e.file;
    // ^KB keeps an end marker after the cursor, ^KK a begin marker before it.
    remove_markers_before(f, e.block_marker, !begin);
    remove_markers_after(f, e.block_marker, begin);
    request_redraw(e, level_window);
    if (!insert_char(f, e.block_marker)) {
        e.set_error(err_out_of_memory);
        return;
    }
    if (f.cursor_screen_col != e.block.screen_columns) ++f.cursor_screen_col;
}

// A block that can be copied to the cursor: complete, and the cursor not inside it.
bool copyable(const BlockFind& b) { return b.two_found && !b.cursor_inside; }
bool empty_block(const BlockFind& b) { return b.second == b.first + 1; }

XferBuffer transfer_buffer(Editor& e) { return XferBuffer{e.xfer(), e.xfer_size}; }

// After a block command that may change the lines before the cursor.
void settle_after_block_change(Editor& e) {
    FileState& f = e.file;
    f.cursor_screen_col = e.block.screen_columns;
    recount_lines(f, e.cur_page_length);
    request_redraw(e, level_window);
}

}  // namespace

BlockFind find_block(const FileState& f, uint8_t marker) {
    BlockFind b;
    // The first two markers in text order: those before the cursor, then those after it.
    auto take = [&](TextPos from, TextPos end) {
        for (auto m = find_marker(f, from, end, marker); m && !b.two_found;
             m = find_marker(f, *m + 1, end, marker)) {
            if (b.one_found) {
                b.two_found = true;
                b.second = *m;
            } else {
                b.one_found = true;
                b.first = *m;
            }
        }
    };
    if (f.before_end >= f.text_start) take(f.text_start, f.before_end + 1);
    if (b.two_found) return b;
    if (b.one_found)
        b.cursor_inside = true;
    else
        b.after_cursor = true;
    take(f.after_start, f.text_end + 1);
    return b;
}

void remove_block(FileState& f, const BlockFind& b) {
    const uint32_t span = b.second - b.first + 1;  // the block and its markers
    f.modified = 0xFF;
    if (b.cursor_inside) {
        f.before_end = b.first - 1;
        f.after_start = b.second + 1;
    } else if (b.after_cursor) {
        move_bytes_up(f, f.after_start, b.first - f.after_start, span);
        f.after_start += span;
    } else {
        move_bytes_down(f, b.second + 1, f.before_end - b.second, span);
        f.before_end -= span;
    }
}

void cmd_begin_block(Editor& e, uint8_t) { set_mark(e, true); }

void cmd_end_block(Editor& e, uint8_t) { set_mark(e, false); }

void cmd_unmark_block(Editor& e, uint8_t) {
    remove_markers_before(e.file, e.block_marker, false);
    remove_markers_after(e.file, e.block_marker, false);
    request_redraw(e, level_window);
}

namespace {

// The block's text into the transfer buffer, for ^KC and ^KV. Nothing when the block cannot be
// copied from here (the error is set) or holds nothing to copy.
std::optional<XferBuffer> block_to_transfer(Editor& e, BlockFind& b) {
    b = find_block(e.file, e.block_marker);
    if (!copyable(b)) {
        e.set_error(err_general);
        return std::nullopt;
    }
    if (empty_block(b)) return std::nullopt;
    const XferBuffer xfer = transfer_buffer(e);
    if (!copy_block_out(e.file, b.first + 1, b.second - b.first - 1, xfer)) {
        e.set_error(err_general);
        return std::nullopt;
    }
    return xfer;
}

}  // namespace

void cmd_copy_block(Editor& e, uint8_t) {
    FileState& f = e.file;
    BlockFind b;
    const std::optional<XferBuffer> copied = block_to_transfer(e, b);
    if (!copied) return;
    const XferBuffer& xfer = *copied;
    if (!insert_block_in(f, xfer)) {
        compress_text(f);
        if (!insert_block_in(f, xfer)) {
            e.set_error(err_out_of_memory);
            return;
        }
    }
    f.modified = 0xFF;
    request_redraw(e, level_window);
}

void cmd_delete_block(Editor& e, uint8_t) {
    const BlockFind b = find_block(e.file, e.block_marker);
    if (!b.two_found) {
        e.set_error(err_general);
        return;
    }
    remove_block(e.file, b);
    settle_after_block_change(e);
}

void cmd_move_block(Editor& e, uint8_t) {
    FileState& f = e.file;
    BlockFind b;
    const std::optional<XferBuffer> copied = block_to_transfer(e, b);
    if (!copied) return;
    remove_block(f, b);
    // Always fits: removing the block and its two markers freed more than the copy's length.
    insert_block_in(f, *copied);
    settle_after_block_change(e);
}

void cmd_block_start(Editor& e, uint8_t) {
    FileState& f = e.file;
    const BlockFind b = find_block(f, e.block_marker);
    if (!b.one_found) {
        e.set_error(err_general);
        return;
    }
    if (b.first >= f.after_start)
        move_forward_past(f, b.first);
    else
        move_back_to(f, b.first + 1);
    recount_lines(f, e.cur_page_length);
    f.cursor_screen_col = e.block.screen_columns;
    // A one-row window has no middle below row 1.
    f.cursor_row = static_cast<uint8_t>(std::max(1, e.screen.window_rows / 2));
    request_redraw(e, level_window);
}

}  // namespace koz
