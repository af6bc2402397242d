#include "macro/playback.h"

#include <algorithm>

#include "core/commands.h"
#include "core/key_input.h"
#include "core/prompts.h"
#include "screen/screen.h"
#include "screen/split_screen.h"

namespace koz {

namespace {

constexpr uint8_t ctrl_v = 0x16;  // toggles insert mode
constexpr uint8_t seven_bits = 0x7F;

// The end of a pass: true when another one follows.
bool another_pass(MacroState& m) {
    if (m.repeat == repeat_forever) return true;
    return --m.repeat != 0;
}

}  // namespace

std::optional<uint8_t> next_macro_key(Editor& e) {
    MacroState& m = e.macro;
    if (get_key_nowait(e) == key::esc) {
        const uint8_t b = m.buffer[m.ptr];
        if (b == macro_end) {
            end_macro_playback(e, 0);
            return std::nullopt;
        }
        end_macro_playback(e, b);
        return static_cast<uint8_t>(b & seven_bits);
    }
    // A jump to a label that ends the macro leaves the position on the end mark; reading on
    // from there would leave the buffer, so that is the end of the pass.
    if (m.buffer[m.ptr] == macro_end) {
        if (m.buffer[0] == macro_end || !another_pass(m)) {
            end_macro_playback(e, 0);
            return std::nullopt;
        }
        m.ptr = 0;
    }
    const uint8_t b = m.buffer[m.ptr++];
    if (m.buffer[m.ptr] == macro_end && !m.label_fetch) {
        // The last key of the last pass runs after playback has ended, with output back on.
        if (another_pass(m))
            m.ptr = 0;
        else
            end_macro_playback(e, b);
    }
    return static_cast<uint8_t>(b & seven_bits);
}

void end_macro_playback(Editor& e, uint8_t last_key) {
    e.keys.macro_playing = false;
    bool insert = e.file.insert_mode != 0;
    // That key has still to run and will toggle insert mode itself.
    if (last_key == ctrl_v) insert = !insert;
    // Output first, so that the header shows the insert mode given back.
    quiet_off(e);
    if (insert != (e.macro.saved_insert != 0)) cmd_toggle_insert(e, ctrl_v);
}

void quiet_off(Editor& e) {
    if (!e.screen.output_suppressed) return;
    // A quiet macro drew nothing: the whole window is owed.
    e.screen.output_suppressed = 0;
    e.display.pending_window_redraw = 0xFF;
    // With a window per file the macro may have changed the other file as well.
    if (e.screen.files_split) redraw_screen(e);
}

void stop_macro_on_error(Editor& e) {
    quiet_off(e);
    e.keys.macro_playing = false;
}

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
    if (e.file.insert_mode) cmd_toggle_insert(e, ctrl_v);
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
    for (size_t i = 0; i < length; ++i) m.buffer[i] = static_cast<uint8_t>(keys[i] & seven_bits);
    m.buffer[length] = macro_end;
    m.ptr = 0;
}

}  // namespace koz
