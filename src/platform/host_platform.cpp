#include "platform/host_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/command_line.h"
#include "platform/chars.h"
#include "platform/cp437.h"
#include "platform/host_terminal.h"

extern char** environ;

namespace koz::platform {

static_assert(paste_key == BiosKey{0, paste_scan});

namespace {

// A burst of drawing is shown at most this often while the program is busy polling.
constexpr Millis present_interval_ms = 30;

constexpr std::size_t max_queued_keys = std::size_t{1} << 20;

std::tm local_now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

bool ends_with_command_com(std::string_view path) {
    constexpr std::string_view name = "COMMAND.COM";
    if (path.size() < name.size()) return false;
    std::string_view tail = path.substr(path.size() - name.size());
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(tail[i])) != name[i]) return false;
    return path.size() == name.size() || path[path.size() - name.size() - 1] == '\\' ||
           path[path.size() - name.size() - 1] == ':';
}

// " /C command" gives the command; anything else (an empty tail) the interactive shell.
std::optional<std::string> command_of_tail(std::string_view tail) {
    size_t i = tail.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::nullopt;
    if (tail.size() >= i + 2 && tail[i] == '/' && (tail[i + 1] == 'C' || tail[i + 1] == 'c')) {
        std::string_view rest = tail.substr(i + 2);
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        return std::string(rest);
    }
    return std::nullopt;
}

// Runs the child in `dir` and waits for it, as system() does: ^C and ^\ typed while it runs
// are the child's business and must not end the editor, and the child starts with the signal
// dispositions and mask of a fresh program, not with what the editor ignores or blocks.
int spawn_wait(std::vector<std::string> argv, const std::filesystem::path& dir) {
    std::vector<char*> av;
    for (auto& a : argv) av.push_back(a.data());
    av.push_back(nullptr);

    constexpr int parent_ignores[] = {SIGINT, SIGQUIT};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous[2] {};
    for (int i = 0; i < 2; ++i) sigaction(parent_ignores[i], &ignore, &previous[i]);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM, SIGWINCH})
        sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, av[0], &actions, &attr, av.data(), environ) == 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    for (int i = 0; i < 2; ++i) sigaction(parent_ignores[i], &previous[i], nullptr);
    return status;
}

}  // namespace

MonotonicClock steady_millis() {
    return [epoch = std::chrono::steady_clock::now()] {
        return Millis{std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - epoch)
                          .count()};
    };
}

HostPlatform::HostPlatform() : HostPlatform(std::make_unique<HostTerminal>(), steady_millis()) {}

HostPlatform::HostPlatform(std::unique_ptr<TerminalDevice> terminal, MonotonicClock clock)
    : terminal_(std::move(terminal)), clock_(std::move(clock)) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    // A directory deleted under us: the program refuses to start (see host_prepare).
    if (ec) cwd = "/";
    fs_ = std::make_unique<DosFileSystem>("/", cwd);
    // A printer pipe whose reader died must fail the write, not kill the editor.
    signal(SIGPIPE, SIG_IGN);
    // A write past the file-size limit must be a failed write, not the end of the editor.
    signal(SIGXFSZ, SIG_IGN);
}

HostPlatform::~HostPlatform() {
    printer_close();
    close();
}

bool HostPlatform::open() {
    if (!terminal_->open()) return false;
    open_ = true;
    adopt_terminal_size();
    shown_ = CellScreen{};
    return true;
}

void HostPlatform::close() {
    if (!open_) return;
    open_ = false;
    terminal_->close();
}

Millis HostPlatform::now() const { return clock_(); }

void HostPlatform::adopt_terminal_size() {
    auto [cols, rows] = terminal_->size();
    terminal_columns_ = cols;
    terminal_rows_ = rows;
    video_.set_terminal_size(cols, rows);
    shown_ = CellScreen{};
}

void HostPlatform::check_ending() {
    if (!open_) return;
    if (const int sig = terminal_->ending_signal()) end_now(sig);
    if (terminal_->hung_up()) end_now(0);
}

