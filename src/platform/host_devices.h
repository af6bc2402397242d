// What the host platform drives besides files and processes: a terminal and a monotonic clock.
// The real ones are HostTerminal and steady_millis(); tests hand in their own, so that drawing,
// resizing, waiting and ending can be checked without a real terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/key_decoder.h"

namespace koz::platform {

class TerminalDevice {
public:
    virtual ~TerminalDevice() = default;

    // Raw mode and the editor's screen; false when there is no terminal to take.
    virtual bool open() = 0;
    // Gives the terminal back as it was found. Idempotent.
    virtual void close() = 0;
    // Around running a child: the terminal's normal modes, then raw again. The child may have
    // drawn anything, so the caller repaints everything after resume().
    virtual void suspend() = 0;
    virtual void resume() = 0;

    virtual void write(std::string_view bytes) = 0;  // buffered until flush()
    virtual void flush() = 0;
    // Whatever input bytes are there now; never blocks.
    virtual std::string read_available() = 0;

    enum class Wake { input, resize, timeout, signal };
    // Flushes, then blocks until input, a resize or a signal, or until timeout_ms (-1: no
    // limit) has passed.
    virtual Wake wait(int timeout_ms) = 0;
    virtual bool take_resize() = 0;  // true once after each resize
    // Nothing more will come from the terminal: the program has to end.
    virtual bool hung_up() const = 0;
    // A signal that ends the program arrived (0: none).
    virtual int ending_signal() const = 0;
    virtual std::pair<int, int> size() const = 0;  // columns, rows
    // The keyboard's Num Lock, where the terminal tells (the Linux console); nullopt elsewhere.
    virtual std::optional<bool> num_lock() const = 0;
};

// Monotonic time in milliseconds: when key bytes arrived, when the screen was last shown, how
// long a pause has left.
using MonotonicClock = std::function<Millis()>;
// The real clock, counting from when it is made.
MonotonicClock steady_millis();

}  // namespace koz::platform
