// The real thing: a Linux terminal, the host's files and processes.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/host_devices.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/presenter.h"
#include "platform/terminal_profile.h"
#include "platform/text_queue.h"

namespace koz::platform {

class HostPlatform : public Platform {
public:
    // The real terminal and clock.
    HostPlatform();
    // Another terminal and clock (tests). The file system is the host's, from the current
    // directory, as with the real ones.
    HostPlatform(std::unique_ptr<TerminalDevice> terminal, MonotonicClock clock);
    ~HostPlatform() override;

    // Raw mode and the alternate screen; false when standard input or output is not a terminal.
    bool open();
    void close();

    DosDate date() const override;
    DosTime time() const override;
    DosFileSystem& files() override { return *fs_; }
    DosError exec(std::string_view program, std::string_view tail) override;
    bool printer_open() override;
    uint16_t printer_write(const uint8_t* bytes, uint16_t count) override;
    bool printer_close() override;
    bool bios_key_waiting() override;
    BiosKey bios_read_key() override;
    void console_output(uint8_t byte) override;
    void wait_for_event() override;
    bool wait_for_event_after_key(uint32_t ms) override;
    bool take_resize() override;
    std::string take_paste() override;
    uint8_t bios_shift_state() override;
    void accept_pc_characters(bool on) override { decoder_.set_accept_pc_characters(on); }

    // The terminal's key strings and colours; before open().
    void use_profile(const TerminalProfile& profile);

private:
    Millis now() const;
    void pump();                 // read what the terminal has, decode it
    void present(bool force);    // show video memory on the terminal
    // Shows the picture, then sleeps until a key, a resize or a signal (true) or until `end`
    // (false); none: no time limit.
    bool wait_until(std::optional<Millis> end);
    void adopt_terminal_size();
    // Hang-up or a signal that ends the program: save, restore the terminal, say what was
    // saved and end (by the signal itself when there was one).
    void check_ending();
    [[noreturn]] void end_now(int signal);

    std::unique_ptr<TerminalDevice> terminal_;
    MonotonicClock clock_;
    KeyDecoder decoder_;
    std::deque<BiosKey> keys_;
    std::unique_ptr<DosFileSystem> fs_;
    CellScreen shown_;            // what the terminal shows now (empty = unknown)
    bool console_owns_screen_ = false;
    uint32_t video_calls_seen_ = 0;
    Millis last_present_ = 0;
    int terminal_columns_ = 80, terminal_rows_ = 25;  // the terminal's size now
    bool resized_ = false;      // not yet taken by the editor
    bool resize_wakes_ = false;  // not yet reported by a wait
    bool open_ = false;
    int printer_fd_ = -1;
    int printer_pid_ = -1;
    TextQueue pastes_;  // texts of the paste keys in keys_, oldest first
    std::optional<Millis> last_key_at_;  // when the newest key arrived
    ColourMode colours_ = ColourMode::ansi16;
    int shown_attribute_ = -1;  // the attribute the terminal draws in now (-1: not known)

public:
    void delay_ms(uint32_t ms) override;
    void request_window_size(int rows, int columns) override;
};

// What the host layer does with the command line before the editor starts.
struct HostStart {
    bool done = false;   // --help, --version or a refused argument: end with `status`
    int status = 0;
    std::string tail;    // the DOS command tail otherwise
};
HostStart host_prepare(const std::vector<std::string>& args, const DosFileSystem& fs);

inline constexpr const char* koz_version = "1.22";

}  // namespace koz::platform
