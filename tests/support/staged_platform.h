// A scripted platform whose keys arrive only once the editor waits for one, as a user answers
// what the screen shows: keys typed ahead would be taken by a long command's look for Esc, or
// thrown away by a playing macro.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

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

}  // namespace koz::test
