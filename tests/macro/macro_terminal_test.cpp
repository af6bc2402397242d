// Macros in a real terminal: typed at the prompt, stored, played with a count, from function
// keys with their modifiers, and a small loop program.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "config/definition_list.h"
#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

// Text row r starts with text, and no more letters follow it.
bool row_is(const TmuxSession& t, int r, const std::string& text) {
    return t.wait_for(
        [&] {
            const auto rows = t.rows();
            if (static_cast<int>(rows.size()) <= r || rows[r].rfind(text, 0) != 0) return false;
            return rows[r].size() == text.size() || !std::isalpha(static_cast<unsigned char>(rows[r][text.size()]));
        },
        5000);
}

bool column_is(const TmuxSession& t, int column) {
    const std::regex shown("Cl +" + std::to_string(column) + "\\b");
    return t.wait_for([&] { return !t.rows().empty() && std::regex_search(t.rows()[0], shown); }, 5000);
}

TEST(MacroTerminal, DefineStorePlayWithACountAndFromFunctionKeys) {
    Workspace w;
    ASSERT_TRUE(w.patch([](InstallationBlock& b) {
        b.default_insert = 0;
        const auto set = [&](size_t n, std::string_view keys) {
            const auto* p = reinterpret_cast<const uint8_t*>(keys.data());
            replace_definition(b, KeyArea::function_keys, n, {p, keys.size()}, DefinitionFlags::quiet);
        };
        set(0, "F");    // F1
        set(12, "S");   // Shift-F3
        set(21, "C");   // Ctrl-F2
        set(39, "A");   // Alt-F10
    }));
    TmuxSession t(w.dir(), "./koz NEW.TXT");
    ASSERT_TRUE(t.wait_for_text("NEW.TXT")) << t.screen();

    // Esc M, the macro "ab", three times.
    t.send_esc();
    t.send("m");
    ASSERT_TRUE(t.wait_for_text("Macro:")) << t.screen();
    t.send("ab\r");
    ASSERT_TRUE(t.wait_for_text("Repeat count ([Q],0-254/*):")) << t.screen();
    t.send("3\r");
    ASSERT_TRUE(row_is(t, 1, "ababab")) << t.screen();

    // Stored under 2 and played twice more.
    t.send_esc();
    t.send("#");
    ASSERT_TRUE(t.wait_for_text("Key number ([N/Q],0-9):")) << t.screen();
    t.send("2");
    t.send_esc();
    t.send("2");
    ASSERT_TRUE(t.wait_for_text("Repeat count")) << t.screen();
    t.send("2\r");
    ASSERT_TRUE(row_is(t, 1, "ababababab")) << t.screen();

    // F1, Shift-F3, Ctrl-F2 and Alt-F10 as xterm sends them, one at a time: a key that comes
    // while a macro plays is thrown away.
    std::string text = "ababababab";
    for (auto [bytes, typed] : {std::pair{"\x1bOP", 'F'}, {"\x1b[1;2R", 'S'}, {"\x1b[1;5Q", 'C'}, {"\x1b[21;3~", 'A'}}) {
        t.send(bytes);
        text += typed;
        ASSERT_TRUE(row_is(t, 1, text)) << t.screen();
    }

    // A loop program typed with ^P [ for Esc: Esc ~ , > walks right to the comma.
    t.send("\r1234,5\x11s");  // a new line, then ^QS to its start
    t.send_esc();
    t.send("m");
    ASSERT_TRUE(t.wait_for_text("Macro:")) << t.screen();
    t.send("\x10[~,>\r");
    ASSERT_TRUE(t.wait_for_text("Repeat count")) << t.screen();
    t.send("1\r");
    EXPECT_TRUE(column_is(t, 5)) << t.screen();

    t.send_esc();
    t.send_esc();
    t.send("q");  // Alt-Q
    ASSERT_TRUE(t.wait_for_text("Abandon changes?")) << t.screen();
    t.send("y");
    EXPECT_TRUE(t.wait_for([&] { return t.dead(); })) << t.screen();
}

}  // namespace
}  // namespace koz::e2e
