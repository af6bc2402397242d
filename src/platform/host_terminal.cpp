#include "platform/host_terminal.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace koz::platform {

namespace {

// The keypad in application mode sends its grey + and - apart from the main keyboard's, so
// they can be the one-line scroll keys of a PC keyboard with Num Lock off. Bracketed paste
// marks pasted text, so that it goes in literally instead of running as commands; it is on
// only while the editor has the terminal.
constexpr std::string_view enter_sequence = "\x1B[?1049h\x1B=\x1B[?2004h";
constexpr std::string_view leave_sequence = "\x1B[?2004l\x1B[r\x1B[0m\x1B[?25h\x1B>\x1B[?1049l";
// Switches to the alternate screen without clearing it (a child may have left it) and undoes
// what a child may have left switched on: scroll region, colours, insert and origin mode, no
// autowrap, the line-drawing character set, cursor-key and mouse reporting modes. The cursor
// stays where the child left it, so a pause message follows the child's output.
constexpr std::string_view reenter_sequence =
    "\x1B[?1047h\x1B" "7\x1B[r\x1B[?6l\x1B" "8\x1B[0m\x1B[4l\x1B[?7h\x1B(B\x0F\x1B[?1l"
    "\x1B[?1000l\x1B[?1002l\x1B[?1003l\x1B[?1006l\x1B=\x1B[?2004h";
// Resetting the scroll region homes the cursor: the cursor is kept around it, so a command's
// output follows the line it was typed on.
constexpr std::string_view suspend_sequence = "\x1B[?2004l\x1B" "7\x1B[r\x1B" "8\x1B[0m\x1B[?25h\x1B>";

// Faults: the program cannot go on, so the handler itself restores the terminal and lets the
// signal take its course.
constexpr std::array<int, 7> fault_signals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
// Every other signal whose default ends the program. The handler only records it; the program
// saves what would be lost at its next wait and ends there. (SIGPIPE and SIGXFSZ are ignored:
// a failed write is reported as such.)
constexpr std::array<int, 13> ending_signals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,
                                                SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU,
                                                SIGPOLL, SIGSTKFLT, SIGPWR};
// Real-time signals end the program by default too.
constexpr int realtime_count = 32;
constexpr std::size_t handled_count = fault_signals.size() + ending_signals.size() + realtime_count;

}  // namespace

struct HostTerminal::SavedState {
    termios modes{};
    int wake_write = -1;
    std::atomic<bool> resized{false};
    std::atomic<bool> stop_asked{false};   // SIGTSTP: stop at the next wait
    std::atomic<bool> continued{false};    // SIGCONT: raw mode and a repaint again
    std::atomic<int> ending{0};            // a signal that ends the program, not yet acted on
    std::array<int, handled_count> signals{};
    std::array<struct sigaction, handled_count> previous{};
    std::array<bool, handled_count> installed{};
    struct sigaction previous_winch {}, previous_tstp {}, previous_cont {};
};

namespace {

using SavedState = HostTerminal::SavedState;

// The one piece of static state. Signal handlers and atexit() take no argument, so
// they find the open terminal's saved state here; hence only one HostTerminal may be
// open at a time.
struct ProcessHooks {
    std::atomic<SavedState*> active{nullptr};
    std::atomic<bool> atexit_registered{false};
};
ProcessHooks hooks;
static_assert(std::atomic<SavedState*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free atomics");

// Async-signal-safe: used by the signal and exit paths as well.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // the terminal is gone or stuck; nothing better to do
        }
    }
}

// Async-signal-safe.
void restore_terminal(const SavedState& s, int when) {
    write_all(STDOUT_FILENO, leave_sequence);
    tcsetattr(STDIN_FILENO, when, &s.modes);
}

