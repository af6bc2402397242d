// Keys from a playing macro. Key input reads them in place of the keyboard, and every error
// stops playback, so this part of playing sits with key input; starting playback is the macro
// commands'.
#include "core/macro_keys.h"

#include "core/commands.h"
#include "core/key_input.h"
#include "screen/screen.h"
#include "screen/split_screen.h"

namespace koz {

namespace {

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
        return static_cast<uint8_t>(b & macro_seven_bits);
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
    return static_cast<uint8_t>(b & macro_seven_bits);
}

void end_macro_playback(Editor& e, uint8_t last_key) {
    e.keys.macro_playing = false;
    bool insert = e.file.insert_mode != 0;
    // That key has still to run and will toggle insert mode itself.
    if (last_key == insert_toggle_key) insert = !insert;
    // Output first, so that the header shows the insert mode given back.
    quiet_off(e);
    if (insert != (e.macro.saved_insert != 0)) cmd_toggle_insert(e, insert_toggle_key);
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

}  // namespace koz
