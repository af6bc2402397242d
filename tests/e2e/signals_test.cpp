// The built koz against the ways a session ends or pauses from outside: a closed terminal with
// SIGHUP ignored, stop and continue, every signal that ends the program, file-size limits, a
// deleted working directory and FIFOs on the command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

bool alternate_on(const TmuxSession& t) {
    return t.tmux("display-message -p -t main '#{alternate_on}'").rfind("1", 0) == 0;
}

bool gone(int pid) { return kill(pid, 0) != 0; }

char process_state(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    size_t close = s.rfind(')');
    return close == std::string::npos || close + 2 >= s.size() ? '?' : s[close + 2];
}

// The pane's terminal modes as stty reports them.
std::string modes(const TmuxSession& t) {
    std::string tty = t.tmux("display-message -p -t main '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return run_capture("stty -a < " + tty);
}
bool raw(const std::string& stty) { return stty.find("-icanon") != std::string::npos && stty.find("-echo ") != std::string::npos; }

// The first child of a process (the koz a pane's shell started).
int child_of(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int child = 0;
    in >> child;
    return child;
}

// A terminal that goes away while SIGHUP is ignored: the wait ends, the text is saved, the
// program ends instead of spinning.
TEST(Signals, AClosedTerminalWithHangupIgnoredSavesAndEnds) {
    Workspace w;
    w.write("fix.txt", "original\r\n");
    int pid = 0;
    {
        TmuxSession t(w.dir(), "trap '' HUP; exec ./koz FIX.TXT");
        ASSERT_TRUE(t.wait_for_text("FIX.TXT")) << t.screen();
        t.send("\x16" "changed ");
        ASSERT_TRUE(t.wait_for_text("changed original")) << t.screen();
        pid = t.pid();
        t.tmux("kill-server");
    }
    const bool ended = TmuxSession(w.dir(), "true").wait_for([&] { return gone(pid); }, 10000);
    if (!ended) kill(pid, SIGKILL);
    ASSERT_TRUE(ended);
    EXPECT_EQ(w.read("fix.txt.save"), "changed original\r\n");
    EXPECT_EQ(w.read("fix.txt"), "original\r\n");
}

TEST(Signals, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
    Workspace w;
    w.write("fix.txt", "original\r\n");
    // Under a shell: tmux itself continues a pane's own process as soon as it stops.
    TmuxSession t(w.dir(), "./koz FIX.TXT; sleep 30");
    ASSERT_TRUE(t.wait_for_text("FIX.TXT")) << t.screen();
    const int pid = child_of(t.pid());
    ASSERT_GT(pid, 0);
    const std::string before = modes(t);
    ASSERT_TRUE(raw(before)) << before;

    kill(pid, SIGTSTP);
    ASSERT_TRUE(t.wait_for([&] { return process_state(pid) == 'T'; })) << t.screen();
    EXPECT_TRUE(t.wait_for([&] { return !alternate_on(t); }, 3000));
    EXPECT_FALSE(raw(modes(t))) << modes(t);
    kill(pid, SIGCONT);
    EXPECT_TRUE(t.wait_for([&] { return alternate_on(t) && raw(modes(t)); })) << modes(t);
    EXPECT_TRUE(t.wait_for_text("original")) << t.screen();
    t.send("\x16z");  // a key arrives at once, without Enter
    EXPECT_TRUE(t.wait_for_text("zoriginal", 3000)) << t.screen();

    // SIGSTOP cannot be caught: on SIGCONT raw mode comes back and everything is drawn again.
    kill(pid, SIGSTOP);
    ASSERT_TRUE(t.wait_for([&] { return process_state(pid) == 'T'; }));
    std::string tty = t.tmux("display-message -p -t main '#{pane_tty}'");
    tty.pop_back();
    run_capture("stty sane < " + tty + "; printf '\\033[2J' > " + tty);
    ASSERT_TRUE(t.wait_for([&] { return t.screen().find("zoriginal") == std::string::npos; }, 3000));
    kill(pid, SIGCONT);
    EXPECT_TRUE(t.wait_for_text("zoriginal")) << t.screen();
    EXPECT_TRUE(t.wait_for([&] { return raw(modes(t)); })) << modes(t);
    t.send("\x0bq");
    t.send("y");
    EXPECT_TRUE(t.wait_for([&] { return gone(pid); })) << t.screen();
}

// Every signal that ends the program leaves the terminal as it was found.
TEST(Signals, EndingSignalsRestoreTheTerminal) {
    Workspace w;
    w.write("fix.txt", "original\r\n");
    const std::vector<std::pair<std::string, int>> sigs = {
        {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM}, {"VTALRM", SIGVTALRM}, {"XCPU", SIGXCPU},
        {"PROF", SIGPROF}, {"TERM", SIGTERM}, {"INT", SIGINT},   {"QUIT", SIGQUIT},     {"POLL", SIGPOLL},
        {"RTMIN", SIGRTMIN}};
    std::string names;
    for (const auto& s : sigs) names += s.first + " ";
    TmuxSession t(w.dir(), "stty -g > before; for s in " + names +
                               "; do ./koz FIX.TXT 2>/dev/null; stty -g > after_$s; read x; done; sleep 30");
    const int shell = [&] {
        int p = 0;
        t.wait_for([&] { return (p = t.pid()) > 0; });
        return p;
    }();
    for (const auto& [name, sig] : sigs) {
        ASSERT_TRUE(t.wait_for([&] { return alternate_on(t) && child_of(shell) > 0; })) << name << t.screen();
        ASSERT_TRUE(t.wait_for_text("FIX.TXT")) << name;
        kill(child_of(shell), sig);
        ASSERT_TRUE(t.wait_for([&] { return !w.read("after_" + name).empty(); })) << name << t.screen();
        EXPECT_EQ(w.read("after_" + name), w.read("before")) << name;
        EXPECT_FALSE(alternate_on(t)) << name;
        t.send("\r");
    }
}

// SIGTERM (and so SIGHUP, a closed terminal, SIGINT from outside) writes the modified text to a
// recovery file beside it, restores the terminal and names the file on standard error.
TEST(Signals, TermWritesTheRecoveryFile) {
    Workspace w;
    w.write("fix.txt", "original\r\n");
    TmuxSession t(w.dir(), "./koz FIX.TXT 2> err; echo $? > rc");
    ASSERT_TRUE(t.wait_for_text("FIX.TXT")) << t.screen();
    t.send("\x16" "changed ");
    ASSERT_TRUE(t.wait_for_text("changed original")) << t.screen();
    kill(child_of(t.pid()), SIGTERM);
    ASSERT_TRUE(t.wait_for([&] { return !w.read("rc").empty(); })) << t.screen();
    EXPECT_EQ(w.read("rc"), "143\n");
    EXPECT_EQ(w.read("fix.txt.save"), "changed original\r\n");
    EXPECT_EQ(w.read("fix.txt"), "original\r\n");
    EXPECT_NE(w.read("err").find("fix.txt.save"), std::string::npos) << w.read("err");
}

// A save past the file-size limit is a failed save: "I/O Error", the file as it was, nothing left over.
TEST(Signals, AFileSizeLimitFailsTheSaveAndKeepsTheFile) {
    Workspace w;
    std::string big;
    while (big.size() < 40000) big += "a line of text to fill the file up\r\n";
    w.write("fix.txt", big);
    TmuxSession t(w.dir(), "ulimit -f 16; ./koz FIX.TXT; echo $? > rc");
    ASSERT_TRUE(t.wait_for_text("FIX.TXT")) << t.screen();
    t.send("\x16x\x0bs");
    ASSERT_TRUE(t.wait_for_text("I/O Error")) << t.screen();
    EXPECT_EQ(w.read("fix.txt"), big);
    EXPECT_FALSE(std::filesystem::exists(w.dir() / "fix.bak"));
    for (const auto& entry : std::filesystem::directory_iterator(w.dir()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    t.send(" \x0bq");
    t.send("y");
    EXPECT_TRUE(t.wait_for([&] { return w.read("rc") == "0\n"; })) << t.screen();
}

TEST(Signals, StartRefusalsEndWithAMessage) {
    Workspace w;
    const std::string koz = quote(w.koz().string());
    std::string out = run_capture("cd " + quote(w.dir().string()) + " && mkdir gone && cd gone && rmdir ../gone && " +
                                  koz + " X.TXT </dev/null 2>&1; echo rc=$?");
    EXPECT_NE(out.find("current directory"), std::string::npos) << out;
    EXPECT_NE(out.find("rc=1"), std::string::npos) << out;
    ASSERT_EQ(mkfifo((w.dir() / "fifo1").c_str(), 0600), 0);
    out = run_capture("cd " + quote(w.dir().string()) + " && timeout 10 " + koz + " FIFO1 </dev/null 2>&1; echo rc=$?");
    EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
    EXPECT_NE(out.find("rc=1"), std::string::npos) << out;
}

}  // namespace
}  // namespace koz::e2e