void HostPlatform::end_now(int sig) {
    // A second signal must not cut the recovery files short: everything but the faults waits.
    sigset_t quiet;
    sigfillset(&quiet);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) sigdelset(&quiet, fault);
    sigprocmask(SIG_BLOCK, &quiet, nullptr);
    std::vector<std::string> saved;
    if (emergency_save) {
        // Whatever goes wrong here, the terminal is still restored and the program ends.
        try {
            saved = std::exchange(emergency_save, nullptr)();
        } catch (...) {
        }
    }
    close();
    for (const std::string& said : saved) {
        const std::string line = said + "\n";
        if (::write(STDERR_FILENO, line.data(), line.size()) < 0) break;
    }
    if (sig != 0) {
        ::signal(sig, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(sig);
    }
    std::_Exit(sig == 0 ? 0 : 128 + sig);
}

void HostPlatform::pump() {
    check_ending();
    std::string bytes = terminal_->read_available();
    Millis t = now();
    if (!bytes.empty()) decoder_.push(bytes, t);
    while (auto k = decoder_.next(t)) {
        // Keys typed far faster than the editor takes them must all be kept; the bound only
        // stops a runaway flood.
        if (keys_.size() >= max_queued_keys) continue;
        if (*k == paste_key) pastes_.push_back(decoder_.take_paste());
        // The console's keypad sends its digits in application mode whatever Num Lock says.
        if (k->ch != 0 && with_num_lock(*k, false) != *k) {
            if (const auto num_lock = terminal_->num_lock()) k = with_num_lock(*k, *num_lock);
        }
        keys_.push_back(*k);
        last_key_at_ = t;
    }
    if (terminal_->take_resize()) {
        // The video geometry changes only when the editor takes the resize (in its main
        // loop); until then, a prompt keeps drawing with the size it knows and the picture is
        // shown cut to the terminal.
        auto [cols, rows] = terminal_->size();
        terminal_columns_ = cols;
        terminal_rows_ = rows;
        shown_ = CellScreen{};
        resized_ = true;
        resize_wakes_ = true;
    }
}

void HostPlatform::present(bool force) {
    if (!open_) return;
    if (video_.bios_calls() != video_calls_seen_) {
        video_calls_seen_ = video_.bios_calls();
        console_owns_screen_ = false;
    }
    if (console_owns_screen_) {
        terminal_->flush();
        return;
    }
    Millis t = now();
    if (!force && t - last_present_ < present_interval_ms) return;
    last_present_ = t;
    CellScreen wanted;
    wanted.columns = std::min<int>(video_.columns(), terminal_columns_);
    wanted.rows = std::min<int>(video_.rows(), terminal_rows_);
    wanted.cells.resize(static_cast<size_t>(wanted.columns) * static_cast<size_t>(wanted.rows));
    const uint16_t* cells = video_.cells();
    for (int r = 0; r < wanted.rows; ++r)
        std::copy_n(cells + r * video_.columns(), wanted.columns, wanted.cells.begin() + r * wanted.columns);
    wanted.cursor_row = video_.cursor_row();
    wanted.cursor_col = video_.cursor_col();
    wanted.cursor_visible = wanted.cursor_row < wanted.rows && wanted.cursor_col < wanted.columns;
    // Whatever made the screen unknown may have changed the colours too.
    if (shown_.cells.empty()) shown_attribute_ = -1;
    terminal_->write(platform::present(shown_, wanted, colours_, &shown_attribute_));
    terminal_->flush();
    shown_ = std::move(wanted);
}

bool HostPlatform::bios_key_waiting() {
    pump();
    present(false);
    return !keys_.empty();
}

BiosKey HostPlatform::bios_read_key() {
    while (!bios_key_waiting()) wait_for_event();
    BiosKey k = keys_.front();
    keys_.pop_front();
    return k;
}

void HostPlatform::wait_for_event() { wait_until(std::nullopt); }

bool HostPlatform::wait_for_event_after_key(uint32_t ms) {
    if (!last_key_at_ || now() >= *last_key_at_ + ms) return false;
    return wait_until(*last_key_at_ + ms);
}

