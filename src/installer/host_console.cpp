#include "installer/host_console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace koz::installer {

namespace {

// What a signal handler needs to put the terminal back. Signal handlers can reach no
// object, so this one record is file-wide; only the raw-mode scope below changes it.
struct TerminalRestore {
    int fd = -1;
    termios cooked{};
    volatile sig_atomic_t raw = 0;
};
TerminalRestore terminal_restore;

// Stop and continue, the ways a process is asked to end, and the faults that end it.
constexpr int caught_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGTSTP, SIGCONT,
                                  SIGPIPE, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};

void set_raw(int fd, const termios& cooked) {
    termios raw = cooked;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
}

void on_signal(int sig) {
    const int saved_errno = errno;
    if (sig == SIGCONT) {
        // Back from a stop while a key was awaited: raw mode again.
        if (terminal_restore.raw) set_raw(terminal_restore.fd, terminal_restore.cooked);
        errno = saved_errno;
        return;
    }
    if (terminal_restore.raw) tcsetattr(terminal_restore.fd, TCSANOW, &terminal_restore.cooked);
    if (sig == SIGTSTP) {
        // Stop now, with the default action; the signal is blocked inside its handler.
        signal(SIGTSTP, SIG_DFL);
        sigset_t tstp;
        sigemptyset(&tstp);
        sigaddset(&tstp, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
        raise(SIGTSTP);
        signal(SIGTSTP, on_signal);
        errno = saved_errno;
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// Raw mode for the life of one key read.
class RawScope {
public:
    explicit RawScope(int fd) {
        if (terminal_restore.fd != fd) return;
        set_raw(fd, terminal_restore.cooked);
        terminal_restore.raw = 1;
        active_ = true;
    }
    ~RawScope() {
        if (!active_) return;
        terminal_restore.raw = 0;
        tcsetattr(terminal_restore.fd, TCSANOW, &terminal_restore.cooked);
    }
    RawScope(const RawScope&) = delete;
    RawScope& operator=(const RawScope&) = delete;

private:
    bool active_ = false;
};

// PC colour order (blue, green, red bits) to ANSI order (red, green, blue).
int ansi_colour(int pc) { return (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2; }

constexpr int esc_wait_ms = 50;
constexpr uint8_t esc = 0x1B;

}  // namespace

HostConsole::HostConsole(int input_fd, int output_fd) : in_(input_fd), out_(output_fd) {
    const char* term = std::getenv("TERM");
    colours_ = isatty(out_) && term && *term && std::strcmp(term, "dumb") != 0;
    if (isatty(in_) && tcgetattr(in_, &terminal_restore.cooked) == 0) {
        terminal_restore.fd = in_;
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        for (int sig : caught_signals) sigaction(sig, &sa, nullptr);
    }
}

HostConsole::~HostConsole() {
    flush();
    if (terminal_restore.fd == in_) {
        for (int sig : caught_signals) signal(sig, SIG_DFL);
        terminal_restore.fd = -1;
    }
}

void HostConsole::write(std::string_view bytes) {
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b == '\r' || b == '\n' || b == '\b' || b == '\a' || (b >= 0x20 && b < 0x7F)) {
            output_ += c;
        } else if (b < 0x20) {
            // Never a raw control byte: it could start a terminal command.
            output_ += '^';
            output_ += static_cast<char>(b + 0x40);
        } else {
            output_ += platform::cp437_to_utf8(b);
        }
    }
    if (output_.size() > 4096) flush();
}

void HostConsole::write_attributed(uint8_t ch, uint8_t attribute) {
    if (!colours_) return write(std::string_view(reinterpret_cast<const char*>(&ch), 1));
    const int fg = attribute & 0x0F;
    const int bg = attribute >> 4 & 0x07;
    output_ += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + ansi_colour(fg & 7)) + ";" +
               std::to_string(40 + ansi_colour(bg)) + (attribute & 0x80 ? ";5" : "") + "m";
    write(std::string_view(reinterpret_cast<const char*>(&ch), 1));
    output_ += "\x1b[0m";
}

void HostConsole::flush() {
    std::string_view rest = output_;
    while (!rest.empty()) {
        ssize_t n = ::write(out_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the terminal is gone; nothing more can be shown
        rest.remove_prefix(static_cast<size_t>(n));
    }
    output_.clear();
}

int HostConsole::next_byte(int timeout_ms) {
    if (input_.empty()) {
        pollfd p{in_, POLLIN, 0};
        int r = ::poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR) return next_byte(timeout_ms);
        if (r <= 0) {
            if (timeout_ms < 0) throw ConsoleClosed{};
            return -1;
        }
        char buf[256];
        ssize_t n = ::read(in_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return next_byte(timeout_ms);
        if (n <= 0) {
            if (timeout_ms < 0) throw ConsoleClosed{};
            return -1;
        }
        input_.append(buf, static_cast<size_t>(n));
    }
    const auto b = static_cast<uint8_t>(input_.front());
    input_.erase(0, 1);
    return b;
}

// Pre: ESC has been read and more bytes followed it at once. Reads the rest of the CSI or
// SS3 sequence (or the one byte of an Alt key) so that none of it is taken as keys.
void HostConsole::skip_sequence() {
    int c = next_byte(esc_wait_ms);
    if (c == '[') {
        c = next_byte(esc_wait_ms);
        if (c == '[') {  // the Linux console's F1-F5: ESC [ [ A
            next_byte(esc_wait_ms);
            return;
        }
        while (c >= 0x20 && c < 0x40) c = next_byte(esc_wait_ms);
    } else if (c == 'O') {
        next_byte(esc_wait_ms);
    }
    // Anything else was an Alt key: ESC and that one byte.
}

uint8_t HostConsole::read_key() {
    if (extended_code_pending_) {
        extended_code_pending_ = false;
        return 0;  // the extended key's code; the installer ignores extended keys
    }
    // Raw before the prompt shows, so a key typed in answer is never echoed or held back
    // for a line; modes change without discarding what was typed ahead.
    RawScope raw(in_);
    flush();
    for (;;) {
        int b = next_byte(-1);
        if (b == esc) {
            const int next = next_byte(esc_wait_ms);
            if (next < 0) return esc;  // a lone Esc
            input_.insert(input_.begin(), static_cast<char>(next));
            // Esc typed ahead of another key (Enter, a control key, Esc) stays two keys.
            if (next < 0x20 || next == 0x7F) return esc;
            skip_sequence();
            extended_code_pending_ = true;
            return 0;
        }
        if (b >= 0x80) {
            // A character beyond ASCII: dropped whole, as an extended key would be.
            while (!input_.empty() && (static_cast<uint8_t>(input_.front()) & 0xC0) == 0x80)
                input_.erase(0, 1);
            extended_code_pending_ = true;
            return 0;
        }
        // Enter typed ahead, while the terminal was not raw, arrived as a line feed.
        if (b == '\n') return '\r';
        return static_cast<uint8_t>(b);
    }
}

}  // namespace koz::installer
