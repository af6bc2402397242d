// A scripted platform whose keys arrive only once the editor waits for one, as a user answers
// what the screen shows (keys typed ahead would be taken by a long command's look for Esc, or
// thrown away by a playing macro), and a test fixture with an editor on it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "config/installation_block.h"
#include "core/editor.h"
#include "core/startup.h"
#include "platform/scripted_platform.h"

namespace koz::test {

class StagedPlatform : public platform::ScriptedPlatform {
public:
    // watched_row: the screen row kept in rows_when_waiting each time the editor waits.
    explicit StagedPlatform(int watched_row) : watched_row_(watched_row) {}

    void then(std::string keys) { stages_.push_back(std::move(keys)); }

    // Called at every look at the keyboard, so a test can act in the middle of a long command.
    std::function<void()> on_poll;
    std::vector<std::string> rows_when_waiting;

    void wait_for_event() override {
        if (stages_.empty()) ScriptedPlatform::wait_for_event();
        rows_when_waiting.push_back(row_text(watched_row_));
        type(stages_.front());
        stages_.pop_front();
    }
    bool bios_key_waiting() override {
        if (on_poll) on_poll();
        return ScriptedPlatform::bios_key_waiting();
    }

private:
    int watched_row_;
    std::deque<std::string> stages_;
};

// An installed editor on a StagedPlatform, started on no file.
class StagedEditorTest : public ::testing::Test {
protected:
    explicit StagedEditorTest(int watched_row) : platform(watched_row) {}

    KozData data = default_koz_data();
    StagedPlatform platform;
    Editor e{platform, data.block, data.terminal, data.thin_font};

    void SetUp() override {
        data.block.not_installed = 0;
        ASSERT_TRUE(start_up(e, " \r"));
        start_file(e);
    }
};

}  // namespace koz::test
