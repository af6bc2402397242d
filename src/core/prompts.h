// Prompts on the prompt row, the one-line editor for typed answers, and decimal numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/editor.h"

namespace koz {

// read_line limits: an answer holds at most limit - 1 characters.
inline constexpr uint8_t text_line_limit = 0x42;  // names, find strings, macros, print options
inline constexpr uint8_t number_line_limit = 6;   // five digits

// Shows a prompt written as plain text with its marked parts in braces, e.g.
// "Repeat count {([Q],0-254/*)}: ".
void show_text_prompt(Editor& e, std::string_view prompt);

// What an answer is: text (names, find strings, numbers), or keys to be played later (a
// macro), where a pasted character has to mean what typing it would.
enum class AnswerKind : uint8_t { text, keys };

// Reads an answer into input_line (NUL-terminated) and returns its length; 0 is an empty
// answer. ^U abandons the running command (throws MainLoopReenter).
uint8_t read_line(Editor& e, uint8_t limit, AnswerKind kind = AnswerKind::text);

struct ParsedNumber {
    uint16_t value;
    const char* next;  // just after the digits
};

// 1 to 5 decimal digits at text, at most 65535; nullopt otherwise.
std::optional<ParsedNumber> parse_number(const char* text);

// Reads a number of up to five digits; an empty answer gives default_value, a bad one nullopt
// (the caller reports "Error"). Anything after the digits is ignored.
std::optional<uint16_t> read_number(Editor& e, uint16_t default_value);

}  // namespace koz
