/*
 * Builds DOS console input on the BIOS keyboard: an extended key, with character 0, yields 0 first
 * and keeps its scan code for the next call.
 */
#include "platform/platform.h"

#include <chrono>
#include <thread>

namespace koz::platform {

std::optional<uint8_t> Platform::console_input_nowait() {
    if (pending_scan_) {
        uint8_t scan = *pending_scan_;
        pending_scan_.reset();
        return scan;
    }
    if (!bios_key_waiting()) return std::nullopt;
    BiosKey k = bios_read_key();
    if (k.ch == 0) pending_scan_ = k.scan;
    return k.ch;
}

uint8_t Platform::console_input() {
    for (;;) {
        if (auto c = console_input_nowait()) return *c;
        // Blocks until input may exist instead of spinning on the poll.
        wait_for_event();
    }
}

void Platform::delay_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace koz::platform
