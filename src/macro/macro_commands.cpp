// Esc-M, Esc-#, Esc-0 to Esc-9 and the function keys.
#include "config/definition_list.h"
#include "core/command_tables.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "core/prompts.h"
#include "macro/playback.h"
#include "platform/chars.h"
#include "screen/screen.h"

namespace koz {

// An empty answer still replaces the buffer: it then holds only macro_end, so nothing plays.
void cmd_macro_definition(Editor& e, uint8_t) {
    show_text_prompt(e, "Macro: ");
    const uint8_t n = read_line(e, text_line_limit, AnswerKind::keys);
    set_macro_buffer(e, reinterpret_cast<const uint8_t*>(e.input_line.data()), n);
    if (n == 0) {
        redraw_top_row(e);
        return;
    }
    ask_repeat_and_play(e);
}

void cmd_store_key(Editor& e, uint8_t) {
    show_text_prompt(e, "Key number {([N/Q],0-9)}: ");
    uint8_t k = ascii_upper(get_key(e));
    // The choice is kept in the macro state because k is then read again for the digit, and the
    // flags below come from the first key.
    e.macro.store_key_choice = k;
    if (leaves_prompt(k)) {
        redraw_top_row(e);
        return;
    }
    if (k == 'N' || k == 'Q') {
        put_char(e, k);
        k = get_key(e);
    }
    // Any key but a digit here, a second N or Q included, is "Error".
    if (!ascii_digit(k)) {
        e.set_error(err_general);
        return;
    }
    const MacroState& m = e.macro;
    size_t length = 0;
    while (m.buffer[length] != macro_end) ++length;
    // For example, "N3" stores the buffer under key 3 to play once, "Q3" to play once quietly, and
    // "3" to ask for a repeat count.
    const DefinitionFlags flags = e.macro.store_key_choice == 'N'   ? DefinitionFlags::no_repeat
                                  : e.macro.store_key_choice == 'Q' ? DefinitionFlags::quiet
                                                                    : DefinitionFlags::none;
    // The old definition is gone even when the new one does not fit.
    if (!replace_definition(e.block, KeyArea::macro_keys, static_cast<size_t>(k - '0'),
                            {m.buffer.data(), length}, flags)) {
        e.set_error(err_out_of_memory);
        return;
    }
    redraw_top_row(e);
}

void cmd_play_stored_key(Editor& e, uint8_t key) {
    // Inside a playing macro Esc and a digit are a label.
    if (e.keys.macro_playing || !ascii_digit(key)) return;
    play_definition(e, KeyArea::macro_keys, static_cast<size_t>(key - '0'));
}

void cmd_play_function_key(Editor& e, uint8_t key) {
    // Keys that decode to no function key do nothing.
    if (auto n = decode_function_key(key)) play_definition(e, KeyArea::function_keys, *n);
}

}  // namespace koz
