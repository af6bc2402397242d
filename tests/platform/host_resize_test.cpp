// A terminal resized while the editor waits: a prompt keeps the picture it drew, shown whole
// again cut to the new terminal, and the editor takes the new size once the prompt is answered.
#include "platform/host_fixture.h"

namespace koz::test {
namespace {

class HostResize : public HostEditorTest {
protected:
    void SetUp() override {
        HostEditorTest::SetUp();
        std::string text;
        for (int i = 1; i <= 40; ++i) text += "row " + std::to_string(i) + "\r\n";
        put("r.txt", text);
    }
};

TEST_F(HostResize, APromptIsShownCutToTheNewSizeUntilAnsweredThenTheEditorTakesIt) {
    const struct {
        int columns, rows;
    } sizes[] = {{50, 10}, {100, 30}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        ASSERT_TRUE(start("R.TXT"));
        terminal->type("\x11" "f");  // ^QF: the find prompt waits for its answer
        platform::CellScreen before_answer;
        int attribute = -1;
        terminal->then([&] {
            terminal->take_output();
            terminal->resize(size.columns, size.rows);
        });
        terminal->then([&] {
            // The prompt still draws at the size it knows.
            EXPECT_EQ(host->video().columns(), 80);
            EXPECT_EQ(host->video().rows(), 25);
            const int prompt_row = video_row_with("Find string:");
            ASSERT_GE(prompt_row, 0);
            // What the terminal showed is gone: the whole picture again, cut to the terminal.
            before_answer = picture();
            EXPECT_EQ(before_answer.columns, std::min(80, size.columns));
            EXPECT_EQ(before_answer.rows, std::min(25, size.rows));
            EXPECT_EQ(terminal->take_output(), platform::present_full(before_answer, platform::ColourMode::ansi16, &attribute));
            terminal->type("row 2");
        });
        terminal->then([&] {
            // The answer typed on the resized terminal goes on the prompt row, drawn over the
            // repainted picture.
            EXPECT_NE(video_row(video_row_with("Find string:"), 80).find("row 2"), std::string::npos);
            EXPECT_EQ(terminal->take_output(),
                      platform::present(before_answer, picture(), platform::ColourMode::ansi16, &attribute));
            EXPECT_EQ(host->video().columns(), 80);
            terminal->type("\x15");  // ^U abandons the search
        });
        ASSERT_TRUE(run());
        EXPECT_EQ(host->video().columns(), size.columns);
        EXPECT_EQ(host->video().rows(), size.rows);
        EXPECT_EQ(video_row_with("Find string:"), -1);
        EXPECT_EQ(video_row(1, size.columns).rfind("row 1", 0), 0u) << video_row(1, size.columns);
        EXPECT_EQ(video_row(size.rows - 1, size.columns).rfind("row " + std::to_string(size.rows - 1), 0), 0u);
        EXPECT_TRUE(screen_up_to_date());

        // A prompt asked now is drawn at the new size.
        terminal->type("\x11" "f");
        ASSERT_TRUE(run());
        const int prompt_row = video_row_with("Find string:");
        ASSERT_GE(prompt_row, 0);
        EXPECT_EQ(picture().columns, size.columns);
        EXPECT_TRUE(screen_up_to_date());
    }
}

// In the main loop a resize is taken at once, without waiting for a key: the editor lays itself
// out for the new size and the terminal shows all of it.
TEST_F(HostResize, TheMainLoopTakesAResizeAtOnce) {
    ASSERT_TRUE(start("R.TXT"));
    terminal->then([&] { terminal->resize(60, 20); });
    terminal->then([&] {
        EXPECT_EQ(host->video().columns(), 60);
        EXPECT_EQ(host->video().rows(), 20);
        EXPECT_EQ(video_row(19, 6), "row 19");
        EXPECT_TRUE(screen_up_to_date());
    });
    ASSERT_TRUE(run());
}

}  // namespace
}  // namespace koz::test
