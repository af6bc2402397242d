// The terminal going away, or a signal that ends the program, while the editor waits: the
// modified text goes to its recovery file, the terminal is given back, what was saved is said on
// standard error, and the program ends (by the signal itself when there was one).
#include <signal.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_fixture.h"

namespace koz::test {
namespace {

class HostEnding : public HostEditorTest {
protected:
    void SetUp() override {
        HostEditorTest::SetUp();
        put("fix.txt", "original\r\n");
    }
    // Started on FIX.TXT in insert mode.
    void start_fix() {
        ASSERT_TRUE(start("FIX.TXT"));
        terminal->type("\x16");  // ^V: insert
        ASSERT_TRUE(run());
    }
    // The main loop in the child of a death test, which says on standard error when the terminal
    // is given back, so that the order of that and the messages can be seen.
    void run_to_the_end() {
        terminal->on_close = [] {
            constexpr std::string_view said = "terminal given back\n";
            if (::write(STDERR_FILENO, said.data(), said.size()) < 0) return;
        };
        run();
    }
};

const char* const saved_message = "^terminal given back\nkoz: unsaved changes written to [^\n]*fix\\.txt\\.save\n$";

TEST_F(HostEnding, AHangUpSavesTheTextGivesTheTerminalBackAndEnds) {
    const struct {
        const char* what;
        std::string typed;  // before the hang-up
    } cases[] = {
        {"in the main loop", "changed "},
        {"at a prompt", "changed \x11" "f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(root_ / "fix.txt.save");
        start_fix();
        terminal->type(c.typed);
        terminal->then([&] { terminal->hang_up(); });
        EXPECT_EXIT(run_to_the_end(), ::testing::ExitedWithCode(0), saved_message);
        EXPECT_EQ(get("fix.txt.save"), "changed original\r\n");
        EXPECT_EQ(get("fix.txt"), "original\r\n");
    }
}

TEST_F(HostEnding, ASignalSavesTheTextAndEndsByTheSignal) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::filesystem::remove(root_ / "fix.txt.save");
        start_fix();
        terminal->type("changed ");
        terminal->then([&] { terminal->send_signal(sig); });
        EXPECT_EXIT(run_to_the_end(), ::testing::KilledBySignal(sig), saved_message);
        EXPECT_EQ(get("fix.txt.save"), "changed original\r\n");
    }
}

TEST_F(HostEnding, NothingChangedEndsWithNothingSaved) {
    start_fix();
    terminal->then([&] { terminal->hang_up(); });
    EXPECT_EXIT(run_to_the_end(), ::testing::ExitedWithCode(0), "^terminal given back\n$");
    EXPECT_FALSE(std::filesystem::exists(root_ / "fix.txt.save"));
}

// A save that fails does not keep the program from giving the terminal back and ending.
TEST_F(HostEnding, AFailingSaveStillEnds) {
    start_fix();
    terminal->type("changed ");
    host->emergency_save = []() -> std::vector<std::string> { throw std::runtime_error("disk gone"); };
    terminal->then([&] { terminal->hang_up(); });
    EXPECT_EXIT(run_to_the_end(), ::testing::ExitedWithCode(0), "^terminal given back\n$");
}

}  // namespace
}  // namespace koz::test
