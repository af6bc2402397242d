// Error messages and the prompt row.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/editor.h"

namespace koz {

std::string_view error_message(uint8_t code);
// Shows the message of error_code between "[[[ " and " ]]]" and waits for Esc or space.
void show_error(Editor& e);
// Shows a "(Y/N)" question on the prompt row and reads the answer.
bool ask_question(Editor& e, std::string_view question);

}  // namespace koz
