// The whole editor as a user meets it in a terminal: keys as a terminal sends them, the
// screen as tmux shows it, files as they land on disk.
#include <gtest/gtest.h>

#include <regex>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

constexpr const char* ctrl_k = "\x0b";
constexpr const char* ctrl_q = "\x11";

// The editor is up once its header shows the file name field.
void wait_ready(const TmuxSession& t, const std::string& name) {
    ASSERT_TRUE(t.wait_for_text(name)) << t.screen();
}

int header_number(const TmuxSession& t, const char* label) {
    std::smatch m;
    std::string top = t.rows().empty() ? "" : t.rows()[0];
    if (!std::regex_search(top, m, std::regex(std::string(label) + " +([0-9]+)"))) return -1;
    return std::stoi(m[1]);
}

bool header_is(const TmuxSession& t, const char* label, int value) {
    return t.wait_for([&] { return header_number(t, label) == value; }, 3000);
}

TEST(Editor, TypeSaveAndQuitFromAHostPathAndFromADosName) {
    for (const char* arg : {"./doc/Notes.txt", "DOC\\NOTES.TXT"}) {
        Workspace w;
        std::filesystem::create_directory(w.dir() / "doc");
        w.write("doc/Notes.txt", "old\r\n");
        TmuxSession t(w.dir(), "stty -g > before; ./koz '" + std::string(arg) + "'; stty -g > after");
        wait_ready(t, "NOTES.TXT");
        t.send("\x16new ");  // ^V: insert mode
        t.send(ctrl_k);
        t.send("s");
        ASSERT_TRUE(t.wait_for([&] { return w.read("doc/Notes.txt") == "new old\r\n"; })) << arg << t.screen();
        EXPECT_EQ(w.read("doc/notes.bak"), "old\r\n") << arg;
        t.send(ctrl_k);
        t.send("q");
        ASSERT_TRUE(t.wait_for([&] { return !w.read("after").empty(); })) << arg << t.screen();
        EXPECT_EQ(w.read("before"), w.read("after")) << arg;
    }
}

TEST(Editor, KeysATerminalWouldTakeReachTheEditor) {
    Workspace w;
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    w.write("long.txt", text);
    TmuxSession t(w.dir(), "./koz LONG.TXT");
    wait_ready(t, "LONG.TXT");
    t.send("\x04\x04\x04");  // ^D three times
    EXPECT_TRUE(header_is(t, "Cl", 4)) << t.screen();
    t.send("\x13");  // ^S
    EXPECT_TRUE(header_is(t, "Cl", 3)) << t.screen();
    t.send("\x03");  // ^C pages forward
    EXPECT_TRUE(t.wait_for([&] { return header_number(t, "Ln") > 20; }, 3000)) << t.screen();
    t.send(ctrl_q);
    t.send("r");  // ^QR: top of the file
    EXPECT_TRUE(header_is(t, "Ln", 1)) << t.screen();
    t.send("\x1a");  // ^Z scrolls the first line off the window
    EXPECT_TRUE(t.wait_for([&] { return t.rows().size() > 1 && t.rows()[1].rfind("line 2", 0) == 0; }, 3000))
        << t.screen();
    t.send("\x16");  // ^V: insert mode on
    EXPECT_TRUE(t.wait_for([&] { return t.rows()[0].find("INS") != std::string::npos; }, 3000)) << t.screen();
    t.send("\x0f");  // ^O T: the ruler
    t.send("t");
    EXPECT_TRUE(t.wait_for([&] { return t.rows().size() > 1 && t.rows()[1].find("---") != std::string::npos; }, 3000))
        << t.screen();
    t.send("\x1c");  // ^\ repeats a find; with none, nothing is typed
    t.send(ctrl_k);
    t.send("q");
    EXPECT_TRUE(t.wait_for([&] { return t.dead(); })) << t.screen();
}

