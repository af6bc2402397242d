// The built koz in a real terminal (tmux): the host layer's raw mode, keys and idle wait.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

long cpu_ticks(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

TEST(Terminal, QuitRestoresTheTerminalSettingsExactly) {
    Workspace w;
    w.write("notes.txt", "hello\r\n");
    TmuxSession t(w.dir(), "stty -g > before; ./koz NOTES.TXT; echo $? > rc; stty -g > after");
    // The editor switches to the alternate screen: wait until it reads keys.
    ASSERT_TRUE(t.wait_for([&] { return t.tmux("display-message -p -t main '#{alternate_on}'").rfind("1", 0) == 0; }))
        << t.screen();
    // The keypad sends its grey + and - as keys of their own while the editor runs.
    EXPECT_EQ(t.tmux("display-message -p -t main '#{keypad_flag}'"), "1\n");
    t.send("\x0bq");  // ^KQ on an unchanged file
    ASSERT_TRUE(t.wait_for([&] { return !w.read("after").empty(); })) << t.screen();
    EXPECT_EQ(t.tmux("display-message -p -t main '#{keypad_flag}'"), "0\n");
    EXPECT_EQ(w.read("rc"), "0\n");
    EXPECT_EQ(w.read("before"), w.read("after"));
}

TEST(Terminal, FirstRunQuestionEndsOnAnyOtherKey) {
    Workspace w;
    ASSERT_TRUE(w.patch([](InstallationBlock& b) { b.not_installed = 0xFF; }));
    TmuxSession t(w.dir(), "./koz; echo $? > rc");
    ASSERT_TRUE(t.wait_for_text("Are you using a 100% IBM PC compatible computer?  (Y/N)")) << t.screen();
    t.send("q");
    EXPECT_TRUE(t.wait_for([&] { return w.read("rc") == "0\n"; })) << t.screen();
}

TEST(Terminal, WaitingForAKeyUsesNoCpu) {
    Workspace w;
    TmuxSession t(w.dir(), "exec ./koz");
    ASSERT_TRUE(t.wait_for([&] { return t.tmux("display-message -p -t main '#{alternate_on}'").rfind("1", 0) == 0; }));
    int pid = t.pid();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long before = cpu_ticks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long after = cpu_ticks(pid);
    ASSERT_GE(before, 0);
    // Clock ticks are 1/100 s: two seconds of waiting may cost a few, never a busy loop's 200.
    EXPECT_LE(after - before, 5);
    t.send("\x0bq");
    EXPECT_TRUE(t.wait_for([&] { return t.dead(); }));
}

TEST(Terminal, APromptWaitingAfterAResizeUsesNoCpu) {
    Workspace w;
    TmuxSession t(w.dir(), "exec ./koz");
    ASSERT_TRUE(t.wait_for([&] { return t.tmux("display-message -p -t main '#{alternate_on}'").rfind("1", 0) == 0; }));
    t.send("\x11" "f");  // ^QF: the find prompt waits for its answer
    ASSERT_TRUE(t.wait_for_text("Find string:")) << t.screen();
    t.resize(90, 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int pid = t.pid();
    long before = cpu_ticks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    long after = cpu_ticks(pid);
    EXPECT_LE(after - before, 5);
    // The prompt keeps its place until it is answered; then the editor takes the new size.
    t.resize(50, 10);
    EXPECT_TRUE(t.wait_for([&] { auto r = t.rows(); return r.size() == 10 && r[1].rfind("Find string:", 0) == 0; }))
        << t.screen();
    t.send("\r");
    EXPECT_TRUE(t.wait_for([&] { auto r = t.rows(); return !r.empty() && r[0].find("Ln 1") != std::string::npos; }))
        << t.screen();
}

TEST(Terminal, HelpVersionAndRefusedNames) {
    Workspace w;
    EXPECT_EQ(run_capture(quote(w.koz().string()) + " --version"), "koz 1.22\n");
    EXPECT_NE(run_capture(quote(w.koz().string()) + " --help").find("Usage: koz"), std::string::npos);
    w.write("Long Name.markdown", "x");
    std::string out = run_capture("cd " + quote(w.dir().string()) + " && ./koz './Long Name.markdown' </dev/null; echo rc=$?");
    EXPECT_NE(out.find("rc=1"), std::string::npos) << out;
}

}  // namespace
}  // namespace koz::e2e
