// Two files from the command line in a real terminal: both open, side by side after Alt-W, a
// resize lays both windows out again, and a screen-mode request the terminal ignores is harmless.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

TEST(DualFilesE2E, TwoNamesOpenTwoFilesThatShareTheScreen) {
    Workspace w;
    w.write("a.txt", "alpha line\r\n");
    w.write("b.txt", "bravo line\r\n");
    TmuxSession t(w.dir(), "./koz a.txt b.txt");
    ASSERT_TRUE(t.wait_for_text("*C:B.TXT")) << t.screen();
    t.send("\x1bw");  // Alt-W
    ASSERT_TRUE(t.wait_for_text("*C:A.TXT")) << t.screen();
    ASSERT_TRUE(t.wait_for_text("alpha line")) << t.screen();
    t.resize(80, 31);
    ASSERT_TRUE(t.wait_for([&] {
        auto rows = t.rows();
        return rows.size() > 16 && rows[15].rfind("*C:A.TXT", 0) == 0 && rows[16].rfind("alpha line", 0) == 0 &&
               rows[0].rfind("*C:B.TXT", 0) == 0;
    })) << t.screen();
    // Alt-E asks the terminal for 50 rows; tmux ignores the request and nothing breaks: the
    // split is given up and B fills the pane it has.
    t.send("\x1b" "e");
    ASSERT_TRUE(t.wait_for([&] {
        auto rows = t.rows();
        return rows.size() > 16 && rows[0].rfind("*C:B.TXT", 0) == 0 && rows[1].rfind("bravo line", 0) == 0 &&
               rows[15].find("C:A.TXT") == std::string::npos;
    })) << t.screen();
    t.send("\x1bq");  // Alt-Q: neither file changed
    ASSERT_TRUE(t.wait_for([&] { return t.dead(); })) << t.screen();
}

}  // namespace
}  // namespace koz::e2e