termios raw_modes(const termios& normal) {
    termios raw = normal;
    // ^S ^Q ^C ^Z ^\ ^V ^O and CR must all arrive as typed.
    raw.c_iflag &= ~tcflag_t{IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF};
    raw.c_oflag &= ~tcflag_t{OPOST};
    raw.c_lflag &= ~tcflag_t{ECHO | ECHONL | ICANON | ISIG | IEXTEN};
    raw.c_cflag &= ~tcflag_t{CSIZE | PARENB};
    raw.c_cflag |= CS8;
    // Reads return at once with whatever is there; waiting is done by poll().
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

bool is_fault(int sig) {
    for (const int f : fault_signals)
        if (f == sig) return true;
    return false;
}

// Async-signal-safe.
void wake(const SavedState& s) {
    const char byte = 1;
    // A full pipe already holds a wake-up; losing this byte is fine.
    if (::write(s.wake_write, &byte, 1) < 0) {
    }
}

extern "C" void on_fatal_signal(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    // A signal that ends the program is acted on at the next wait, where the texts can be
    // saved safely. A second one, or a fault, means that wait may never come: restore the
    // terminal here and let the signal take its course.
    if (!is_fault(sig)) {
        if (SavedState* s = hooks.active.load()) {
            int none = 0;
            if (s->ending.compare_exchange_strong(none, sig)) {
                wake(*s);
                errno = saved_errno;
                return;
            }
        }
    }
    struct sigaction previous {};
    previous.sa_handler = SIG_DFL;
    if (SavedState* s = hooks.active.exchange(nullptr)) {
        restore_terminal(*s, TCSANOW);
        for (std::size_t i = 0; i < s->signals.size(); ++i) {
            if (s->signals[i] == sig) previous = s->previous[i];
        }
    }
    // Hand the signal to what was there before us (normally the default action). A
    // fault recurs by itself on return and so keeps its details; others are re-raised.
    sigaction(sig, &previous, nullptr);
    if (!is_fault(sig) || info == nullptr || info->si_code <= 0) raise(sig);
}

extern "C" void on_resize_signal(int) {
    const int saved_errno = errno;
    if (SavedState* s = hooks.active.load()) {
        s->resized.store(true);
        wake(*s);
    }
    errno = saved_errno;
}

extern "C" void on_stop_signal(int sig) {
    const int saved_errno = errno;
    if (SavedState* s = hooks.active.load()) {
        (sig == SIGTSTP ? s->stop_asked : s->continued).store(true);
        wake(*s);
    }
    errno = saved_errno;
}

void restore_at_exit() {
    if (SavedState* s = hooks.active.exchange(nullptr)) restore_terminal(*s, TCSADRAIN);
}

void install_handlers(SavedState& s) {
    std::size_t n = 0;
    for (const int sig : fault_signals) s.signals[n++] = sig;
    for (const int sig : ending_signals) s.signals[n++] = sig;
    for (int i = 0; i < realtime_count; ++i) s.signals[n++] = SIGRTMIN + i <= SIGRTMAX ? SIGRTMIN + i : 0;
    struct sigaction fatal {};
    fatal.sa_sigaction = on_fatal_signal;
    fatal.sa_flags = SA_SIGINFO;
    sigfillset(&fatal.sa_mask);
    for (std::size_t i = 0; i < s.signals.size(); ++i) {
        const int sig = s.signals[i];
        if (sig == 0 || sigaction(sig, nullptr, &s.previous[i]) != 0) continue;
        // An ignored signal (as under nohup) stays ignored.
        if (!(s.previous[i].sa_flags & SA_SIGINFO) && s.previous[i].sa_handler == SIG_IGN) continue;
        s.installed[i] = sigaction(sig, &fatal, nullptr) == 0;
    }
    struct sigaction winch {};
    winch.sa_handler = on_resize_signal;
    winch.sa_flags = SA_RESTART;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, &s.previous_winch);
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &s.previous_tstp);
    sigaction(SIGCONT, &stop, &s.previous_cont);
}

void uninstall_handlers(SavedState& s) {
    sigaction(SIGWINCH, &s.previous_winch, nullptr);
    sigaction(SIGTSTP, &s.previous_tstp, nullptr);
    sigaction(SIGCONT, &s.previous_cont, nullptr);
    for (std::size_t i = 0; i < s.signals.size(); ++i) {
        if (s.installed[i]) sigaction(s.signals[i], &s.previous[i], nullptr);
        s.installed[i] = false;
    }
}

bool make_wake_pipe(int& read_end, int& write_end) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    for (const int fd : fds) {
        if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 ||
            fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
    }
    read_end = fds[0];
    write_end = fds[1];
    return true;
}

}  // namespace

HostTerminal::HostTerminal() : saved_(std::make_unique<SavedState>()) {}

HostTerminal::~HostTerminal() { close(); }

bool HostTerminal::open() {
    if (open_) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    if (tcgetattr(STDIN_FILENO, &saved_->modes) != 0) return false;
    SavedState* expected = nullptr;
    if (!hooks.active.compare_exchange_strong(expected, saved_.get())) return false;
    if (!make_wake_pipe(wake_read_, saved_->wake_write)) {
        hooks.active.store(nullptr);
        return false;
    }
    saved_->resized.store(false);
    // The state is published and the handlers are in place before the modes change,
    // so no signal can leave the terminal raw.
    install_handlers(*saved_);
    if (!hooks.atexit_registered.exchange(true)) std::atexit(restore_at_exit);
    const termios raw = raw_modes(saved_->modes);
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
        uninstall_handlers(*saved_);
        hooks.active.store(nullptr);
        ::close(wake_read_);
        ::close(saved_->wake_write);
        wake_read_ = saved_->wake_write = -1;
        return false;
    }
    open_ = true;
    suspended_ = false;
    hung_up_ = false;
    write(enter_sequence);
    flush();
    return true;
}

