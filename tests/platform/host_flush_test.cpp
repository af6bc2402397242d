// When the host shows the screen: while keys wait it draws at most once per interval and goes
// on with the keys; before it sleeps it shows everything; pauses and the Esc key go by the clock.
#include "platform/host_fixture.h"

namespace koz::test {
namespace {

class HostFlush : public HostEditorTest {};

// A burst of typing is taken at the speed of the editor, not of the terminal: the screen is
// brought up to date every 30 ms of work at most, and whole once the keys run out.
TEST_F(HostFlush, TypingAheadIsDrawnAtIntervalsAndWholeBeforeTheWait) {
    put("t.txt", "");
    ASSERT_TRUE(start("T.TXT"));
    std::string typed;
    for (int i = 0; i < 100; ++i) typed += "xy\r";
    std::size_t first_flush = 0, waits_before = 0;
    Millis typed_at = 0;
    terminal->then([&] {
        first_flush = terminal->flushes.size();
        waits_before = terminal->waits.size();
        typed_at = clock;
        terminal->read_takes = 1;  // each look at the keyboard costs a millisecond
        terminal->type(typed);
    });
    terminal->then([&] {
        // The keys were all taken before the editor slept again.
        EXPECT_EQ(terminal->waits.size(), waits_before + 1);
        EXPECT_TRUE(screen_up_to_date());
    });
    ASSERT_TRUE(run());
    for (int r = 1; r < 24; ++r) EXPECT_EQ(video_row(r, 2), "xy") << r;
    EXPECT_EQ(host->video().cursor_row(), 24);

    // Flushes while keys were waiting, then the one before the wait.
    const std::vector<FakeTerminal::Flush> burst(terminal->flushes.begin() + static_cast<std::ptrdiff_t>(first_flush),
                                                 terminal->flushes.end());
    ASSERT_GE(burst.size(), 3u) << "the screen must move while a long burst is taken";
    const Millis took = burst.back().at - typed_at;
    EXPECT_LE(burst.size(), static_cast<std::size_t>(took / 30 + 2));
    for (std::size_t i = 1; i + 1 < burst.size(); ++i) EXPECT_GE(burst[i].at - burst[i - 1].at, 30) << i;
}

// Whatever the editor waits in (the main loop, a prompt, the second key of a command, a lone Esc
// not yet told from a key sequence), the terminal shows the whole picture first.
TEST_F(HostFlush, EveryWaitFindsTheScreenShown) {
    const struct {
        const char* what;
        std::string keys;
    } cases[] = {
        {"main loop after typing", "abc"},
        {"prompt", "\x11" "f"},
        {"second key of ^K", "\x0b"},
        {"Esc not yet decided", "\x1B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("t.txt", "text\r\n");
        ASSERT_TRUE(start("T.TXT"));
        const std::size_t waits_before = terminal->waits.size();
        terminal->type(c.keys);
        // Output flushed by the wait itself would not count: the host must have sent it.
        std::size_t flushes_before_wait = 0;
        terminal->then([&] {
            flushes_before_wait = terminal->flushes.size();
            EXPECT_TRUE(screen_up_to_date());
        });
        run();
        EXPECT_GT(terminal->waits.size(), waits_before);
        EXPECT_GT(flushes_before_wait, 0u);
    }
}

// A lone Esc is told from the start of a key sequence by when its bytes arrive: the host sleeps
// only until the Esc's time is up, and bytes that follow within it make one key.
TEST_F(HostFlush, EscIsDecidedByTheClock) {
    put("t.txt", "one\r\ntwo\r\n");
    ASSERT_TRUE(start("T.TXT"));
    terminal->type("\x1B");
    terminal->then([&] { terminal->type("[B"); }, 20);  // the rest of Down, 20 ms later
    ASSERT_TRUE(run());
    EXPECT_EQ(host->video().cursor_row(), 2);  // on "two"
    EXPECT_EQ(video_row(2, 3), "two");

    // Alone, the Esc waits its time out and no longer.
    terminal->waits.clear();
    terminal->type("\x1B");
    terminal->then([&] { terminal->type("[B"); }, 100);
    ASSERT_TRUE(run());
    // The bytes after it are keys of their own, not Down.
    EXPECT_NE(video_row(2, 3), "two");
    // (Other timed waits, such as the header's numbers waiting for the keys to rest, are shorter.)
    bool timed = false;
    for (const auto& w : terminal->waits) {
        if (w.timeout_ms >= 0) {
            EXPECT_LE(w.timeout_ms, platform::KeyDecoder::escape_timeout);
            timed = timed || w.timeout_ms == platform::KeyDecoder::escape_timeout;
        }
    }
    EXPECT_TRUE(timed);
}

// A pause shows what led up to it, lasts its time on the clock, and keeps what is typed during it.
TEST_F(HostFlush, DelayShowsTheScreenThenSleepsItsTimeTakingKeys) {
    ASSERT_TRUE(start());
    host->video().cells()[0] = 0x0741;  // 'A' top left, not yet shown
    terminal->take_output();
    terminal->waits.clear();
    const std::size_t flushes_before = terminal->flushes.size();
    terminal->then([&] {
        EXPECT_GT(terminal->flushes.size(), flushes_before) << "the picture must be shown before the pause";
        terminal->type("q");
    }, 120);
    const Millis before = clock;
    host->delay_ms(300);
    EXPECT_EQ(clock - before, 300);
    EXPECT_NE(terminal->take_output().find('A'), std::string::npos);
    ASSERT_TRUE(host->bios_key_waiting());
    EXPECT_EQ(host->bios_read_key().ch, 'q');
    Millis waited = 0;
    for (const auto& w : terminal->waits) waited += w.timeout_ms;
    EXPECT_GE(waited, 300);  // slept in the terminal's wait, not around it
}

// A shell command gets the terminal with the editor's picture shown in full, and whatever the
// command drew is painted over whole afterwards.
TEST_F(HostFlush, ACommandFindsThePictureShownAndItIsRepaintedAfter) {
    ASSERT_TRUE(start());
    host->video().cells()[0] = 0x0741;  // 'A' top left, not yet shown
    terminal->take_output();
    const std::size_t flushes_before = terminal->flushes.size();
    EXPECT_EQ(host->exec("C:\\COMMAND.COM", " /C true"), platform::DosError::none);
    EXPECT_EQ(terminal->suspends, 1);
    EXPECT_EQ(terminal->resumes, 1);
    EXPECT_EQ(terminal->unflushed_at_suspend, "");
    ASSERT_GT(terminal->flushes.size(), flushes_before);
    EXPECT_NE(terminal->take_output().find('A'), std::string::npos);

    int attribute = -1;
    ASSERT_TRUE(run());
    EXPECT_EQ(terminal->take_output(), platform::present_full(picture(), platform::ColourMode::ansi16, &attribute));
}

}  // namespace
}  // namespace koz::test
