// The header's page, line and column numbers on a real host: a burst of typing sends only its
// text, and the numbers follow once the keys rest; a page sends them with the page.
#include "platform/host_fixture.h"

namespace koz::test {
namespace {

class HostNumbers : public HostEditorTest {
protected:
    std::string header() const { return video_row(0, 80); }
};

TEST_F(HostNumbers, TypingSendsTheNumbersOnceTheKeysRest) {
    put("t.txt", "text\r\n");
    ASSERT_TRUE(start("T.TXT"));
    ASSERT_NE(header().find("Cl 1 "), std::string::npos) << header();
    std::size_t burst_start = 0;
    std::string header_in_burst;
    terminal->then([&] {
        burst_start = terminal->flushes.size();
        terminal->type("a");
    });
    // Each next key 10 ms after the last: a quick typist.
    terminal->then([&] { terminal->type("b"); }, 10);
    terminal->then([&] {
        header_in_burst = header();
        terminal->type("c");
    }, 10);
    std::size_t rest_start = 0;
    terminal->then([&] { rest_start = terminal->flushes.size(); }, 100);
    ASSERT_TRUE(run());

    EXPECT_NE(header_in_burst.find("Cl 1 "), std::string::npos) << "numbers drawn during the burst: " << header_in_burst;
    EXPECT_NE(header().find("Cl 4 "), std::string::npos) << header();
    EXPECT_EQ(video_row(1, 5), "abct<");
    // The burst sent its characters and little else; the numbers went out in one flush after it.
    ASSERT_GT(rest_start, burst_start);
    for (std::size_t i = burst_start; i < rest_start - 1; ++i)
        EXPECT_LE(terminal->flushes[i].bytes.size(), 6u) << i << ": " << terminal->flushes[i].bytes;
    EXPECT_TRUE(screen_up_to_date());
}

TEST_F(HostNumbers, APageSendsItsNumbersWithIt) {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    put("t.txt", text);
    ASSERT_TRUE(start("T.TXT"));
    std::size_t before = 0;
    terminal->then([&] {
        before = terminal->flushes.size();
        terminal->type("\x1B[6~");  // PgDn
    });
    std::size_t after = 0;
    terminal->then([&] { after = terminal->flushes.size(); }, 100);
    ASSERT_TRUE(run());
    EXPECT_NE(header().find("Ln 23 "), std::string::npos) << header();
    EXPECT_EQ(after - before, 1u) << "the page and its numbers in one update";
    EXPECT_TRUE(screen_up_to_date());
}

}  // namespace
}  // namespace koz::test
