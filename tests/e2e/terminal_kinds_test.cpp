// The built koz on different terminals: refused where it cannot draw, pastes through tmux.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

// Refused before anything is sent to the terminal: one line on standard error, status 1.
TEST(TerminalKinds, TerminalsWithoutCursorAddressingAreRefused) {
    Workspace w;
    for (const std::string env : {"env -u TERM", "env TERM=dumb", "env TERM="}) {
        const std::string out = run_capture("cd " + quote(w.dir().string()) + " && " + env +
                                            " ./koz notes.txt </dev/null >out 2>err; echo rc=$?");
        EXPECT_EQ(out, "rc=1\n") << env;
        EXPECT_EQ(w.read("out"), "") << env;
        const std::string err = w.read("err");
        EXPECT_EQ(err.rfind("koz: ", 0), 0u) << env << ": " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << env << ": " << err;
    }
    EXPECT_FALSE(std::filesystem::exists(w.dir() / "notes.txt"));
}

TEST(TerminalKinds, HelpNamesTheKeysToSaveQuitAndGetHelp) {
    Workspace w;
    const std::string help = run_capture("env TERM=dumb " + quote(w.koz().string()) + " --help");
    for (const char* key : {"^KS", "^KX", "^KQ", "^J"}) EXPECT_NE(help.find(key), std::string::npos) << key;
}

// A paste goes in whole and literally, and a new text is saved with LF: a script written in
// koz runs. Once koz has ended, pastes reach the shell unbracketed again.
TEST(TerminalKinds, PasteArrivesIntactAndANewScriptRuns) {
    Workspace w;
    TmuxSession t(w.dir(), "./koz run.sh; head -c 4 > after");
    ASSERT_TRUE(t.wait_for([&] { return t.tmux("display-message -p -t main '#{alternate_on}'").rfind("1", 0) == 0; }))
        << t.screen();
    const std::string long_comment = "# " + std::string(88, 'x');
    const std::string script = "echo ran > ran.txt\n" + long_comment + "\n\tcase x in x) echo \x19 > y.txt;; esac\n";
    t.tmux("set-buffer -b koz -- " + quote(script));
    t.tmux("paste-buffer -p -b koz -t main");
    ASSERT_TRUE(t.wait_for_text("case x in")) << t.screen();
    t.send("\x0bx");  // ^KX
    ASSERT_TRUE(t.wait_for([&] { return t.tmux("display-message -p -t main '#{alternate_on}'").rfind("0", 0) == 0; }))
        << t.screen();
    EXPECT_EQ(w.read("run.sh"), script);
    EXPECT_EQ(run_capture("cd " + quote(w.dir().string()) + " && sh ./run.sh; cat ran.txt y.txt"), "ran\n\x19\n");

    t.tmux("set-buffer -b plain -- " + quote("abcd\n"));
    t.tmux("paste-buffer -p -b plain -t main");
    ASSERT_TRUE(t.wait_for([&] { return !w.read("after").empty(); })) << t.screen();
    EXPECT_EQ(w.read("after"), "abcd");
}

}  // namespace
}  // namespace koz::e2e
