// KINSTALL in a real terminal: the first installation of a fresh copy of koz, then that
// koz starting with the settings chosen.
#include <gtest/gtest.h>

#include <csignal>
#include <utility>
#include <vector>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

TEST(KinstallTerminal, FirstInstallationReachesTheEditor) {
    Workspace w;
    ASSERT_TRUE(w.patch([](InstallationBlock& b) { b.not_installed = logical_true; }));
    TmuxSession t(w.dir(), "stty -g > before; " + quote(KINSTALL_BINARY) + " ./koz; stty -g > after", 80, 25);
    ASSERT_TRUE(t.wait_for_text("[Press ESC to continue]")) << t.screen();
    t.send_esc();

    // Each answer goes in once its prompt is on the screen.
    const std::vector<std::pair<std::string, std::string>> answers = {
        {"Clock speed (80=8MHz):  48 :", "\r"},
        {"IS THIS AN IBM PC COMPATIBLE:  Y :", "y"},
        {"Normal text color:  07 :", "\r"},
        {"Header color:  7F :", "\r"},
        {"Highlight color:  70 :", "\r"},
        {"Use KOZ thin font in EGA mode:  Y :", "\r"},
        {"Snow removal:  N :", "\r"},
        {"...Press <Esc> to see Main Menu", "\x1b"},
        {"Choose option, or <H>elp:", "O"},
        {"Create BAKup files:  Y :", "\r"},
        {"Use EOF marker:  N :", "\r"},
        {"Default file mode (W/A/N):  A :", "\r"},
        {"Auto mode select filetype 1:  ASM :", "\r"},
        {"Mode:  N :", "\r"},
        {"Auto mode select filetype 2:  ... :", "\r"},
        {"Mode:  . :", "\r"},
        {"Drive to find COMMAND.COM:  @ :", "\r"},
        {"Default insert on:  N :", "\r"},
        {"Default ruler on:  N :", "y"},
        {"Default HCR display on:  Y :", "\r"},
        {"Default hyphenation on:  Y :", "\r"},
        {"Default case-insensitive search:  N :", "\r"},
        {"Left margin col:  1 :", "\r"},
        {"Right margin col:  66 :", "\r"},
        {"Suppress header by default:  N :", "\r"},
        {"Scroll overlap:  2 :", "\r"},
        {"Ring bell on error:  N :", "\r"},
        {"BS (^H) deletes to left:  N :", "\r"},
        {"DEL deletes to right:  N :", "\r"},
        {"Fixed tab display spacing:  8 :", "\r"},
        {"6 :", "\r"},
        {"15 :", "\r"},
        {"35 :", "\r"},
        {"55 :", "\r"},
        {"\n0 :", "\r"},
        {"0 :", "\r"},
        {"0 :", "\r"},
        {"0 :", "\r"},
        {"Show time as AM/PM:  Y :", "\r"},
        {"Show date as Day,Month:  N :", "\r"},
        {"MODIFY DEFAULT CHARACTERS? (Y/N)", "n"},
        {"...Press <Esc> to see Main Menu", "\x1b"},
    };
    size_t seen = 0;
    for (const auto& [prompt, keys] : answers) {
        // A prompt may appear more than once; wait for one more than before.
        ASSERT_TRUE(t.wait_for([&] {
            std::string s = t.tmux("capture-pane -p -J -S - -t main");
            size_t count = 0;
            for (size_t at = s.find(prompt); at != std::string::npos; at = s.find(prompt, at + 1)) ++count;
            return count > 0 && s.rfind(prompt) > seen;
        })) << prompt << "\n" << t.screen();
        std::string s = t.tmux("capture-pane -p -J -S - -t main");
        seen = s.rfind(prompt);
        if (keys == "\x1b")
            t.send_esc();
        else
            t.send(keys);
    }
    ASSERT_TRUE(t.wait_for_text("Choose option, or <H>elp:")) << t.screen();
    t.send("S");
    ASSERT_TRUE(t.wait_for([&] { return !w.read("after").empty(); })) << t.screen();
    EXPECT_EQ(w.read("before"), w.read("after"));
    // The dialogue stays in the terminal's scrollback.
    EXPECT_NE(t.tmux("capture-pane -p -J -S - -t main").find("KINSTALL MENU"), std::string::npos);

    w.write("note.txt", "hello\n");
    TmuxSession k(w.dir(), "./koz NOTE.TXT");
    ASSERT_TRUE(k.wait_for_text("NOTE.TXT")) << k.screen();
    EXPECT_EQ(k.screen().find("not been installed"), std::string::npos) << k.screen();
    // The ruler is on from the start.
    EXPECT_TRUE(k.wait_for([&] { return k.rows().size() > 1 && k.rows()[1].find("---") != std::string::npos; },
                           3000))
        << k.screen();
    k.send("\x0bq");
}

// The whole file at once (a byte at a time is slow in a sanitizer build).
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The process the pane's shell is running, or 0.
int child_of(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int child = 0;
    in >> child;
    return child;
}

// The terminal is raw only while kinstall waits for a key; whichever way it ends there,
// the shell gets its own modes back and the editor file is as it was.
TEST(KinstallTerminal, TerminalComesBackAfterCtrlCAndAfterASignal) {
    Workspace w;
    const std::string koz = file_bytes(w.koz());
    for (int signal_number : {0, SIGTERM, SIGHUP}) {
        std::filesystem::remove(w.dir() / "after");
        TmuxSession t(w.dir(), "stty -g > before; " + quote(KINSTALL_BINARY) + " ./koz; stty -g > after");
        ASSERT_TRUE(t.wait_for_text("Choose option, or <H>elp:")) << t.screen();
        t.send("O");
        ASSERT_TRUE(t.wait_for_text("Create BAKup files:  Y :")) << t.screen();
        t.send("n");  // a change that must not reach the file
        ASSERT_TRUE(t.wait_for_text("Use EOF marker:  N :")) << t.screen();
        if (signal_number == 0) {
            t.send("\x03");
            EXPECT_TRUE(t.wait_for_text("* Aborted *")) << t.screen();
        } else {
            int kinstall = 0;
            t.wait_for([&] { return (kinstall = child_of(t.pid())) > 0; });
            ASSERT_GT(kinstall, 0);
            kill(kinstall, signal_number);
        }
        ASSERT_TRUE(t.wait_for([&] { return !w.read("after").empty(); })) << signal_number << t.screen();
        EXPECT_EQ(w.read("before"), w.read("after")) << signal_number;
        EXPECT_TRUE(file_bytes(w.koz()) == koz) << signal_number;
    }
}

}  // namespace
}  // namespace koz::e2e
