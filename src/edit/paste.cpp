// A bracketed paste: the pasted text goes in as it stands, never read as commands.
#include <array>
#include <string_view>
#include <vector>

#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/errors.h"
#include "platform/cp437.h"
#include "screen/screen.h"

namespace koz {

namespace {

constexpr uint8_t lf = 0x0A;
constexpr uint8_t cr = text_code::cr;

// The pasted bytes as text codes. Characters the text cannot hold (one without a PC glyph, one
// more than the graphics table has room for, the block and place marker codes) are left out.
std::vector<uint8_t> text_codes(const Editor& e, std::string_view pasted, GraphicsTable& table) {
    std::vector<uint8_t> codes;
    codes.reserve(pasted.size());
    for (std::size_t i = 0; i < pasted.size();) {
        const auto b = static_cast<uint8_t>(pasted[i]);
        if (b < 0x80) {
            ++i;
            if (b == cr && i < pasted.size() && pasted[i] == static_cast<char>(lf)) ++i;
            const uint8_t code = b == lf ? cr : b;
            if (code != e.block_marker && code != text_code::place_marker) codes.push_back(code);
            continue;
        }
        const platform::Utf8Step u = platform::decode_utf8(pasted.substr(i));
        i += std::max<std::size_t>(u.length, 1);
        if (u.status != platform::Utf8Step::Status::ok) continue;
        if (const auto pc = platform::utf8_to_cp437_high(u.code_point)) {
            if (const auto code = graphics_code_for(table, *pc)) codes.push_back(*code);
        }
    }
    return codes;
}

}  // namespace

void cmd_paste(Editor& e, uint8_t) {
    FileState& f = e.file;
    auto table = e.block.graphics_table;
    const std::vector<uint8_t> codes = text_codes(e, e.keys.paste, table);
    // Taken once: the text belongs to this one paste key.
    e.keys.paste.clear();
    if (codes.empty()) return;
    // One byte of the gap always stays free.
    auto room = gap_size(f);
    if (!room || *room <= codes.size()) {
        compress_text(f);
        room = gap_size(f);
    }
    if (!room || *room <= codes.size()) {
        e.set_error(err_out_of_memory);
        return;
    }
    e.block.graphics_table = table;
    uint32_t line_ends = 0;
    for (const uint8_t c : codes) {
        put_before(f, c);
        line_ends += c == cr;
    }
    f.modified = 0xFF;
    recount_lines(f, e.cur_page_length);
    f.cursor_col = compute_cursor_col(f, e.block.tab_spacing_mask);
    // The display fits the window around the cursor: as far right as needed, as many rows
    // down as the paste has lines, within the window.
    f.cursor_screen_col = e.block.screen_columns;
    f.cursor_row = static_cast<uint8_t>(std::min<uint32_t>(f.cursor_row + line_ends, std::max<int>(1, e.screen.window_rows)));
    request_redraw(e, level_window);
}

}  // namespace koz