bool HostPlatform::wait_until(std::optional<Millis> end) {
    present(true);
    for (;;) {
        pump();
        // A resize wakes one wait only: until the main loop takes it, a prompt keeps waiting
        // instead of spinning.
        if (!keys_.empty() || resize_wakes_) {
            resize_wakes_ = false;
            return true;
        }
        std::optional<Millis> left;
        if (end) {
            left = *end - now();
            if (*left <= 0) return false;
        }
        if (auto d = decoder_.deadline()) {
            const Millis until_decided = std::max<Millis>(0, *d - now());
            left = left ? std::min(*left, until_decided) : until_decided;
        }
        TerminalDevice::Wake w = terminal_->wait(left ? static_cast<int>(*left) : -1);
        // The terminal is gone, or a signal ends the program: nobody can answer a question
        // or see the text any more.
        check_ending();
        if (w == TerminalDevice::Wake::signal) return true;
    }
}

// Num Lock reads as off where the terminal does not tell: its keypad then sends grey + and -
// apart only when Num Lock is off.
uint8_t HostPlatform::bios_shift_state() {
    return terminal_->num_lock().value_or(false) ? shift_num_lock : 0;
}

std::string HostPlatform::take_paste() { return take_oldest(pastes_); }

void HostPlatform::use_profile(const TerminalProfile& profile) {
    decoder_.set_terminal_keys(profile.keys);
    colours_ = profile.colours;
}

bool HostPlatform::take_resize() {
    pump();
    if (!resized_) return false;
    resized_ = false;
    video_.set_terminal_size(terminal_columns_, terminal_rows_);
    return true;
}

void HostPlatform::console_output(uint8_t byte) {
    // The bell draws nothing: a direct-video picture keeps going to the terminal around it.
    if (byte == ascii_bell) {
        terminal_->write("\a");
        return;
    }
    // The console writes where the picture on show left the cursor: that picture is brought
    // up to date first, so a command line typed just before shows above its output.
    if (!console_owns_screen_ && !shown_.cells.empty()) present(true);
    console_owns_screen_ = true;
    video_calls_seen_ = video_.bios_calls();
    shown_ = CellScreen{};
    // As on a PC console, only the bell, backspace, tab, line feed, return and Esc (for the
    // terminal's control strings) act; other control bytes, such as the arrows of the help
    // menus, are characters and must take their cell, or the rest of the row slips.
    constexpr uint8_t backspace = 0x08, tab = 0x09, line_feed = 0x0A, carriage_return = 0x0D,
                      escape = 0x1B, del = 0x7F;
    const bool acts = byte == backspace || byte == tab || byte == line_feed ||
                      byte == carriage_return || byte == escape;
    if (byte >= 0x80 || byte == del || (byte < 0x20 && !acts))
        terminal_->write(cp437_to_utf8(byte));
    else
        terminal_->write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

DosDate HostPlatform::date() const {
    std::tm tm = local_now();
    return {static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint8_t>(tm.tm_mon + 1),
            static_cast<uint8_t>(tm.tm_mday), static_cast<uint8_t>(tm.tm_wday)};
}

DosTime HostPlatform::time() const {
    std::tm tm = local_now();
    return {static_cast<uint8_t>(tm.tm_hour), static_cast<uint8_t>(tm.tm_min),
            static_cast<uint8_t>(std::min(tm.tm_sec, 59)), 0};
}

DosError HostPlatform::exec(std::string_view program, std::string_view tail) {
    if (!ends_with_command_com(program)) return DosError::file_not_found;
    std::vector<std::string> argv;
    if (auto cmd = command_of_tail(tail)) {
        argv = {"/bin/sh", "-c", *cmd};
    } else {
        const char* shell = std::getenv("SHELL");
        argv = {shell && *shell ? shell : "/bin/sh"};
    }
    present(true);
    terminal_->suspend();
    int status = spawn_wait(argv, fs_->current_host_directory());
    terminal_->resume();
    shown_ = CellScreen{};  // the child drew over the screen
    return status < 0 ? DosError::file_not_found : DosError::none;
}

bool HostPlatform::printer_open() {
    if (printer_fd_ >= 0) return true;
    // Raw bytes to the default print queue, or whatever command the user named instead.
    std::vector<std::string> args = {"lp", "-o", "raw"};
    if (const char* command = std::getenv("KOZ_PRINTER"); command && *command)
        args = {"/bin/sh", "-c", command};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
        // lp reports its job on stdout; it must not scribble over the editor's screen.
        posix_spawn_file_actions_adddup2(&actions, devnull, 1);
        posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    }
    // The editor ignores SIGPIPE for itself; the printer command gets the usual behaviour.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (devnull >= 0) ::close(devnull);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return false;
    }
    printer_fd_ = fds[1];
    printer_pid_ = pid;
    return true;
}

