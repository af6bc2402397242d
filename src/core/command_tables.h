// Keys to commands: the main table and the tables of the prefixes ^Q, ^O, ^K, Esc and Alt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/editor.h"

namespace koz {

struct CommandTable {
    Handler default_handler;
    std::span<const CommandEntry> entries;
};

// The last entry that matches wins; without a match the default.
Handler lookup(const CommandTable& table, uint8_t key);
void dispatch(Editor& e, const CommandTable& table, uint8_t key);
// The main table with the Del and ^H entries as start-up chose them.
const CommandTable& main_table();
void bind_start_up_keys(Editor& e);

const CommandTable& q_table();
const CommandTable& o_table();
const CommandTable& k_table();
const CommandTable& esc_table();
const CommandTable& alt_table();

// The translations applied before a lookup.
uint8_t translate_main(uint8_t key);
uint8_t translate_after_q(uint8_t key);
uint8_t translate_after_o(uint8_t key);
uint8_t translate_after_k(uint8_t key);
uint8_t translate_after_esc(uint8_t key);
uint8_t translate_after_alt(uint8_t key);

// F1-F10 0-9, Shift 10-19, Ctrl 20-29, Alt 30-39.
std::optional<uint8_t> decode_function_key(uint8_t key);
// The letter of an Alt+letter key.
std::optional<char> decode_alt_letter(uint8_t key);

uint8_t read_prefix_key(Editor& e);

// Handlers with a home here.
void cmd_nothing(Editor& e, uint8_t key);
void cmd_invalid_key(Editor& e, uint8_t key);
void cmd_q_prefix(Editor& e, uint8_t key);
void cmd_o_prefix(Editor& e, uint8_t key);
void cmd_k_prefix(Editor& e, uint8_t key);
void cmd_esc_prefix(Editor& e, uint8_t key);
void cmd_alt_prefix(Editor& e, uint8_t key);
void cmd_toggle_video_path(Editor& e, uint8_t key);
// The Del key and ^H: whatever start-up bound them to.
void cmd_del_key(Editor& e, uint8_t key);
void cmd_bs_key(Editor& e, uint8_t key);

}  // namespace koz
