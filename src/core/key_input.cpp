#include "core/key_input.h"

#include "core/macro_keys.h"
#include "platform/chars.h"
#include "screen/screen.h"

namespace koz {

namespace {

// How long after a key the keyboard must rest before the header's numbers catch up.
constexpr uint32_t numbers_pause_ms = 40;

// What a wait for a key may do meanwhile: only the main loop's wait adopts a new screen size and
// draws what the last command left owing; a command waiting for an answer only waits.
enum class KeyWait : uint8_t { main_loop, in_command };

uint8_t wait_for_key(Editor& e, KeyWait kind) {
    // A playing macro answers every key read; keys typed meanwhile are dropped, Esc ends it.
    if (e.keys.macro_playing) {
        if (auto k = next_macro_key(e)) return *k;
    }
    // Spin for the put-off count as the display expects, then sleep in the platform until
    // something happens: waiting for a key must not burn CPU.
    uint16_t counter = e.ibm() ? 1 : static_cast<uint16_t>(e.block.hscroll_delay * 16);
    bool counted_out = false;
    for (;;) {
        --counter;
        if (poll_keyboard(e)) return get_key_nowait(e);
        if (counter == 0) counted_out = true;
        if (!counted_out) continue;
        if (kind == KeyWait::main_loop && e.platform.take_resize()) {
            adopt_screen_size(e);
            continue;
        }
        if (kind == KeyWait::main_loop && !e.display.idle_done) {
            idle_redraw(e);
            continue;
        }
        // A typist's next key would make the numbers stale at once: they wait for a pause, and
        // a burst of typing sends only its text.
        if (kind == KeyWait::main_loop && e.display.numbers_owed) {
            if (e.platform.wait_for_event_after_key(numbers_pause_ms)) continue;
            draw_owed_numbers(e);
            continue;
        }
        e.platform.wait_for_event();
    }
}

}  // namespace

uint8_t get_key(Editor& e) { return wait_for_key(e, KeyWait::in_command); }
uint8_t get_main_key(Editor& e) { return wait_for_key(e, KeyWait::main_loop); }

uint8_t wait_esc_or_space(Editor& e) {
    for (;;) {
        uint8_t k = get_key(e);
        if (k == key::esc || k == ' ') return k;
    }
}

bool ask_yes_no(Editor& e) {
    for (;;) {
        uint8_t k = ascii_upper(get_key(e));
        if (k == 'Y') return true;
        if (k == 'N' || k == key::esc || k == ' ') return false;
    }
}

void silence_output(Editor& e) {
    e.screen.suppress_save_a = e.screen.output_suppressed;
    e.screen.output_suppressed = 0xFF;
}
void restore_output(Editor& e) {
    if (!e.screen.suppress_save_a) e.screen.output_suppressed = 0;
}

}  // namespace koz
