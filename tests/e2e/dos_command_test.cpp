// Alt-R in a real terminal: the child gets the terminal as the shell left it, and the editor
// gets back its modes and its screen however the child ended.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

// Asks tmux for one format variable of the pane "main"; the answer keeps tmux's trailing newline,
// so callers compare against "1\n" or "0\n".
std::string flag(const TmuxSession& t, const char* name) {
    return t.tmux(std::string("display-message -p -t main '#{") + name + "}'");
}

// The editor is up and showing `text` on its first text row.
void wait_editing(const TmuxSession& t, const std::string& text) {
    // Row 0 is the header, so row 1 is the first text row; rfind(text, 0) == 0 is a prefix test.
    ASSERT_TRUE(t.wait_for([&] { return t.rows().size() > 1 && t.rows()[1].rfind(text, 0) == 0; })) << t.screen();
}

void run_command(const TmuxSession& t, const std::string& command) {
    // Waiting for the prompt before typing keeps the command's keys from arriving while the editor
    // is still reading Alt-R, and the final "\r" submits it.
    t.send("\x1br");  // Alt-R
    ASSERT_TRUE(t.wait_for_text("(Type command, or SHELL to enter DOS shell)")) << t.screen();
    t.send(command + "\r");
}

TEST(DosCommand, ChildRunsInCookedModeAndTheEditorComesBackWhole) {
    Workspace w;
    w.write("notes.txt", "hello\r\nworld\r\n");
    // The shell saves its stty settings before koz starts and after it exits, so "before",
    // "during" and "after" can be compared byte for byte.
    TmuxSession t(w.dir(), "stty -g > before; ./koz NOTES.TXT; stty -g > after");
    wait_editing(t, "hello");
    const std::vector<std::string> before = t.rows();
    ASSERT_EQ(flag(t, "keypad_flag"), "1\n");

    run_command(t, "stty -g > during; echo hi there; sleep 1");
    ASSERT_TRUE(t.wait_for_text("hi there")) << t.screen();
    // The child sleeps one second, so keypad mode must be seen off within 800 ms, while the child
    // still runs.
    EXPECT_TRUE(t.wait_for([&] { return flag(t, "keypad_flag") == "0\n"; }, 800)) << "keypad mode while the child runs";
    ASSERT_TRUE(t.wait_for_text("[Press ESC to continue]")) << t.screen();
    // The child saw the settings the shell had before koz took the terminal.
    EXPECT_EQ(w.read("during"), w.read("before"));
    // During the pause prompt the editor has already taken back keypad mode and the alternate
    // screen.
    EXPECT_TRUE(t.wait_for([&] { return flag(t, "keypad_flag") == "1\n"; }, 3000));
    EXPECT_EQ(flag(t, "alternate_on"), "1\n");
    t.send(" ");
    // Equal rows mean the editor redrew its whole screen, header included.
    EXPECT_TRUE(t.wait_for([&] { return t.rows() == before; }, 3000)) << t.screen();

    // "after" is written only once koz has exited and the shell runs its next stty.
    t.send("\x0bq");  // ^KQ on an unchanged file
    ASSERT_TRUE(t.wait_for([&] { return !w.read("after").empty(); })) << t.screen();
    EXPECT_EQ(w.read("after"), w.read("before"));
}

// The command's output follows the prompt line it was typed on, as at a DOS prompt.
TEST(DosCommand, OutputGoesBelowTheCommandLine) {
    Workspace w;
    w.write("notes.txt", "hello\r\n");
    TmuxSession t(w.dir(), "./koz NOTES.TXT");
    wait_editing(t, "hello");
    run_command(t, "echo hi; echo there");
    ASSERT_TRUE(t.wait_for_text("[Press ESC to continue]")) << t.screen();
    const std::vector<std::string> rows = t.rows();
    // Five rows: the prompt, the typed command, the two output lines and the pause line.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_NE(rows[0].find("(Type command, or SHELL to enter DOS shell)"), std::string::npos) << t.screen();
    EXPECT_NE(rows[1].find(">echo hi; echo there"), std::string::npos) << t.screen();
    EXPECT_EQ(rows[2].rfind("hi", 0), 0u) << t.screen();
    EXPECT_EQ(rows[3].rfind("there", 0), 0u) << t.screen();
    t.send(" ");
    t.send("\x0bq");
}