void HostTerminal::close() {
    if (!open_) return;
    flush();
    restore_terminal(*saved_, TCSADRAIN);
    // Restored before the handlers go, so a signal in between cannot leave it raw.
    uninstall_handlers(*saved_);
    SavedState* expected = saved_.get();
    hooks.active.compare_exchange_strong(expected, nullptr);
    ::close(wake_read_);
    ::close(saved_->wake_write);
    wake_read_ = saved_->wake_write = -1;
    open_ = false;
    suspended_ = false;
}

void HostTerminal::suspend(bool leave_screen) {
    if (!open_ || suspended_) return;
    write(leave_screen ? leave_sequence : suspend_sequence);
    flush();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_->modes);
    suspended_ = true;
    left_screen_ = leave_screen;
}

void HostTerminal::resume() {
    if (!open_ || !suspended_) return;
    const termios raw = raw_modes(saved_->modes);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    write(left_screen_ ? enter_sequence : reenter_sequence);
    flush();
    suspended_ = false;
    left_screen_ = false;
}

void HostTerminal::stop_and_continue() {
    const bool was_suspended = suspended_;
    if (!was_suspended) suspend(true);
    // SIGSTOP rather than SIGTSTP again: the kernel ignores a SIGTSTP for a process group
    // without a shell to continue it, and the stop was asked for all the same. raise()
    // returns once we are continued.
    raise(SIGSTOP);
    if (!was_suspended) resume();
}

void HostTerminal::reassert() {
    if (!open_ || suspended_) return;
    // Whoever had the terminal meanwhile may have changed anything: raw mode, the screen and
    // its modes again, and everything drawn anew.
    const termios raw = raw_modes(saved_->modes);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    write(enter_sequence);
    flush();
}

int HostTerminal::ending_signal() const { return saved_->ending.load(); }

void HostTerminal::write(std::string_view bytes) { out_.append(bytes); }

void HostTerminal::flush() {
    std::string_view rest = out_;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone made the terminal non-blocking; wait until it takes more.
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&out, 1, -1) >= 0 || errno == EINTR) continue;
        }
        break;  // the terminal is gone; the bytes have nowhere to go
    }
    out_.clear();
}

std::string HostTerminal::read_available() {
    std::string bytes;
    // Outside raw mode a read could block for a whole line.
    if (!open_ || suspended_ || hung_up_) return bytes;
    char chunk[4096];
    const bool promised = std::exchange(input_promised_, false);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < sizeof chunk) break;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // poll() said there was input but there is none: the end of the terminal's input.
            // EIO is what a read of a terminal that went away returns.
            if ((n == 0 && promised && bytes.empty()) || (n < 0 && errno == EIO)) hung_up_ = true;
            break;  // nothing there now (VMIN 0 reads return 0)
        }
    }
    return bytes;
}

HostTerminal::Wake HostTerminal::wait(int timeout_ms) {
    flush();
    if (!open_) return Wake::timeout;
    if (saved_->ending.load() != 0) return Wake::signal;
    // Nothing will come from a hung-up terminal: the caller ends the program.
    if (hung_up_) return Wake::input;
    std::array<pollfd, 2> fds{{{wake_read_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    const nfds_t watched = hung_up_ ? 1 : 2;
    const int ready = poll(fds.data(), watched, timeout_ms < 0 ? -1 : timeout_ms);
    if (ready < 0 && errno != EINTR) return Wake::timeout;
    if (ready == 0) return Wake::timeout;
    // poll() is interrupted by the resize signal itself as often as woken by the pipe.
    if (ready < 0 || (fds[0].revents & POLLIN) != 0) {
        char drain[64];
        while (::read(wake_read_, drain, sizeof drain) > 0) {
        }
        if (saved_->ending.load() != 0) return Wake::signal;
        bool repaint = false;
        if (saved_->stop_asked.exchange(false)) {
            stop_and_continue();
            saved_->continued.store(false);
            repaint = true;
        }
        if (saved_->continued.exchange(false)) {
            reassert();
            repaint = true;
        }
        if (repaint) saved_->resized.store(true);
        return ready > 0 || saved_->resized.load() ? Wake::resize : Wake::signal;
    }
    if (watched == 2) {
        // A hung-up terminal polls ready forever (with or without POLLIN, and reads then
        // return nothing); stop watching it rather than spin.
        if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            hung_up_ = true;
            return Wake::input;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            input_promised_ = true;
            return Wake::input;
        }
    }
    return Wake::timeout;
}

bool HostTerminal::take_resize() { return saved_->resized.exchange(false); }

std::pair<int, int> HostTerminal::size() const {
    for (const int fd : {STDOUT_FILENO, STDIN_FILENO}) {
        winsize ws{};
        if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) return {ws.ws_col, ws.ws_row};
    }
    return {80, 25};
}

std::optional<bool> HostTerminal::num_lock() const {
    char flags = 0;
    if (ioctl(STDIN_FILENO, KDGKBLED, &flags) != 0) return std::nullopt;
    return (flags & K_NUMLOCK) != 0;
}

}  // namespace koz::platform
