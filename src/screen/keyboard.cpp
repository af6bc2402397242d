/*
 * Reads one key without waiting, from the DOS console on the terminal path or the BIOS on direct
 * video, and folds extended keys into one byte as scan code OR 0x80. poll_keyboard adds such keys
 * to a fixed queue and get_key_nowait takes them out oldest first. Paste text goes into its own
 * list as its key is read and moves to KeyInput::paste when that key leaves the queue.
 */
#include "screen/keyboard.h"

#include <utility>

namespace koz {

namespace {

constexpr uint8_t scan_grey_minus = 0x4A;
constexpr uint8_t scan_grey_plus = 0x4E;

}  // namespace

std::optional<uint8_t> read_keyboard_nowait(Editor& e) {
    // Once the queue is full nothing more is read; poll_keyboard clears the flag only when the
    // queue is empty again.
    if (e.keys.queue_full) return std::nullopt;
    platform::Platform& p = e.platform;
    // A paste's text is taken with its key, so that the two stay in step in the queue.
    const auto extended = [&](uint8_t scan) {
        if (scan == platform::paste_scan) e.keys.pastes.push_back(p.take_paste());
        return static_cast<uint8_t>(scan | 0x80);
    };
    if (!e.ibm()) {
        auto c = p.console_input_nowait();
        if (!c) return std::nullopt;
        // A zero byte from the console announces an extended key, whose scan code is the next
        // byte.
        if (*c != 0) return *c;
        return extended(p.console_input());
    }
    if (!p.bios_key_waiting()) return std::nullopt;
    platform::BiosKey k = p.bios_read_key();
    if (k.ch == 0) return extended(k.scan);
    // Grey minus and plus give their character with Num Lock on, and otherwise their extended
    // codes 0xCA and 0xCE.
    if (k.scan == scan_grey_minus || k.scan == scan_grey_plus) {
        if (p.bios_shift_state() & platform::shift_num_lock) return k.ch;
        return static_cast<uint8_t>(k.scan | 0x80);
    }
    return k.ch;
}

bool poll_keyboard(Editor& e) {
    KeyInput& q = e.keys;
    if (auto k = read_keyboard_nowait(e)) {
        q.queue[q.count++] = *k;
        if (q.count == KeyInput::queue_size) q.queue_full = true;
    }
    if (q.count == 0) q.queue_full = false;
    return q.count != 0;
}

uint8_t get_key_nowait(Editor& e) {
    KeyInput& q = e.keys;
    if (!poll_keyboard(e)) return 0;
    uint8_t k = q.queue[0];
    for (int i = 1; i < q.count; ++i) q.queue[i - 1] = q.queue[i];
    --q.count;
    if (k == key::paste && !q.pastes.empty()) {
        q.paste = std::move(q.pastes.front());
        q.pastes.pop_front();
    }
    return k;
}

void clear_key_queue(Editor& e) {
    e.keys.count = 0;
    e.keys.queue_full = false;
    e.keys.pastes.clear();
}

}  // namespace koz
