// The host platform over a terminal and a clock the test controls: bytes typed, resizes,
// hang-ups and signals happen when the program waits, the clock moves only when a wait times out
// or a read takes time (or when the test moves it), and everything the program sends is kept.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/installation_block.h"
#include "core/editor.h"
#include "core/emergency_save.h"
#include "core/errors.h"
#include "core/startup.h"
#include "platform/cp437.h"
#include "platform/host_platform.h"
#include "platform/presenter.h"
#include "support/temp_tree_test.h"

namespace koz::test {

using platform::Millis;
using platform::TerminalDevice;

// Thrown by a wait with no time limit when the test has nothing more to happen: the run under
// test is idle.
struct TerminalIdle {};

class FakeTerminal : public TerminalDevice {
public:
    FakeTerminal(Millis& clock, int columns, int rows) : clock_(clock), columns_(columns), rows_(rows) {}

    // --- what the test does
    // Bytes there to be read now.
    void type(const std::string& bytes) { input_ += bytes; }
    // Something that happens `after` ms into a later wait, one step per wait, in order: what the
    // user does once the program waits for them.
    void then(std::function<void()> step, Millis after = 0) { steps_.push_back({after, std::move(step)}); }
    void resize(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
        resized_ = true;
    }
    void hang_up() { hung_up_ = true; }
    void send_signal(int signal) { ending_ = signal; }
    // Each read of the input takes this long, as the program's work between reads does.
    Millis read_takes = 0;

    // --- what the test looks at
    // Bytes flushed to the terminal since the last take.
    std::string take_output() { return std::exchange(output_, {}); }
    struct Flush {
        Millis at;
        std::string bytes;
    };
    std::vector<Flush> flushes;  // each flush that sent something
    struct Wait {
        Millis at;
        int timeout_ms;
    };
    std::vector<Wait> waits;
    bool is_open() const { return open_; }
    int suspends = 0, resumes = 0;
    std::string unflushed_at_suspend;  // written but not yet sent when the last child started
    std::function<void()> on_close;

    // --- TerminalDevice
    bool open() override {
        open_ = true;
        return true;
    }
    void close() override {
        if (!open_) return;
        flush();
        open_ = false;
        if (on_close) on_close();
    }
    void suspend() override {
        ++suspends;
        unflushed_at_suspend = pending_;
    }
    void resume() override { ++resumes; }
    void write(std::string_view bytes) override { pending_ += bytes; }
    void flush() override {
        if (pending_.empty()) return;
        output_ += pending_;
        flushes.push_back({clock_, std::exchange(pending_, {})});
    }
    std::string read_available() override {
        clock_ += read_takes;
        if (hung_up_) return {};
        return std::exchange(input_, {});
    }
    Wake wait(int timeout_ms) override {
        flush();
        waits.push_back({clock_, timeout_ms});
        for (;;) {
            if (ending_ != 0) return Wake::signal;
            if (hung_up_ || !input_.empty()) return Wake::input;
            if (resized_) return Wake::resize;
            if (steps_.empty()) {
                if (timeout_ms < 0) throw TerminalIdle{};
                clock_ += timeout_ms;
                return Wake::timeout;
            }
            Step& next = steps_.front();
            if (timeout_ms >= 0 && next.after > timeout_ms) {
                next.after -= timeout_ms;
                clock_ += timeout_ms;
                return Wake::timeout;
            }
            clock_ += next.after;
            const std::function<void()> step = std::move(next.what);
            steps_.pop_front();
            step();
        }
    }
    bool take_resize() override { return std::exchange(resized_, false); }
    bool hung_up() const override { return hung_up_; }
    int ending_signal() const override { return ending_; }
    std::pair<int, int> size() const override { return {columns_, rows_}; }
    std::optional<bool> num_lock() const override { return std::nullopt; }

private:
    struct Step {
        Millis after;
        std::function<void()> what;
    };
    Millis& clock_;
    int columns_, rows_;
    std::string input_, pending_, output_;
    std::deque<Step> steps_;
    bool open_ = false, resized_ = false, hung_up_ = false;
    int ending_ = 0;
};

// An installed editor on the host platform over a FakeTerminal, in a folder of its own that is
// the current directory while the test runs.
class HostEditorTest : public TempTreeTest {
protected:
    HostEditorTest() : TempTreeTest("koz-host") {}

    void SetUp() override {
        TempTreeTest::SetUp();
        previous_directory_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        data.block.not_installed = 0;
    }
    void TearDown() override {
        std::filesystem::current_path(previous_directory_);
        TempTreeTest::TearDown();
    }

    // The host over a terminal of this size, opened, with an editor on it; start() starts it.
    void make_host(int columns = 80, int rows = 25) {
        auto fake = std::make_unique<FakeTerminal>(clock, columns, rows);
        terminal = fake.get();
        host = std::make_unique<platform::HostPlatform>(std::move(fake), [this] { return clock; });
        ASSERT_TRUE(host->open());
        editor = std::make_unique<Editor>(*host, data.block, data.terminal, data.thin_font);
        host->emergency_save = [this] { return emergency_save(*editor); };
    }
    // Start-up on the file named (none: no file) and the main loop until it is idle. False when
    // the program ended.
    bool start(const std::string& tail = "", int columns = 80, int rows = 25) {
        make_host(columns, rows);
        if (!start_up(*editor, " " + tail + "\r")) return false;
        start_file(*editor);
        return run();
    }
    // The main loop until the editor waits with nothing more to happen. False when it ended.
    bool run() {
        try {
            main_loop(*editor);
        } catch (const TerminalIdle&) {
            return true;
        } catch (const ProgramExit&) {
        }
        return false;
    }

    // What the terminal must show now: video memory cut to the terminal, the cursor hidden
    // when it is outside.
    platform::CellScreen picture() const {
        const platform::VideoMemory& v = host->video();
        const auto [columns, rows] = terminal->size();
        platform::CellScreen p;
        p.columns = std::min<int>(columns, v.columns());
        p.rows = std::min<int>(rows, v.rows());
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c) p.cells.push_back(v.cell(r, c));
        p.cursor_row = v.cursor_row();
        p.cursor_col = v.cursor_col();
        p.cursor_visible = p.cursor_row < p.rows && p.cursor_col < p.columns;
        return p;
    }
    // True when the host has nothing left to show: given the time to draw again, it sends
    // nothing.
    bool screen_up_to_date() {
        terminal->take_output();
        clock += 1000;
        host->bios_key_waiting();
        return terminal->take_output().empty();
    }
    // The row of video memory holding `text`; -1 when none does.
    int video_row_with(const std::string& text) const {
        for (int r = 0; r < host->video().rows(); ++r)
            if (video_row(r, host->video().columns()).find(text) != std::string::npos) return r;
        return -1;
    }
    // A row of video memory as the terminal would show it, `columns` cells from the left.
    std::string video_row(int row, int columns) const {
        std::string s;
        for (int c = 0; c < columns; ++c)
            s += platform::cp437_to_utf8(static_cast<uint8_t>(host->video().cell(row, c) & 0xFF));
        return s;
    }

    Millis clock = 1000;
    KozData data = default_koz_data();
    FakeTerminal* terminal = nullptr;
    std::unique_ptr<platform::HostPlatform> host;
    std::unique_ptr<Editor> editor;

private:
    std::filesystem::path previous_directory_;
};

}  // namespace koz::test
