// Terminal input the host layer must carry whole: pastes and reports the editor never asked for.
#include <gtest/gtest.h>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

constexpr const char* save = "\x0bs";  // ^KS

void wait_ready(const TmuxSession& t, const std::string& name) {
    ASSERT_TRUE(t.wait_for_text(name)) << t.screen();
}

// A paste arrives many times faster than the editor takes keys; none may be lost.
TEST(HostInput, ALargePasteArrivesWhole) {
    Workspace w;
    std::string pasted, expected;
    for (int i = 1; i <= 300; ++i) {
        const std::string line = "line " + std::to_string(i) + " " + std::string(60, static_cast<char>('a' + i % 26));
        pasted += line + "\n";
        expected += line + "\n";  // a new N text is saved with LF
    }
    w.write("paste.txt", pasted);
    TmuxSession t(w.dir(), "./koz P.TXT/N");
    wait_ready(t, "P.TXT");
    t.tmux("load-buffer " + quote((w.dir() / "paste.txt").string()));
    t.tmux("paste-buffer -t main");  // tmux turns each line feed into Enter
    ASSERT_TRUE(t.wait_for([&] { return t.rows()[0].find("Ln 301") != std::string::npos; }, 20000)) << t.screen();
    t.send(save);
    EXPECT_TRUE(t.wait_for([&] { return w.read("p.txt") == expected; })) << w.read("p.txt").size();
}

// The bell goes to the console between two pictures drawn in video memory; the message drawn
// after it must still reach the screen.
TEST(HostScreen, AnErrorMessageAfterTheBellIsShown) {
    Workspace w;
    ASSERT_TRUE(w.patch([](InstallationBlock& b) { b.bell_on_error = 0xFF; }));
    w.write("b.txt", "text\r\n");
    TmuxSession t(w.dir(), "./koz B.TXT");
    wait_ready(t, "B.TXT");
    t.send("\x11z");  // ^QZ is no command
    EXPECT_TRUE(t.wait_for_text("[[[ Invalid Key ]]]", 3000)) << t.screen();
    t.send(" ");
    EXPECT_TRUE(t.wait_for([&] { return t.screen().find("[[[") == std::string::npos; }, 3000)) << t.screen();
}

}  // namespace
}  // namespace koz::e2e
