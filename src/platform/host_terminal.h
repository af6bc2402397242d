// The real terminal: raw mode, the alternate screen, buffered output and waiting for
// input or a resize. Decoding and drawing live elsewhere; this is only the OS side.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace koz::platform {

class HostTerminal {
public:
    HostTerminal();
    ~HostTerminal();  // closes
    HostTerminal(const HostTerminal&) = delete;
    HostTerminal& operator=(const HostTerminal&) = delete;

    // Raw mode and the alternate screen. False when stdin or stdout is not a terminal,
    // the terminal refuses raw mode, or another HostTerminal is open. The terminal is
    // restored on close(), at exit() and on fatal signals.
    bool open();
    // Leaves the alternate screen, shows the cursor, resets colours and restores the
    // terminal modes found by open(). Idempotent.
    void close();
    // Around running a child: normal modes on the alternate screen, then raw again.
    // The child may have drawn anything, so repaint everything after resume().
    // leave_screen: also leave the alternate screen (stopping), entered again by resume().
    void suspend(bool leave_screen = false);
    void resume();

    void write(std::string_view bytes);  // buffered until flush()
    void flush();                        // everything buffered, in as few write(2) calls as it takes
    // Whatever input bytes are there now; never blocks.
    std::string read_available();

    enum class Wake { input, resize, timeout, signal };
    // Flushes, then blocks until input, a resize or a signal, or until timeout_ms
    // (-1: no limit) has passed.
    Wake wait(int timeout_ms);
    bool take_resize();  // true once after each resize
    // After a hang-up wait() no longer waits: the program has to end.
    bool hung_up() const { return hung_up_; }
    std::pair<int, int> size() const;  // columns, rows; 80x25 when the terminal does not say
    // A signal that ends the program arrived (0: none): wait() returns at once from then on,
    // and the program should save what it must and end.
    int ending_signal() const;

    struct SavedState;  // what the signal and exit paths need to restore the terminal

private:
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
