// The platform for tests: keys from a queue, video memory and console bytes in memory, files in
// a temporary directory, a clock and a memory arena the test controls.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/platform.h"
#include "platform/text_queue.h"

namespace koz::platform {

// Thrown by wait_for_event when the script has run out of keys: the run under test is waiting.
struct ScriptIdle {};

class ScriptedPlatform : public Platform {
public:
    // A fresh temporary directory is drive C:'s root and current directory.
    explicit ScriptedPlatform(int columns = 80, int rows = 25);
    ~ScriptedPlatform() override;

    // --- what the test sets up
    void push_key(BiosKey k) { keys_.push_back(k); }
    // Editor key codes: below 0x80 a character, from 0x80 an extended key (scan code OR 0x80).
    void push_code(uint8_t code);
    void type(std::string_view text);
    void set_clock(DosDate d, DosTime t) { date_ = d; time_ = t; }
    void set_dos_major_version(uint8_t v) { dos_major_ = v; }
    void set_memory(uint32_t total_paras) { memory_ = MemoryArena(total_paras); }
    void resize_terminal(int columns, int rows);
    void set_exec_result(DosError e) { exec_result_ = e; }
    void set_printer_available(bool on) { printer_available_ = on; }
    // The printer takes the bytes but reports failure when it is closed.
    void set_printer_fails(bool on) { printer_fails_ = on; }

    // --- what the test looks at
    const std::filesystem::path& root() const { return root_; }
    std::string& console_bytes() { return console_; }
    std::string& printer_bytes() { return printer_; }
    // The size of every write to the printer, in order.
    const std::vector<uint16_t>& printer_writes() const { return printer_writes_; }
    const std::vector<std::string>& exec_log() const { return exec_log_; }
    size_t keys_left() const { return keys_.size(); }
    // One screen row as text (characters only) and its attributes.
    std::string row_text(int row) const;
    std::vector<uint8_t> row_attrs(int row) const;

    // --- Platform
    uint8_t dos_major_version() const override { return dos_major_; }
    DosDate date() const override { return date_; }
    DosTime time() const override { return time_; }
    DosFileSystem& files() override { return *fs_; }
    DosError exec(std::string_view program, std::string_view tail) override;
    bool printer_open() override { return printer_available_; }
    uint16_t printer_write(const uint8_t* bytes, uint16_t count) override;
    bool printer_close() override { return !printer_fails_; }
    bool bios_key_waiting() override { return !keys_.empty(); }
    BiosKey bios_read_key() override;
    void console_output(uint8_t byte) override { console_.push_back(static_cast<char>(byte)); }
    void wait_for_event() override;
    bool take_resize() override;

    // A bracketed paste of `text` (bytes as the terminal sends them), after the keys pushed so far.
    void paste(std::string text);
    std::string take_paste() override;
    void accept_pc_characters(bool on) override { pc_characters_ = on; }
    bool accepts_pc_characters() const { return pc_characters_; }

private:
    std::filesystem::path root_;
    std::unique_ptr<DosFileSystem> fs_;
    std::deque<BiosKey> keys_;
    std::string console_, printer_;
    std::vector<std::string> exec_log_;
    DosDate date_{};
    DosTime time_{};
    uint8_t dos_major_ = 3;
    DosError exec_result_ = DosError::none;
    bool printer_available_ = true;
    bool resized_ = false;
    TextQueue pastes_;
    bool pc_characters_ = false;
    bool printer_fails_ = false;
    std::vector<uint16_t> printer_writes_;

public:
    // The clock moves on by ms at once; nothing sleeps. on_delay, when set, is called after
    // each delay (to type keys or look at the screen in the middle of a run).
    void delay_ms(uint32_t ms) override;
    uint64_t delayed_ms() const { return delayed_ms_; }
    std::function<void()> on_delay;

private:
    uint64_t delayed_ms_ = 0;

public:
    // Window-size requests as (rows, columns), in the order made; the terminal obeys only when
    // the test resizes it.
    void request_window_size(int rows, int columns) override { size_requests_.emplace_back(rows, columns); }
    const std::vector<std::pair<int, int>>& size_requests() const { return size_requests_; }

private:
    std::vector<std::pair<int, int>> size_requests_;
};

}  // namespace koz::platform
