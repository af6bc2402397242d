// The help and sign-on screens in a real terminal.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

TEST(HelpScreens, FirstStartShowsTheSignOnThenTheHelpWithItsGlyphs) {
    Workspace w;
    ASSERT_TRUE(w.patch([](InstallationBlock& b) { b.not_installed = 0xFF; }));
    w.write("notes.txt", "hello\r\n");
    TmuxSession t(w.dir(), "./koz NOTES.TXT");
    ASSERT_TRUE(t.wait_for_text("(Y/N)")) << t.screen();
    t.send("y");
    ASSERT_TRUE(t.wait_for_text("[Press ESC to continue]")) << t.screen();
    EXPECT_NE(t.screen().find("version 1.22"), std::string::npos);
    t.send_esc();
    ASSERT_TRUE(t.wait_for([&] { return t.rows().size() > 1 && t.rows()[1].rfind("hello", 0) == 0; })) << t.screen();
    t.send("\x0a");  // ^J
    ASSERT_TRUE(t.wait_for_text("CURSOR MOVEMENT")) << t.screen();
    EXPECT_NE(t.screen().find("^E=[▲]  ^D=[►]"), std::string::npos) << t.screen();
    t.send("q");
    ASSERT_TRUE(t.wait_for_text("QUICK MOVEMENT")) << t.screen();
    t.send(" ");
    EXPECT_TRUE(t.wait_for([&] { return t.screen().find("QUICK") == std::string::npos; })) << t.screen();
}

// On a copy installed as not IBM compatible the menus go out as console bytes: the arrow
// glyphs must show, or every row after them slips.
TEST(HelpScreens, TerminalPathShowsTheArrowGlyphsInTheirRows) {
    Workspace w;
    ASSERT_TRUE(w.patch([](InstallationBlock& b) { b.ibm_compatible = 0; }));
    w.write("notes.txt", "hello\r\n");
    TmuxSession t(w.dir(), "./koz NOTES.TXT");
    ASSERT_TRUE(t.wait_for([&] { return t.rows().size() > 1 && t.rows()[1].rfind("hello", 0) == 0; })) << t.screen();
    t.send("\x0a");  // ^J
    ASSERT_TRUE(t.wait_for_text("CURSOR MOVEMENT")) << t.screen();
    const auto rows = t.rows();
    ASSERT_GT(rows.size(), 4u);
    EXPECT_EQ(rows[2].rfind("^E=[▲]  ^D=[►]   |", 0), 0u) << t.screen();
    EXPECT_EQ(rows[3].rfind("^X=[▼]  ^S=[◄]   |", 0), 0u) << t.screen();
    EXPECT_EQ(rows[4].rfind("^F      next word|", 0), 0u) << t.screen();
    t.send(" ");
}

}  // namespace
}  // namespace koz::e2e
