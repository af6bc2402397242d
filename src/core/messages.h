// Error messages and yes/no questions on the prompt row.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/editor.h"

namespace koz {

// The message of an error code; "" for 0 and for the silent codes (10 and up).
std::string_view error_message(uint8_t code);
// Reports error_code: ends a running macro, rings the bell when configured, shows the message
// blinking between "[[[ " and " ]]]" on the prompt row, waits for Esc or space and asks for
// the redraw the code needs. Codes 10 and up only redraw the window.
void show_error(Editor& e);
// Shows question followed by a marked "(Y/N)" and ": " as the prompt and reads the answer.
// The caller redraws the prompt row afterwards.
bool ask_question(Editor& e, std::string_view question);

}  // namespace koz
