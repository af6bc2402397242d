// Cursor movement: the single steps every editing command is built on, the column walk, the
// character classes of the word commands, and the line, window, page and file moves.
//
// Commands only set the hints cursor_row and cursor_screen_col (1 = keep the window left,
// screen_columns = as far right as needed) and raise redraw requests; the display step fits
// the window and draws.
#pragma once

#include <cstdint>
#include <optional>

#include "core/editor.h"

namespace koz {

// ---- Character classes

constexpr bool in_blank_set(uint8_t c) { return c == ' ' || c == 0x09; }
constexpr bool in_punctuation_set(uint8_t c) {
    return c == ',' || c == ';' || c == ':' || c == '-' || c == '.' || c == '?' || c == '!';
}
constexpr bool in_sentence_end_set(uint8_t c) { return c == '.' || c == '?' || c == '!'; }
// CR, the block-marker code, the place marker, space and tab.
bool in_separator_set(const Editor& e, uint8_t c);

// Tests on the character at the cursor (a packed pair reads as its character) and before it
// (a packed pair reads as its space). At the ends of the text both read the sentinel CR.
bool blank_at_cursor(const Editor& e);
bool separator_at_cursor(const Editor& e);
bool punctuation_at_cursor(const Editor& e);
bool separator_before_cursor(const Editor& e);
bool punctuation_before_cursor(const Editor& e);

// ---- Single steps

// One character right or left, with the screen bookkeeping of the edge rows and columns.
// Returns the character passed; nullopt when there is no text on that side, or when a
// packed pair had to be split and no byte was free (error "Out of Memory" set).
std::optional<uint8_t> cursor_right(Editor& e);
std::optional<uint8_t> cursor_left(Editor& e);

// Walks right until cursor_col reaches target, stopping at the end of the line. Returns
// target - the final cursor_col: 0 on the target, > 0 when the line ended first, < 0 when a
// tab spanned the target (the cursor is after the tab). Target 1 returns 0 at once.
int go_to_column(Editor& e, uint16_t target);

// ---- Line, window and file moves (also used by the editing and formatting commands)

// Both aim at the column where the command started (cursor_col); false when there is no
// line to move to.
bool line_up(Editor& e);
bool line_down(Editor& e);
void line_start(Editor& e);  // ^QS
void line_end(Editor& e);    // ^QD
void file_start(Editor& e);  // ^QR
void file_end(Editor& e);    // ^QC
void page_forward(Editor& e);
void page_back(Editor& e);

// Puts the cursor before the character at `offset` (counted over the text, gap excluded).
void move_to_text_offset(Editor& e, uint32_t offset);

// ---- Bookkeeping shared with the editing commands

// The screen column after a tab at the cursor's screen column; a tab that reaches the right
// edge asks for the shifted-line redraw.
void advance_screen_col_over_tab(Editor& e);
// A character placed at the cursor: one screen column right, or the shifted-line redraw at
// the right edge.
void advance_screen_col(Editor& e);

}  // namespace koz