uint16_t HostPlatform::printer_write(const uint8_t* bytes, uint16_t count) {
    if (printer_fd_ < 0) return 0;
    uint16_t done = 0;
    while (done < count) {
        ssize_t n = ::write(printer_fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return done;
}

bool HostPlatform::printer_close() {
    if (printer_fd_ < 0) return false;
    ::close(printer_fd_);
    printer_fd_ = -1;
    int status = 0;
    pid_t got;
    while ((got = waitpid(printer_pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    printer_pid_ = -1;
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// Plain writes: the C++ streams would bring their locale set-up into every start of the editor.
void say(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

HostStart host_prepare(const std::vector<std::string>& args, const DosFileSystem& fs) {
    HostStart s;
    for (const std::string& a : args) {
        if (a == "--help") {
            say(STDOUT_FILENO, "Usage: koz [FILE[/MODE]] [FILE2[/MODE]]\n"
                         "       koz FILE,FILE2\n"
                         "KOZ, a full-screen text editor. FILE is a host path (anything with a '/')\n"
                         "or a DOS name such as NOTES.TXT or C:\\HOME\\ANN\\NOTES.TXT. MODE is W\n"
                         "(document), A (text) or N (program).\n"
                         "\n"
                         "  ^KS  save and go on      ^KX  save and quit\n"
                         "  ^KQ  quit (asks if the text was changed)\n"
                         "  ^J   help menus, with every command\n"
                         "\n"
                         "Alt-letter is Alt+letter or Esc Esc letter. See koz(1) and README.md.\n");
            s.done = true;
            return s;
        }
        if (a == "--version") {
            say(STDOUT_FILENO, std::string("koz ").append(koz_version).append("\n"));
            s.done = true;
            return s;
        }
    }
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) {
        say(STDERR_FILENO, "koz: the current directory no longer exists; change to another one and start again\n");
        s.done = true;
        s.status = 1;
        return s;
    }
    CommandTail t = make_command_tail(args, fs, cwd);
    if (t.refused) {
        say(STDERR_FILENO, "koz: " + t.error + "\n");
        s.done = true;
        s.status = 1;
        return s;
    }
    // A FIFO or a device named here would block the start for good; refuse it at once.
    std::string_view rest = t.tail;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view word = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        word = word.substr(0, word.find('/'));  // a mode option
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        if (word.empty()) continue;
        const auto host = fs.to_host(word, false);
        struct stat st {};
        if (host.ok() && ::stat(host.value.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            say(STDERR_FILENO, "koz: " + host.value.string() + " is not a regular file\n");
            s.done = true;
            s.status = 1;
            return s;
        }
    }
    s.tail = t.tail;
    return s;
}

void HostPlatform::delay_ms(uint32_t ms) {
    if (!open_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // What led up to the pause is what the user is meant to see during it.
    present(true);
    // Sleep in the terminal's wait, taking keys as they arrive: a lone Esc is told from the
    // start of a key sequence by when its byte came, not by when the pause ended.
    const Millis end = now() + ms;
    for (Millis left = ms; left > 0; left = end - now()) {
        terminal_->wait(static_cast<int>(left));
        pump();
    }
}

void HostPlatform::request_window_size(int rows, int columns) {
    if (!open_ || rows <= 0 || columns <= 0) return;
    // xterm's "resize the text area"; a terminal that does it reports the change as a resize.
    terminal_->write("\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t");
    terminal_->flush();
}

}  // namespace koz::platform
