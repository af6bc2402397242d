// The ^O commands that set margins, tab stops, toggles and the page length.
#include "edit/settings.h"

#include <algorithm>
#include <array>
#include <optional>

#include "buffer/text_buffer.h"
#include "platform/chars.h"
#include "core/commands.h"
#include "core/prompts.h"
#include "screen/screen.h"

namespace koz {

namespace {

constexpr uint16_t byte_limit = 256;  // margins, stops and the page length live in one byte
constexpr int stops_from_spacing = 8;

uint8_t inverted(uint8_t flag) { return flag ? 0x00 : 0xFF; }

// A margin of 1 counts as off. With margin 10 and saved 1, the first call gives margin 1 and saved
// 10, and the second restores margin 10 and saved 1. When both are 1, nothing changes.
void put_aside_or_restore(uint8_t& margin, uint8_t& saved) {
    if (margin != 1) {
        saved = margin;
        margin = 1;
    } else {
        margin = saved;
        saved = 1;
    }
}

// Margins are only ever set on the real ones, never on a released pair.
bool refuse_in_n_file_or_restore(Editor& e) {
    // In an 'N' file no margin can be set, and the command ends with the general error.
    if (e.file.file_mode == 'N') {
        e.set_error(err_general);
        return true;
    }
    // Released margins come back first, so the new value lands on the real pair and a later
    // release cannot overwrite it with stale values.
    if (margins_released(e.file)) margin_release(e);
    return false;
}

void margins_changed(Editor& e) {
    draw_ruler(e);
    redraw_top_row(e);
}

// The ^OI entry: empty, "@" and a spacing, "#" and a list, or one column. False at the first
// bad number or stop; a "#" list keeps the stops added before it.
bool apply_tab_entry(Editor& e, const char* entry, uint8_t length) {
    std::array<uint8_t, 8>& stops = e.block.variable_tabs;
    // An empty answer adds the cursor column as a stop and keeps the existing ones.
    if (length == 0) return add_tab_stop(stops, e.file.cursor_col);
    if (entry[0] == '@') {
        std::optional<ParsedNumber> spacing = parse_number(entry + 1);
        if (!spacing || spacing->value >= byte_limit) return false;
        // The table is cleared only after the spacing parses and is below 256, so a bad "@" entry
        // leaves the old stops. "@40" gives 41, 81, 121, 161, 201 and 241, then stops because 281
        // is too large. "@0" gives column 1 eight times, and duplicates collapse to one stop.
        stops.fill(0);
        for (int k = 1; k <= stops_from_spacing; ++k) {
            const int column = k * spacing->value + 1;
            if (column >= byte_limit) break;
            add_tab_stop(stops, static_cast<uint16_t>(column));
        }
        return true;
    }
    if (entry[0] == '#') {
        stops.fill(0);
        const char* p = entry + 1;
        for (;;) {
            while (*p != 0 && !ascii_digit(*p)) ++p;
            if (*p == 0) return true;
            std::optional<ParsedNumber> column = parse_number(p);
            if (!column || !add_tab_stop(stops, column->value)) return false;
            p = column->next;
        }
    }
    // A single column is added to the existing stops without clearing them.
    std::optional<ParsedNumber> column = parse_number(entry);
    return column && add_tab_stop(stops, column->value);
}

// The ^O on/off switches: each flips one flag and shows the new state.
struct Toggle {
    // The accessor returns a reference, so flip changes the editor's field in place.
    uint8_t& (*flag)(Editor&);
    void (*show)(Editor&);
};

// These indices must follow the order of the entries in toggles.
enum ToggleIndex { toggle_variable_tabs, toggle_auto_indent, toggle_double_spacing, toggle_hyphenation, toggle_hcr_display };

// The variable-tabs entry redraws its field and the ruler. The hcr entry requests a whole-window
// redraw instead of drawing a field.
constexpr std::array<Toggle, 5> toggles{{
    {[](Editor& e) -> uint8_t& { return e.file.variable_tabs_on; },
     [](Editor& e) {
         draw_variable_tabs_field(e);
         draw_ruler(e);
     }},
    {[](Editor& e) -> uint8_t& { return e.file.auto_indent; }, draw_auto_indent_field},
    {[](Editor& e) -> uint8_t& { return e.file.double_spacing; }, draw_double_spacing_field},
    {[](Editor& e) -> uint8_t& { return e.block.default_hyphenation; }, draw_hyphenation_field},
    {[](Editor& e) -> uint8_t& { return e.file.hcr_display; }, [](Editor& e) { request_redraw(e, level_window); }},
}};

void flip(Editor& e, const Toggle& t) {
    uint8_t& flag = t.flag(e);
    // Any nonzero flag counts as on, so after a flip the flag is always exactly 0x00 or 0xFF.
    flag = inverted(flag);
    t.show(e);
}

}  // namespace

// The margins are released when either saved value differs from 1.
bool margins_released(const FileState& f) { return f.saved_left_margin != 1 || f.saved_right_margin != 1; }

void margin_release(Editor& e) {
    FileState& f = e.file;
    put_aside_or_restore(f.cur_left_margin, f.saved_left_margin);
    put_aside_or_restore(f.cur_right_margin, f.saved_right_margin);
    draw_margin_release_field(e);
    draw_ruler(e);
}

bool add_tab_stop(std::array<uint8_t, 8>& stops, uint16_t column) {
    // A full table fails here before the duplicate check, so on a full table even a column that is
    // already a stop returns false.
    if (column < 1 || column >= byte_limit || stops.back() != 0) return false;
    if (std::find(stops.begin(), stops.end(), column) != stops.end()) return true;
    // The new stop goes before the first free or larger entry, and the later entries shift right,
    // dropping the trailing 0. For example, {5,9,0,…} with 7 becomes {5,7,9,0,…}.
    auto at = std::find_if(stops.begin(), stops.end(), [&](uint8_t s) { return s == 0 || s > column; });
    std::move_backward(at, stops.end() - 1, stops.end());
    *at = static_cast<uint8_t>(column);
    return true;
}

bool remove_tab_stop(std::array<uint8_t, 8>& stops, uint16_t column) {
    // Column 0 is refused, so the 0 of a free entry is never matched as a stop.
    if (column < 1 || column >= byte_limit) return false;
    auto at = std::find(stops.begin(), stops.end(), column);
    if (at == stops.end()) return false;
    std::move(at + 1, stops.end(), at);
    stops.back() = 0;
    return true;
}

// ---- Commands

void cmd_left_margin(Editor& e, uint8_t) {
    if (refuse_in_n_file_or_restore(e)) return;
    FileState& f = e.file;
    show_text_prompt(e, "Left margin column: ");
    std::optional<uint16_t> column = read_number(e, f.cursor_col);
    // The default answer is the cursor column, and the left margin must stay below the current
    // right margin.
    if (!column || *column == 0 || *column >= byte_limit || *column >= f.cur_right_margin) {
        e.set_error(err_general);
        return;
    }
    f.cur_left_margin = static_cast<uint8_t>(*column);
    margins_changed(e);
}

void cmd_right_margin(Editor& e, uint8_t) {
    if (refuse_in_n_file_or_restore(e)) return;
    FileState& f = e.file;
    show_text_prompt(e, "Right margin column: ");
    std::optional<uint16_t> column = read_number(e, f.cursor_col);
    if (!column || *column >= byte_limit) {
        e.set_error(err_general);
        return;
    }
    // A left margin at or beyond the new right margin is switched off to 1.
    if (f.cur_left_margin >= *column) f.cur_left_margin = 1;
    f.cur_right_margin = static_cast<uint8_t>(*column);
    margins_changed(e);
}

void cmd_margin_release(Editor& e, uint8_t) { margin_release(e); }

void cmd_set_tabs(Editor& e, uint8_t) {
    show_text_prompt(e, "Set tab column(s): ");
    const uint8_t length = read_line(e, text_line_limit);
    // A bad entry sets the error, but the top row and ruler are still redrawn, because a "#" list
    // may have changed the stops before failing.
    if (!apply_tab_entry(e, e.input_line.data(), length)) e.set_error(err_general);
    redraw_top_row(e);
    draw_ruler(e);
}

void cmd_clear_tab(Editor& e, uint8_t) {
    show_text_prompt(e, "Clear tab column: ");
    std::optional<uint16_t> column = read_number(e, e.file.cursor_col);
    if (!column || !remove_tab_stop(e.block.variable_tabs, *column)) {
        e.set_error(err_general);
        return;
    }
    redraw_top_row(e);
    draw_ruler(e);
}

void cmd_toggle_variable_tabs(Editor& e, uint8_t) { flip(e, toggles[toggle_variable_tabs]); }
void cmd_toggle_auto_indent(Editor& e, uint8_t) { flip(e, toggles[toggle_auto_indent]); }
void cmd_toggle_double_spacing(Editor& e, uint8_t) { flip(e, toggles[toggle_double_spacing]); }
void cmd_toggle_hyphenation(Editor& e, uint8_t) { flip(e, toggles[toggle_hyphenation]); }
void cmd_toggle_hcr_display(Editor& e, uint8_t) { flip(e, toggles[toggle_hcr_display]); }

void cmd_page_length(Editor& e, uint8_t) {
    show_text_prompt(e, "Page length: ");
    // The installed length, not the current one: ^OP and Enter undoes an earlier ^OP.
    std::optional<uint16_t> length = read_number(e, e.block.page_length);
    if (!length || *length >= byte_limit) {
        e.set_error(err_general);
        return;
    }
    // Only the current length changes, and the installed one stays for the next ^OP. The line
    // counts are then recounted with the new length.
    e.cur_page_length = static_cast<uint8_t>(*length);
    recount_lines(e.file, e.cur_page_length);
    draw_header(e);
    redraw_top_row(e);
}

}  // namespace koz
