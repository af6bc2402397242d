// The real terminal: raw mode, the alternate screen, buffered output and waiting for
// input or a resize. Decoding and drawing live elsewhere; this is only the OS side.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host_devices.h"

namespace koz::platform {

class HostTerminal : public TerminalDevice {
public:
    HostTerminal();
    ~HostTerminal() override;  // closes
    HostTerminal(const HostTerminal&) = delete;
    HostTerminal& operator=(const HostTerminal&) = delete;

    // Raw mode and the alternate screen. False when stdin or stdout is not a terminal,
    // the terminal refuses raw mode, or another HostTerminal is open. The terminal is
    // restored on close(), at exit() and on fatal signals.
    bool open() override;
    // Leaves the alternate screen, shows the cursor, resets colours and restores the
    // terminal modes found by open(). Idempotent.
    void close() override;
    // Around running a child: normal modes on the alternate screen, then raw again.
    // The child may have drawn anything, so repaint everything after resume().
    void suspend() override { suspend(false); }
    void resume() override;

    void write(std::string_view bytes) override;  // buffered until flush()
    void flush() override;  // everything buffered, in as few write(2) calls as it takes
    // Whatever input bytes are there now; never blocks.
    std::string read_available() override;

    // Flushes, then blocks until input, a resize or a signal, or until timeout_ms
    // (-1: no limit) has passed.
    Wake wait(int timeout_ms) override;
    bool take_resize() override;  // true once after each resize
    // After a hang-up wait() no longer waits: the program has to end.
    bool hung_up() const override { return hung_up_; }
    std::pair<int, int> size() const override;  // columns, rows; 80x25 when the terminal does not say
    // A signal that ends the program arrived (0: none): wait() returns at once from then on,
    // and the program should save what it must and end.
    int ending_signal() const override;
    // The Num Lock state of the Linux console; nullopt on other terminals, which do not say.
    std::optional<bool> num_lock() const override;

    struct SavedState;  // what the signal and exit paths need to restore the terminal

private:
    // leave_screen: also leave the alternate screen (stopping), entered again by resume().
    void suspend(bool leave_screen);
    void stop_and_continue();  // SIGTSTP: normal modes, stop, and back when continued
    void reassert();           // SIGCONT: raw mode and the screen's modes again

    std::unique_ptr<SavedState> saved_;
    std::string out_;
    int wake_read_ = -1;  // read end of the pipe the resize handler writes to
    bool open_ = false;
    bool suspended_ = false;
    bool hung_up_ = false;
    bool left_screen_ = false;     // suspended off the alternate screen
    bool input_promised_ = false;  // the last wait() saw input ready
};

}  // namespace koz::platform
