// The editor's outermost control: start-up, the main loop, starting a file and leaving.
#pragma once

#include <string_view>

#include "core/editor.h"

namespace koz {

// Start-up from the DOS command tail (the bytes DOS keeps after the program name, ending at
// CR), then the main loop until the program ends. Returns normally when the program ends.
void run_editor(Editor& e, std::string_view command_tail);

// The parts, for tests that drive them one at a time.
bool start_up(Editor& e, std::string_view command_tail);  // false: the program ends at once
void start_file(Editor& e);
// A text buffer for f from the DOS memory arena: 64 KB, or with take_largest the largest block
// left when that much is not there. False when nothing was allocated.
bool open_text_buffer(Editor& e, FileState& f, bool take_largest);
// Start-up: no search string, no replacement; a later Repeat does nothing.
void clear_find_strings(Editor& e);
// read_file_at_cursor with "Wait..." shown meanwhile and the window drawn again after, as
// start-up and ^KR read a file.
uint8_t read_file_shown(Editor& e);
void main_loop(Editor& e);
void main_loop_pass(Editor& e);
[[noreturn]] void main_loop_reenter();
[[noreturn]] void exit_program(Editor& e);
void close_file(Editor& e);
// False when the text has changes and the user keeps them (asked "Abandon changes? ").
bool may_abandon(Editor& e);
// The per-file modes and margins a file gets when it starts or changes its mode.
void apply_file_start_settings(Editor& e);

}  // namespace koz
