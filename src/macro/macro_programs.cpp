#include "macro/macro_programs.h"

#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "edit/movement.h"
#include "macro/playback.h"

namespace koz {

namespace {

// Esc = c > and Esc ~ c > are four bytes: stepping back that far runs the test again.
constexpr uint8_t rerun_distance = 4;

// Moves the cursor one character and plays again from four bytes back; at the end of the text
// in that direction "Error" ends the loop.
void step_and_rerun(Editor& e, bool forward) {
    MacroState& m = e.macro;
    // Four bytes back from the first bytes of the macro would be before its start.
    if (m.ptr < rerun_distance) {
        e.set_error(err_syntax);
        return;
    }
    const bool at_edge = forward ? !count_after(e.file) : !count_before(e.file);
    if (at_edge) {
        e.set_error(err_general);
        return;
    }
    if (!(forward ? cursor_right(e) : cursor_left(e))) return;
    m.ptr = static_cast<uint8_t>(m.ptr - rerun_distance);
}

// Reads the label and goes there.
void jump_to_label(Editor& e) {
    MacroState& m = e.macro;
    // The label may be the macro's last byte: reading it must not end the pass.
    m.label_fetch = true;
    const uint8_t label = get_key(e);
    m.label_fetch = false;
    switch (label) {
    case '[':
        m.ptr = 0;
        return;
    case ']':
        end_macro_playback(e, 0);
        return;
    case '>':
        step_and_rerun(e, true);
        return;
    case '<':
        step_and_rerun(e, false);
        return;
    default:
        break;
    }
    // The first Esc followed by the label, searched from the start.
    for (size_t p = 0; p + 1 < m.buffer.size() && m.buffer[p] != macro_end; ++p) {
        if (m.buffer[p] == key::esc && m.buffer[p + 1] == label) {
            m.ptr = static_cast<uint8_t>(p + 2);
            return;
        }
    }
    e.set_error(err_syntax);
}

void test_and_jump(Editor& e, bool jump_when_equal) {
    if (!e.keys.macro_playing) {
        e.set_error(err_syntax);
        return;
    }
    const uint8_t c = get_key(e);
    const bool equal = char_at_cursor(e.file) == c;
    if (equal == jump_when_equal)
        jump_to_label(e);
    else
        get_key(e);  // the label, not taken
}

}  // namespace

uint32_t macro_pause_ms(uint8_t clock_speed) {
    constexpr uint64_t ticks = 12, turns_per_unit = 256, cycles_per_turn = 17;
    constexpr uint64_t pc_hz = 4'772'727;
    const uint64_t cycles = ticks * clock_speed * turns_per_unit * cycles_per_turn;
    return static_cast<uint32_t>(cycles * 1000 / pc_hz);
}

void cmd_macro_jump(Editor& e, uint8_t) {
    if (!e.keys.macro_playing) {
        e.set_error(err_syntax);
        return;
    }
    jump_to_label(e);
}

void cmd_macro_test(Editor& e, uint8_t) { test_and_jump(e, true); }
void cmd_macro_negated_test(Editor& e, uint8_t) { test_and_jump(e, false); }

void cmd_macro_chain(Editor& e, uint8_t) {
    if (!e.keys.macro_playing) return;
    const uint8_t n = get_key(e);
    if (n < '0' || n > '9') {
        e.set_error(err_syntax);
        return;
    }
    // Insert mode is not given back here: the chained macro saves the one in force now.
    quiet_off(e);
    e.keys.macro_playing = false;
    play_definition(e, KeyArea::macro_keys, static_cast<size_t>(n - '0'));
}

void cmd_macro_pause(Editor& e, uint8_t) { e.platform.delay_ms(macro_pause_ms(e.block.clock_speed)); }

}  // namespace koz
