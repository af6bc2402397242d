/*
 * Turns keystrokes into editor commands. Each CommandTable pairs a default handler with a list of
 * key entries, and dispatch looks a key up and calls the chosen handler with that same key. Keys
 * start in the main table. A prefix command (^Q, ^O, ^K, Esc, Alt) reads one more key, echoes it,
 * normalizes it with its own translate_ function, and dispatches it into its own table. Del and
 * backspace call handlers stored in the Editor, so bind_start_up_keys must fill them from the
 * installation options before either key is dispatched.
 */
#include "core/command_tables.h"

#include <array>

#include "core/commands.h"
#include "core/key_input.h"
#include "platform/chars.h"
#include "screen/screen.h"

namespace koz {

namespace {

// Declared ahead because the main and Esc tables below name these defaults before their bodies
// appear.
void main_default(Editor& e, uint8_t key);
void esc_default(Editor& e, uint8_t key);

}  // namespace

// The two entries start-up may rebind go through the editor's choice.
void cmd_del_key(Editor& e, uint8_t key) { e.del_handler(e, key); }
// Both calls go through a handler pointer in the Editor, which is left to whatever the Editor
// holds until bind_start_up_keys sets it.
void cmd_bs_key(Editor& e, uint8_t key) { e.bs_handler(e, key); }

namespace {

// Keys are compared after translate_main, so ^E, ^X, ^S, ^D and DEL arrive here as the arrow and
// Del codes and need no entries of their own. Keys without an entry fall to main_default.
constexpr std::array main_entries{
    CommandEntry{0x00, cmd_nothing},                 // ^@
    CommandEntry{key::ctrl_2, cmd_toggle_video_path},
    CommandEntry{key::ins, cmd_toggle_insert},
    CommandEntry{key::del, cmd_del_key},
    CommandEntry{key::grey_plus, cmd_scroll_line_forward},
    CommandEntry{key::grey_minus, cmd_scroll_line_back},
    CommandEntry{key::up, cmd_cursor_up},
    CommandEntry{key::down, cmd_cursor_down},
    CommandEntry{key::right, cmd_cursor_right},
    CommandEntry{key::left, cmd_cursor_left},
    CommandEntry{key::home, cmd_window_top},
    CommandEntry{key::end, cmd_window_bottom},
    CommandEntry{key::pgup, cmd_page_back},
    CommandEntry{key::pgdn, cmd_page_forward},
    CommandEntry{key::ctrl_pgup, cmd_both_page_back},
    CommandEntry{key::ctrl_pgdn, cmd_both_page_forward},
    CommandEntry{key::ctrl_left, cmd_word_left},
    CommandEntry{key::ctrl_right, cmd_word_right},
    CommandEntry{key::ctrl_home, cmd_file_top},
    CommandEntry{key::ctrl_end, cmd_file_end},
    CommandEntry{0x1B, cmd_esc_prefix},              // Esc
    CommandEntry{0x1C, cmd_repeat_find},             // ^\ .
    CommandEntry{0x1E, cmd_case_toggle},             // ^^
    CommandEntry{0x01, cmd_word_left},               // ^A
    CommandEntry{0x02, cmd_reformat},                // ^B
    CommandEntry{0x03, cmd_page_forward},            // ^C
    CommandEntry{0x06, cmd_word_right},              // ^F
    CommandEntry{0x07, cmd_delete_at_cursor},        // ^G
    CommandEntry{0x08, cmd_bs_key},                    // ^H
    CommandEntry{0x09, cmd_tab},                     // ^I
    CommandEntry{0x0A, cmd_help_menus},              // ^J
    CommandEntry{0x0B, cmd_k_prefix},                // ^K
    CommandEntry{0x0C, cmd_repeat_find},             // ^L
    CommandEntry{0x0D, cmd_carriage_return},         // ^M
    CommandEntry{0x0E, cmd_insert_cr},               // ^N
    CommandEntry{0x0F, cmd_o_prefix},                // ^O
    CommandEntry{0x10, cmd_insert_control_code},     // ^P
    CommandEntry{0x11, cmd_q_prefix},                // ^Q
    CommandEntry{0x12, cmd_page_back},               // ^R
    CommandEntry{0x14, cmd_delete_word_right},       // ^T
    CommandEntry{0x15, cmd_undelete_char},           // ^U
    CommandEntry{0x16, cmd_toggle_insert},           // ^V
    CommandEntry{0x17, cmd_scroll_line_back},        // ^W
    CommandEntry{0x19, cmd_delete_line},             // ^Y
    CommandEntry{0x1A, cmd_scroll_line_forward},     // ^Z
    CommandEntry{key::paste, cmd_paste},             // a bracketed paste
};

// Entries are matched after translate_after_q, so ^QE arrives as key::up and ^QS or ^QH as
// key::left. The Esc and space entries do nothing instead of raising the invalid-key error that
// the table's default gives.
constexpr std::array q_entries{
    CommandEntry{key::del, cmd_delete_line_start},   // ^Q Del
    CommandEntry{key::up, cmd_window_top},           // ^QE
    CommandEntry{key::down, cmd_window_bottom},      // ^QX
    CommandEntry{key::right, cmd_line_end},          // ^QD
    CommandEntry{key::left, cmd_line_start},         // ^QS, ^QH
    CommandEntry{0x01, cmd_find_replace},            // ^QA
    CommandEntry{0x02, cmd_block_start},             // ^QB
    CommandEntry{0x03, cmd_file_end},                // ^QC
    CommandEntry{0x06, cmd_find},                    // ^QF
    CommandEntry{0x09, cmd_go_to_page_or_line},      // ^QI
    CommandEntry{0x10, cmd_next_place_marker},       // ^QP
    CommandEntry{0x12, cmd_file_top},                // ^QR
    CommandEntry{0x14, cmd_delete_to_char},          // ^QT
    CommandEntry{0x15, cmd_undelete_line},           // ^QU
    CommandEntry{0x19, cmd_delete_line_end},         // ^QY
    CommandEntry{0x1B, cmd_nothing},                 // ^Q Esc
    CommandEntry{0x20, cmd_nothing},                 // ^Q space
};

// Only ^E is remapped after ^O (to key::up), so every other ^O command is matched by its control
// code.
constexpr std::array o_entries{
    CommandEntry{key::up, cmd_cursor_line_to_top},   // ^OE
    CommandEntry{0x01, cmd_toggle_auto_indent},      // ^OA
    CommandEntry{0x03, cmd_center_or_flush},         // ^OC
    CommandEntry{0x04, cmd_toggle_hcr_display},      // ^OD
    CommandEntry{0x06, cmd_center_or_flush},         // ^OF
    CommandEntry{0x08, cmd_toggle_hyphenation},      // ^OH
    CommandEntry{0x09, cmd_set_tabs},                // ^OI
    CommandEntry{0x0C, cmd_left_margin},             // ^OL
    CommandEntry{0x0E, cmd_clear_tab},               // ^ON
    CommandEntry{0x10, cmd_page_length},             // ^OP
    CommandEntry{0x11, cmd_toggle_header},           // ^OQ
    CommandEntry{0x12, cmd_right_margin},            // ^OR
    CommandEntry{0x13, cmd_toggle_double_spacing},   // ^OS
    CommandEntry{0x14, cmd_toggle_ruler},            // ^OT
    CommandEntry{0x16, cmd_toggle_variable_tabs},    // ^OV
    CommandEntry{0x17, cmd_split_window},            // ^OW
    CommandEntry{0x18, cmd_margin_release},          // ^OX
    CommandEntry{0x1A, cmd_blank_screen},            // ^OZ
    CommandEntry{0x1B, cmd_nothing},                 // ^O Esc
    CommandEntry{0x20, cmd_nothing},                 // ^O space
};

// ^K keys are matched only after control_key, with no arrow remapping.
constexpr std::array k_entries{
    CommandEntry{0x02, cmd_begin_block},             // ^KB
    CommandEntry{0x03, cmd_copy_block},              // ^KC
    CommandEntry{0x04, cmd_save_and_new},            // ^KD
    CommandEntry{0x05, cmd_erase_file},              // ^KE
    CommandEntry{0x06, cmd_file_directory},          // ^KF
    CommandEntry{0x08, cmd_help_menus},              // ^KH
    CommandEntry{0x09, cmd_memory_info},             // ^KI
    CommandEntry{0x0B, cmd_end_block},               // ^KK
    CommandEntry{0x0C, cmd_abandon_and_new},         // ^KL
    CommandEntry{0x0E, cmd_rename_file},             // ^KN
    CommandEntry{0x10, cmd_print},                   // ^KP
    CommandEntry{0x11, cmd_quit_file},               // ^KQ
    CommandEntry{0x12, cmd_read_file_in},            // ^KR
    CommandEntry{0x13, cmd_save_file},               // ^KS
    CommandEntry{0x15, cmd_unmark_block},            // ^KU
    CommandEntry{0x16, cmd_move_block},              // ^KV
    CommandEntry{0x17, cmd_write_block},             // ^KW
    CommandEntry{0x18, cmd_save_and_quit},           // ^KX
    CommandEntry{0x19, cmd_delete_block},            // ^KY
    CommandEntry{0x1B, cmd_nothing},                 // ^K Esc
    CommandEntry{0x20, cmd_nothing},                 // ^K space
};

// Keys arrive upper-cased by translate_after_esc, so Esc m reaches the 'M' entry. Digits and a
// second Esc never get here because cmd_esc_prefix handles them first.
constexpr std::array esc_entries{
    CommandEntry{key::up, cmd_quarter_up},           // Esc Up, Esc ^E
    CommandEntry{key::down, cmd_quarter_down},       // Esc Down, Esc ^X
    CommandEntry{key::right, cmd_shift_view_right},  // Esc Right, Esc ^D
    CommandEntry{key::left, cmd_shift_view_left},    // Esc Left, Esc ^S, Esc ^H
    CommandEntry{0x09, cmd_back_tab},                // Esc Tab
    CommandEntry{'#', cmd_store_key},
    CommandEntry{'M', cmd_macro_definition},
    CommandEntry{';', cmd_macro_pause},
    CommandEntry{'!', cmd_macro_jump},
    CommandEntry{'=', cmd_macro_test},
    CommandEntry{'~', cmd_macro_negated_test},
    CommandEntry{'+', cmd_macro_chain},
};

// Letters are matched upper-case, and a control letter is matched as its letter: ^A (0x01) becomes
// 0x41 'A'.
constexpr std::array alt_entries{
    CommandEntry{'A', cmd_wide_mode},
    CommandEntry{'C', cmd_copy_other_block},
    CommandEntry{'D', cmd_date_stamp},
    CommandEntry{'E', cmd_ega_mode},
    CommandEntry{'F', cmd_second_file},
    CommandEntry{'G', cmd_graphics_char},
    CommandEntry{'I', cmd_info_screen},
    CommandEntry{'M', cmd_match_files},
    CommandEntry{'O', cmd_overview_line},
    CommandEntry{'Q', cmd_quit_both},
    CommandEntry{'R', cmd_dos_command},
    CommandEntry{'S', cmd_split_file},
    CommandEntry{'T', cmd_time_stamp},
    CommandEntry{'W', cmd_split_window_files},
    CommandEntry{'X', cmd_save_and_exit_both},
    CommandEntry{0x1B, cmd_nothing},                 // Alt Esc
    CommandEntry{0x20, cmd_nothing},                 // Alt space
};

// Only the main and Esc tables have their own fallback. The other prefixes report an invalid key
// for anything without an entry.
const CommandTable main_table_rows{main_default, main_entries};
const CommandTable q_rows{cmd_invalid_key, q_entries};
const CommandTable o_rows{cmd_invalid_key, o_entries};
const CommandTable k_rows{cmd_invalid_key, k_entries};
const CommandTable esc_rows{esc_default, esc_entries};
const CommandTable alt_rows{cmd_invalid_key, alt_entries};

// Alt+letter key codes (scan code OR 0x80), A to Z.
constexpr std::array<uint8_t, 26> alt_letter_codes{
    0x9E, 0xB0, 0xAE, 0xA0, 0x92, 0xA1, 0xA2, 0xA3, 0x97, 0xA4, 0xA5, 0xA6, 0xB2,
    0xB1, 0x98, 0x99, 0x90, 0x93, 0x9F, 0x94, 0x96, 0xAF, 0x91, 0xAD, 0x95, 0xAC,
};

// Alt-letter keystrokes and the key after an Alt or Esc Esc prefix both pass through
// translate_after_alt here.
void alt_lookup(Editor& e, uint8_t second) { dispatch(e, alt_table(), translate_after_alt(second)); }

// Order matters: function-key codes are tested before the Alt-letter codes, and both before the
// printable range. cmd_play_function_key receives the raw key, not the decoded index.
void main_default(Editor& e, uint8_t key) {
    if (decode_function_key(key)) {
        cmd_play_function_key(e, key);
    } else if (auto letter = decode_alt_letter(key)) {
        echo_prefix(e, "Alt");
        echo_prefix_key(e, static_cast<uint8_t>(*letter));
        alt_lookup(e, static_cast<uint8_t>(*letter));
    } else if (key >= 0x20 && key <= 0x7F) {
        cmd_type_char(e, key);
    }
    // Any other key without an entry is ignored without a message.
}

// An Esc key with no Esc entry is converted by to_control and dispatched into the ^K table.
void esc_default(Editor& e, uint8_t key) { dispatch(e, k_table(), to_control(key)); }

}  // namespace

// Scans every entry without stopping, so when a key appears twice the later entry wins. A key with
// no entry gets the table's default.
Handler lookup(const CommandTable& table, uint8_t key) {
    Handler chosen = table.default_handler;
    for (const CommandEntry& entry : table.entries)
        if (entry.key == key) chosen = entry.handler;
    return chosen;
}

void dispatch(Editor& e, const CommandTable& table, uint8_t key) { lookup(table, key)(e, key); }

const CommandTable& main_table() { return main_table_rows; }

const CommandTable& q_table() { return q_rows; }
const CommandTable& o_table() { return o_rows; }
const CommandTable& k_table() { return k_rows; }
const CommandTable& esc_table() { return esc_rows; }
const CommandTable& alt_table() { return alt_rows; }

void bind_start_up_keys(Editor& e) {
    // Any non-zero option byte counts as yes. With the default bytes (both no), backspace moves
    // the cursor left and Del deletes to the left.
    e.bs_handler = e.block.bs_deletes_left ? cmd_delete_left : cmd_cursor_left;
    e.del_handler = e.block.del_deletes_right ? cmd_delete_at_cursor : cmd_delete_left;
}

// Maps the control-key cursor diamond and the DEL character onto the codes the tables use. Every
// other key passes through unchanged.
uint8_t translate_main(uint8_t key) {
    switch (key) {
    case 0x05: return key::up;      // ^E
    case 0x18: return key::down;    // ^X
    case 0x13: return key::left;    // ^S
    case 0x04: return key::right;   // ^D
    case 0x7F: return key::del;     // DEL
    default: return key;
    }
}

// Backspace becomes key::left before the diamond mapping, so ^QH and ^QS both reach
// cmd_line_start.
uint8_t translate_after_q(uint8_t key) {
    key = control_key(key);
    if (key == key::bs) key = key::left;
    return translate_main(key);
}

uint8_t translate_after_o(uint8_t key) {
    key = control_key(key);
    return key == 0x05 ? key::up : key;
}

uint8_t translate_after_k(uint8_t key) { return control_key(key); }

// Upper-casing comes last and only touches 'a' to 'z', so cursor codes from translate_main are
// left as they are.
uint8_t translate_after_esc(uint8_t key) {
    if (key == key::bs) key = key::left;
    return ascii_upper(translate_main(key));
}

// Example: 0x01 becomes 0x41 'A', so Esc Esc ^A reaches the same entry as Alt A.
uint8_t translate_after_alt(uint8_t key) {
    // Esc keeps its code so that Alt Esc reaches its cancel entry.
    if (key < 0x20 && key != key::esc) return static_cast<uint8_t>(key + 0x40);
    return ascii_upper(key);
}

// Four runs of ten codes give the indexes 0 to 39. Example: 0xD6 is 0xD6 - 0xD4 + 10 = 12. Index 0
// is still a value, so testing the optional only checks that it is present.
std::optional<uint8_t> decode_function_key(uint8_t key) {
    if (key >= 0xBB && key <= 0xC4) return static_cast<uint8_t>(key - 0xBB);
    if (key >= 0xD4 && key <= 0xDD) return static_cast<uint8_t>(key - 0xD4 + 10);
    if (key >= 0xDE && key <= 0xE7) return static_cast<uint8_t>(key - 0xDE + 20);
    if (key >= 0xE8 && key <= 0xF1) return static_cast<uint8_t>(key - 0xE8 + 30);
    return std::nullopt;
}

// A linear search of the 26 codes. A code found at position i gives the letter 'A' + i.
std::optional<char> decode_alt_letter(uint8_t key) {
    for (size_t i = 0; i < alt_letter_codes.size(); ++i)
        if (alt_letter_codes[i] == key) return static_cast<char>('A' + i);
    return std::nullopt;
}

// Echoes the raw key, before any translate_ function changes it.
uint8_t read_prefix_key(Editor& e) {
    uint8_t k = get_key(e);
    echo_prefix_key(e, k);
    return k;
}

void cmd_nothing(Editor&, uint8_t) {}
// Only records the error. The key itself is dropped.
void cmd_invalid_key(Editor& e, uint8_t) { e.set_error(err_invalid_key); }

// The echo shows the key exactly as typed, while the dispatch uses the translated key.
void cmd_q_prefix(Editor& e, uint8_t) { dispatch(e, q_table(), translate_after_q(read_prefix_key(e))); }
void cmd_o_prefix(Editor& e, uint8_t) { dispatch(e, o_table(), translate_after_o(read_prefix_key(e))); }
void cmd_k_prefix(Editor& e, uint8_t) { dispatch(e, k_table(), translate_after_k(read_prefix_key(e))); }

// Digits are tested after translation, which leaves '0' to '9' unchanged, so Esc 0 to Esc 9 play
// stored keys. Esc Esc behaves as an Alt prefix.
void cmd_esc_prefix(Editor& e, uint8_t) {
    echo_prefix(e, "Esc");
    uint8_t k = translate_after_esc(read_prefix_key(e));
    if (k == key::esc) {
        cmd_alt_prefix(e, k);
    } else if (k >= '0' && k <= '9') {
        cmd_play_stored_key(e, k);
    } else {
        dispatch(e, esc_table(), k);
    }
}

// The key read here reaches the Alt table only after translate_after_alt.
void cmd_alt_prefix(Editor& e, uint8_t) {
    echo_prefix(e, "Alt");
    alt_lookup(e, read_prefix_key(e));
}

// These wrappers give screen functions the handler signature, and the key is ignored.
void cmd_toggle_video_path(Editor& e, uint8_t) { switch_output_path(e); }
void cmd_toggle_header(Editor& e, uint8_t) { toggle_header(e); }
void cmd_toggle_ruler(Editor& e, uint8_t) { toggle_ruler(e); }

}  // namespace koz
