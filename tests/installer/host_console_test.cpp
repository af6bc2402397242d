/*
 * Tests HostConsole over a pair of pipes. Bytes written into one pipe are decoded by read_key into
 * key codes, and write's output is read back from the other pipe as terminal text. Each decode
 * case closes the sending end, so after the expected keys the next read_key throws ConsoleClosed.
 */
#include "installer/host_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace koz::installer {
namespace {

// The console over two pipes: what the terminal sends goes in one, what it shows
// comes out of the other.
struct Pipes {
    int in[2];
    int out[2];
    Pipes() {
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        // A non-blocking read end lets shown() take whatever is buffered and stop when read
        // returns no data, instead of waiting for more output.
        fcntl(out[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipes() {
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    }
    void send(const std::string& bytes) {
        EXPECT_EQ(::write(in[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string shown() {
        std::string s;
        char buf[512];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
        return s;
    }
};

TEST(InstallerHostConsole, DecodesTerminalBytesIntoKeys) {
    struct Case {
        const char* name;
        std::string sent;
        std::vector<uint8_t> keys;
    };
    // Escape sequences, Alt combinations and multi-byte non-ASCII input each come out as the pair
    // 0, 0. A lone Esc, Esc Esc, and Esc before Enter stay separate keys.
    const std::vector<Case> cases = {
        {"plain keys", "aZ\x03", {'a', 'Z', 0x03}},
        {"lone Esc", "\x1b", {0x1B}},
        {"Esc typed ahead of Enter", "\x1b\r", {0x1B, '\r'}},
        {"Esc Esc", "\x1b\x1b", {0x1B, 0x1B}},
        {"cursor key is extended", "\x1b[Ax", {0, 0, 'x'}},
        {"function key with modifier", "\x1b[15;2~x", {0, 0, 'x'}},
        {"SS3 key", "\x1bOPx", {0, 0, 'x'}},
        {"Linux console F1", "\x1b[[Ax", {0, 0, 'x'}},
        {"Alt key", "\x1bqx", {0, 0, 'x'}},
        {"non-ASCII dropped", "\xc3\xa9x", {0, 0, 'x'}},
        {"line feed typed ahead is Enter", "\n", {'\r'}},
    };
    for (const Case& c : cases) {
        Pipes p;
        HostConsole con(p.in[0], p.out[1]);
        p.send(c.sent);
        // Closing the write end gives end-of-file, which makes the read after the last expected
        // key throw. Setting -1 marks the descriptor so the destructor doesn't reuse it.
        close(p.in[1]);
        p.in[1] = -1;
        std::vector<uint8_t> keys;
        for (size_t i = 0; i < c.keys.size(); ++i) keys.push_back(con.read_key());
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_THROW(con.read_key(), ConsoleClosed) << c.name;
    }
}

TEST(InstallerHostConsole, ShowsPcCharactersAndNeverRawControlBytes) {
    Pipes p;
    {
        HostConsole con(p.in[0], p.out[1]);
        con.write("A\r\n\a\b\x01\x1b\xc9\xb1\x7f");
        con.write_attributed('7', 0x1E);  // output is a pipe: no colours
    }
    // Control bytes other than CR, LF, BEL and BS are shown in caret form. PC bytes are shown as
    // Unicode box, shade and house characters.
    EXPECT_EQ(p.shown(), "A\r\n\a\b^A^[\u2554\u2592\u2302" "7");
}

}  // namespace
}  // namespace koz::installer