TEST(DosCommand, ChildThatChangesModesAndDiesLeavesAWorkingEditor) {
    Workspace w;
    w.write("notes.txt", "hello\r\n");
    TmuxSession t(w.dir(), "stty -g > before; ./koz NOTES.TXT; stty -g > after");
    wait_editing(t, "hello");
    const std::vector<std::string> before = t.rows();
    // The child goes raw without echo, turns on mouse reporting and insert mode, turns off
    // autowrap, leaves the alternate screen, then kills its own shell with SIGKILL so nothing of
    // its own is undone.
    run_command(t, "stty raw -echo; printf '\\033[?1000h\\033[?7l\\033[4h\\033[?1049l'; kill -9 $$");
    ASSERT_TRUE(t.wait_for_text("[Press ESC to continue]")) << t.screen();
    t.send("\x1b");
    EXPECT_TRUE(t.wait_for([&] { return t.rows() == before; }, 3000)) << t.screen();
    EXPECT_EQ(flag(t, "alternate_on"), "1\n");
    // The three values join in the order mouse, insert, wrap: each mode the child set is undone.
    EXPECT_EQ(flag(t, "mouse_standard_flag") + flag(t, "insert_flag") + flag(t, "wrap_flag"), "0\n0\n1\n");
    t.send("\x16X");  // raw mode again: ^V and a letter reach the editor
    EXPECT_TRUE(t.wait_for([&] { return t.rows()[1].rfind("Xhello", 0) == 0; }, 3000)) << t.screen();
    // The file now holds the X, so quitting asks for confirmation, which "y" gives.
    t.send("\x0bqy");
    ASSERT_TRUE(t.wait_for([&] { return !w.read("after").empty(); })) << t.screen();
    EXPECT_EQ(w.read("after"), w.read("before"));
}

TEST(DosCommand, CtrlCEndsTheChildNotTheEditor) {
    Workspace w;
    w.write("notes.txt", "hello\r\n");
    // "ended" is written only when koz exits, so while it stays empty the editor is still running.
    TmuxSession t(w.dir(), "./koz NOTES.TXT; echo ended > ended");
    wait_editing(t, "hello");
    run_command(t, "echo started; sleep 20");
    ASSERT_TRUE(t.wait_for_text("started")) << t.screen();
    t.send("\x03");
    // The longer wait allows for the sleep 20 being cut short by ^C.
    ASSERT_TRUE(t.wait_for_text("[Press ESC to continue]", 5000)) << t.screen();
    t.send("\x1b");
    wait_editing(t, "hello");
    EXPECT_TRUE(w.read("ended").empty());
}

TEST(DosCommand, ResizeWhileTheChildRunsIsTakenOnReturn) {
    Workspace w;
    std::string text;
    // Forty lines are more than the 18-row window can show, so End lands inside the text.
    for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
    w.write("lines.txt", text);
    TmuxSession t(w.dir(), "./koz LINES.TXT");
    wait_editing(t, "line 1");
    run_command(t, "sleep 1");
    // The resize happens while the child sleeps, so the editor can only learn of it on return.
    t.resize(80, 18);
    ASSERT_TRUE(t.wait_for_text("[Press ESC to continue]")) << t.screen();
    t.send("\x1b");
    wait_editing(t, "line 1");
    t.send("\x1b[F");  // End: the bottom row of the window
    EXPECT_TRUE(t.wait_for([&] { return t.rows().size() == 18 && t.rows()[0].find("Ln 17 ") != std::string::npos; }, 3000))
        << t.screen();
    EXPECT_EQ(t.rows()[17].rfind("line 17", 0), 0u) << t.screen();
}

TEST(DosCommand, ShellWithoutThePause) {
    Workspace w;
    w.write("notes.txt", "hello\r\n");
    w.write("myshell", "#!/bin/sh\necho in-my-shell > shell-ran\n");
    // owner_all makes the script executable.
    std::filesystem::permissions(w.dir() / "myshell", std::filesystem::perms::owner_all);
    // The typed word "shell" runs $SHELL, here the script that leaves a marker file.
    TmuxSession t(w.dir(), "SHELL=$PWD/myshell ./koz NOTES.TXT");
    wait_editing(t, "hello");
    const std::vector<std::string> before = t.rows();
    run_command(t, "shell");
    ASSERT_TRUE(t.wait_for([&] { return w.read("shell-ran") == "in-my-shell\n"; })) << t.screen();
    // Without the pause, the editor's screen comes back with no key pressed.
    EXPECT_TRUE(t.wait_for([&] { return t.rows() == before; }, 3000)) << t.screen();
}

}  // namespace
}  // namespace koz::e2e
