// Starting the editor in folders and on files whose names are longer than DOS allows.
#include <gtest/gtest.h>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

TEST(Aliases, StartOnANoteInALongNamedFolderAndSave) {
    Workspace w;
    std::filesystem::create_directory(w.dir() / "My Documents");
    w.write("notes.txt", "parent\r\n");
    w.write("My Documents/notes.txt", "old\r\n");
    // The editor starts inside the long-named folder and is given a relative name, and the shell
    // writes its exit status to a file one level up.
    TmuxSession t(w.dir() / "My Documents", "../koz notes.txt; echo $? > ../status");
    ASSERT_TRUE(t.wait_for_text("NOTES.TXT")) << t.screen();
    t.send("\x16new ");  // ^V: insert mode
    t.send("\x0bs");     // ^KS
    // The save reaches the disk asynchronously, so the test polls the file instead of reading it
    // once.
    ASSERT_TRUE(t.wait_for([&] { return w.read("My Documents/notes.txt") == "new old\r\n"; })) << t.screen();
    EXPECT_EQ(w.read("My Documents/notes.bak"), "old\r\n");
    EXPECT_EQ(w.read("notes.txt"), "parent\r\n");
    t.send("\x0bq");
    ASSERT_TRUE(t.wait_for([&] { return !w.read("status").empty(); })) << t.screen();
    EXPECT_EQ(w.read("status"), "0\n");
}

TEST(Aliases, AHostNameOnTheCommandLineOpensByItsAlias) {
    Workspace w;
    std::filesystem::create_directory(w.dir() / "My Documents");
    w.write("My Documents/My Notes.txt", "long\r\n");
    TmuxSession t(w.dir(), "./koz 'My Documents/My Notes.txt'");
    // The long file name is shown by its alias, "MYNOTE~1.TXT".
    ASSERT_TRUE(t.wait_for_text("C:MYNOTE~1.TXT")) << t.screen();
    EXPECT_TRUE(t.wait_for_text("long")) << t.screen();
    t.send("\x0bq");
    EXPECT_TRUE(t.wait_for([&] { return t.dead(); })) << t.screen();
}

TEST(Aliases, AFolderTooDeepForDosIsRefusedBeforeStartUp) {
    Workspace w;
    std::filesystem::path deep = w.dir();
    // Six nested 18-character names make a folder path of over 108 characters below the workspace.
    for (int i = 0; i < 6; ++i) deep /= "a long folder name";
    std::filesystem::create_directories(deep);
    TmuxSession t(deep, w.koz().string() + " note.txt 2> " + (w.dir() / "err").string() + "; echo $? > " +
                            (w.dir() / "status").string());
    ASSERT_TRUE(t.wait_for([&] { return !w.read("status").empty(); })) << t.screen();
    // The editor refuses before it starts: it exits with status 1 and names the DOS path of the
    // current folder on standard error.
    EXPECT_EQ(w.read("status"), "1\n");
    EXPECT_NE(w.read("err").find("the DOS path of the current folder"), std::string::npos) << w.read("err");
}

}  // namespace
}  // namespace koz::e2e
