// Placeholders for formatting and the ^O settings, which are not built yet: each is its own function, so the
// tables already name the command a key reaches. Delete this file once they exist.
#include "core/commands.h"

namespace koz {

void cmd_toggle_auto_indent(Editor&, uint8_t) {}
void cmd_toggle_hcr_display(Editor&, uint8_t) {}
void cmd_toggle_hyphenation(Editor&, uint8_t) {}
void cmd_set_tabs(Editor&, uint8_t) {}
void cmd_clear_tab(Editor&, uint8_t) {}
void cmd_left_margin(Editor&, uint8_t) {}
void cmd_right_margin(Editor&, uint8_t) {}
void cmd_margin_release(Editor&, uint8_t) {}
void cmd_page_length(Editor&, uint8_t) {}
void cmd_toggle_double_spacing(Editor&, uint8_t) {}
void cmd_toggle_variable_tabs(Editor&, uint8_t) {}
void cmd_reformat(Editor&, uint8_t) {}

}  // namespace koz