TEST(Editor, CursorAndFunctionKeysAsTheTerminalSendsThem) {
    Workspace w;
    w.write("k.txt", "abcdef\r\nsecond\r\nthird\r\n");
    TmuxSession t(w.dir(), "./koz K.TXT");
    wait_ready(t, "K.TXT");
    struct Step {
        const char* what;
        std::string bytes;
        const char* label;
        int value;
    };
    const Step steps[] = {
        {"Right", "\x1b[C\x1b[C", "Cl", 3},
        {"Down", "\x1b[B", "Ln", 2},
        {"Up (SS3)", "\x1bOA", "Ln", 1},
        {"End", "\x1b[F", "Ln", 4},  // bottom of the window: the empty line after the last CR
        {"Home", "\x1b[H", "Ln", 1},
        {"Ctrl-End", "\x1b[1;5F", "Ln", 4},
        {"Ctrl-Home", "\x1b[1;5H", "Ln", 1},
        {"Ctrl-Right", "\x1b[1;5C", "Cl", 7},  // next word: the line end counts as one
        {"PgDn", "\x1b[6~", "Ln", 4},
        {"PgUp", "\x1b[5~", "Ln", 1},
    };
    for (const Step& s : steps) {
        t.send(s.bytes);
        EXPECT_TRUE(header_is(t, s.label, s.value)) << s.what << "\n" << t.rows()[0];
    }
    // Function keys with modifiers reach their (empty) definitions: each says "Error", which a
    // space clears; nothing of them is typed.
    t.send("\x1b[15~ \x1b[15;2~ \x1b[15;5~ \x1b[15;3~ \x1bOP ");
    t.send("\x16Z");  // insert mode, then Z
    // Backspace (DEL) is the Del key: it deletes the Z again.
    t.send("\x7f");
    // Alt-X as ESC x: saves and leaves.
    t.send("\x1bx");
    ASSERT_TRUE(t.wait_for([&] { return t.dead(); })) << t.screen();
    EXPECT_EQ(w.read("k.txt"), "abcdef\r\nsecond\r\nthird\r\n");
}

TEST(Editor, EscEscLetterIsAlt) {
    Workspace w;
    w.write("a.txt", "x\r\n");
    TmuxSession t(w.dir(), "./koz A.TXT");
    wait_ready(t, "A.TXT");
    t.send("\x16y");
    t.send_esc();
    t.send_esc();
    t.send("x");  // Alt-X: save and exit
    ASSERT_TRUE(t.wait_for([&] { return t.dead(); })) << t.screen();
    EXPECT_EQ(w.read("a.txt"), "yx\r\n");
}

TEST(Editor, HeaderFieldsAndAnErrorMessage) {
    Workspace w;
    w.write("doc.txt", "hello\r\n");
    TmuxSession t(w.dir(), "./koz DOC.TXT/W");
    wait_ready(t, "DOC.TXT");
    EXPECT_TRUE(t.wait_for([&] { return t.rows()[0].find("C:DOC.TXT  /W") != std::string::npos; }, 3000))
        << t.screen();
    EXPECT_NE(t.rows()[0].find("Pg 1"), std::string::npos) << t.screen();
    t.send(ctrl_q);
    t.send("z");
    EXPECT_TRUE(t.wait_for_text("[[[ Invalid Key ]]]")) << t.screen();
    t.send(" ");
    EXPECT_TRUE(t.wait_for([&] { return t.screen().find("[[[") == std::string::npos; })) << t.screen();
}

TEST(Editor, ResizeRedrawsAtTheNewSizeAndKeepsTheText) {
    Workspace w;
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "row " + std::to_string(i) + "\r\n";
    w.write("r.txt", text);
    TmuxSession t(w.dir(), "./koz R.TXT");
    wait_ready(t, "R.TXT");
    t.send("\x1b[B\x1b[B");  // down twice: line 3
    ASSERT_TRUE(header_is(t, "Ln", 3));
    t.resize(100, 40);
    EXPECT_TRUE(t.wait_for([&] {
        auto r = t.rows();
        return r.size() >= 40 && r[39].rfind("row 39", 0) == 0;
    })) << t.screen();
    // The cursor is back on its line (line 3, below the header), not left where drawing ended.
    EXPECT_TRUE(t.wait_for([&] { return t.tmux("display-message -p -t main '#{cursor_y},#{cursor_x}'") == "3,0\n"; }))
        << t.tmux("display-message -p -t main '#{cursor_y},#{cursor_x}'");
    t.resize(60, 12);
    EXPECT_TRUE(t.wait_for([&] {
        auto r = t.rows();
        return r.size() == 12 && r[1].rfind("row 1", 0) == 0 && r[11].rfind("row 11", 0) == 0;
    })) << t.screen();
    t.send("\x16Q");
    EXPECT_TRUE(t.wait_for([&] { return t.rows()[3].rfind("Qrow 3", 0) == 0; })) << t.screen();
}

TEST(Editor, TerminalPathShowsTheSameText) {
    Workspace w;
    ASSERT_TRUE(w.patch([](InstallationBlock& b) { b.ibm_compatible = 0; }));
    w.write("t.txt", "first line\r\nsecond line\r\n");
    TmuxSession t(w.dir(), "./koz T.TXT");
    wait_ready(t, "T.TXT");
    EXPECT_TRUE(t.wait_for([&] {
        auto r = t.rows();
        return r.size() > 2 && r[1].rfind("first line", 0) == 0 && r[2].rfind("second line", 0) == 0;
    })) << t.screen();
    t.send("\x16" "ab");
    EXPECT_TRUE(t.wait_for([&] { return t.rows()[1].rfind("abfirst line", 0) == 0; })) << t.screen();
}

}  // namespace
}  // namespace koz::e2e
