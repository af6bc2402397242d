#include "macro/playback.h"

#include <algorithm>

#include "core/commands.h"
#include "core/prompts.h"
#include "screen/screen.h"

namespace koz {

void start_playback(Editor& e, uint8_t count) {
    MacroState& m = e.macro;
    m.repeat = count;
    if (count == 0 || m.buffer[0] == macro_end) {
        quiet_off(e);
        return;
    }
    m.ptr = 0;
    m.label_fetch = false;
    e.keys.macro_playing = true;
    m.saved_insert = e.file.insert_mode;
    // Every macro starts in overwrite mode.
    if (e.file.insert_mode) cmd_toggle_insert(e, insert_toggle_key);
}

void ask_repeat_and_play(Editor& e) {
    // Quiet is switched on only once playback starts: a prompt shown again, or left with ^U,
    // must not leave the screen frozen.
    bool quiet = false;
    uint8_t count = 1;
    for (;;) {
        show_text_prompt(e, "Repeat count {([Q],0-254/*)}: ");
        if (read_line(e, text_line_limit) == 0) {
            redraw_top_row(e);
            return;
        }
        const char* p = e.input_line.data();
        if (*p == 'Q' || *p == 'q') {
            quiet = true;
            ++p;
        }
        if (*p == '*') {
            count = repeat_forever;
            break;
        }
        const auto n = parse_number(p);
        if (!n) {
            count = 1;
            break;
        }
        if (n->value < repeat_forever) {
            count = static_cast<uint8_t>(n->value);
            break;
        }
    }
    redraw_top_row(e);
    if (quiet) e.screen.output_suppressed = 0xFF;
    start_playback(e, count);
}

void play_definition(Editor& e, KeyArea area, size_t n) {
    const auto keys = definition_keys(e.block, area, n);
    if (keys.empty()) {
        e.set_error(err_general);
        return;
    }
    const bool once = keys[0] & definition_flag_bit;
    const bool quiet = once && keys.size() >= 2 && (keys[1] & definition_flag_bit);
    set_macro_buffer(e, keys.data(), keys.size());
    if (!once) {
        ask_repeat_and_play(e);
        return;
    }
    if (quiet) e.screen.output_suppressed = 0xFF;
    start_playback(e, 1);
}

void set_macro_buffer(Editor& e, const uint8_t* keys, size_t length) {
    MacroState& m = e.macro;
    // A macro whose keys are replaced cannot go on playing.
    if (e.keys.macro_playing) stop_macro_on_error(e);
    length = std::min(length, macro_max_keys);
    // Flag bits go; a key byte of 0xFF would otherwise end the macro early.
    for (size_t i = 0; i < length; ++i) m.buffer[i] = static_cast<uint8_t>(keys[i] & macro_seven_bits);
    m.buffer[length] = macro_end;
    m.ptr = 0;
}

}  // namespace koz
