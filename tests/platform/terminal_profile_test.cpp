/*
 * Tests how a terminal's name turns into a TerminalProfile: whether it is described by a terminfo
 * entry, whether it is refused, which key strings it adds and which colour mode it gets. Key
 * checks feed each captured byte string through a KeyDecoder loaded with the profile's keys and
 * compare the resulting BiosKey list. Terminfo lookups run with TERMINFO and TERMINFO_DIRS
 * cleared, or with TERMINFO pointed at a private database that tic compiles during the test.
 * Colour mode is checked on its own through colour_mode_for.
 */
#include "platform/terminal_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace koz::platform {

// Declared in this namespace so that gtest finds it by argument-dependent lookup and prints a
// mismatched BiosKey readably.
void PrintTo(const BiosKey& k, std::ostream* os);

namespace {

using Keys = std::vector<BiosKey>;

// Uses a fresh decoder each call so no state carries over between cases, pushes the whole string
// at once and drains next until it yields nothing. Every key must therefore be decodable from the
// bytes already pushed.
Keys decode_with(const TerminalProfile& profile, const std::string& bytes) {
    KeyDecoder d;
    // The terminal's own strings must be installed before the bytes are pushed, or they take no
    // part in decoding them.
    d.set_terminal_keys(profile.keys);
    d.push(bytes, 0);
    Keys keys;
    while (auto k = d.next(0)) keys.push_back(*k);
    return keys;
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    // Saves any current value before changing the variable; a nullopt value unsets it instead of
    // setting it empty.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied into a std::string because the pointer getenv returns may no longer be valid once
        // setenv runs.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was absent, so a test leaves the
    // environment as it found it.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Not copyable, so the restore in the destructor runs exactly once per change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; every use here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> old_;
};

// Each key is written as {character byte, second byte}. The function and cursor keys carry
// character 0, while grey +, grey - and Enter carry their character.
constexpr BiosKey f1{0, 0x3B}, shift_f1{0, 0x54}, shift_f3{0, 0x56}, shift_f10{0, 0x5D},
    ctrl_f1{0, 0x5E}, ctrl_f5{0, 0x62}, ctrl_f10{0, 0x67}, alt_f10{0, 0x71}, f5{0, 0x3F}, f6{0, 0x40},
    up{0, 0x48}, down{0, 0x50}, home{0, 0x47}, end{0, 0x4F}, pgup{0, 0x49}, del{0, 0x53},
    ctrl_left{0, 0x73}, ctrl_home{0, 0x77}, ctrl_pgdn{0, 0x76}, grey_plus{'+', 0x4E},
    grey_minus{'-', 0x4A}, enter{0x0D, 0x1C};

// One captured key: its name for failure messages, the bytes sent and the BiosKey expected.
struct Captured {
    const char* key;
    std::string bytes;  // what the terminal sends for it
    BiosKey pc;
};

// What each terminal really sends for the PC keys, read through its own terminfo entry.
TEST(TerminalProfile, EachTerminalsKeysGiveTheirPcKeys) {
    // With both variables cleared, ncurses reads only the standard database, so a user's private
    // entries cannot change what these terminals send.
    ScopedEnv no_private_database("TERMINFO", std::nullopt);
    ScopedEnv no_extra_databases("TERMINFO_DIRS", std::nullopt);
    struct Profile {
        const char* term;
        std::vector<Captured> keys;
    };
    const std::vector<Profile> profiles = {
        {"xterm",
         {{"F1", "\x1BOP", f1},
          {"Shift-F1", "\x1B[1;2P", shift_f1},
          {"Ctrl-F5", "\x1B[15;5~", ctrl_f5},
          {"Alt-F10", "\x1B[21;3~", alt_f10},
          {"Home", "\x1BOH", home},
          {"End", "\x1BOF", end},
          {"Ctrl-Left", "\x1B[1;5D", ctrl_left},
          {"Ctrl-PgDn", "\x1B[6;5~", ctrl_pgdn},
          {"grey +", "\x1BOk", grey_plus},
          {"grey -", "\x1BOm", grey_minus}}},
        {"linux",
         {{"F1", "\x1B[[A", f1},
          {"F5", "\x1B[[E", f5},
          {"F6", "\x1B[17~", f6},
          {"Shift-F1", "\x1B[23~", shift_f1},
          {"Shift-F3", "\x1B[25~", shift_f3},
          {"Shift-F10", "\x1B[34~", shift_f10},
          {"Home", "\x1B[1~", home},
          {"End", "\x1B[4~", end},
          {"Del", "\x1B[3~", del},
          {"grey +", "\x1BOl", grey_plus},
          {"grey -", "\x1BOS", grey_minus},
          {"keypad *", "\x1BOR", {'*', 0x37}},
          {"keypad /", "\x1BOQ", {'/', 0x35}},
          {"keypad Enter", "\x1BOM", enter},
          {"keypad 7", "\x1BOw", {'7', 0x47}}}},
        {"rxvt",
         {{"F1", "\x1B[11~", f1},
          {"Shift-F1", "\x1B[23~", shift_f1},
          {"Shift-F10", "\x1B[34~", shift_f10},
          {"Ctrl-F1", "\x1B[11^", ctrl_f1},
          {"Ctrl-F10", "\x1B[21^", ctrl_f10},
          {"Home", "\x1B[7~", home},
          {"End", "\x1B[8~", end},
          {"Shift-Up", "\x1B[a", up},
          {"Ctrl-Left", "\x1BOd", ctrl_left},
          {"Ctrl-Home", "\x1B[7^", ctrl_home}}},
        {"screen",
         {{"F1", "\x1BOP", f1},
          {"F5", "\x1B[15~", f5},
          {"Up", "\x1BOA", up},
          {"Down", "\x1B[B", down},
          {"Home", "\x1B[1~", home},
          {"End", "\x1B[4~", end},
          {"PgUp", "\x1B[5~", pgup}}},
    };
    for (const Profile& p : profiles) {
        // Each terminal is read through its own entry. An unknown name would give described false
        // and fail the assertion below.
        const TerminalProfile profile = read_terminal_profile(p.term, nullptr);
        ASSERT_TRUE(profile.described) << p.term;
        ASSERT_FALSE(profile.refusal) << p.term;
        // The trailing 'x' must come out as a separate key after the expected one. For example,
        // "\x1BOP" followed by "x" under xterm must give exactly f1 and then {'x', 0x2D}, which
        // shows the sequence consumed exactly its own bytes.
        for (const Captured& c : p.keys)
            EXPECT_EQ(decode_with(profile, c.bytes + "x"), (Keys{c.pc, {'x', 0x2D}})) << p.term << " " << c.key;
    }
}

// An entry compiled into a private database: its strings decode, the built-in table still
// serves what it leaves out, and an entry that cannot place the cursor is refused.
TEST(TerminalProfile, KeysOfAnEntryInAPrivateDatabase) {
    // The process id is in the name so that concurrent runs do not share or delete each other's
    // database.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("koz-terminfo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path source = dir / "fake.src";
    // Two entries are defined. kozfake has cursor addressing, two colours and six key strings.
    // kozfake-nocup has only kf1, with no cup.
    std::ofstream(source) << "kozfake|a terminal made up for a test,\n"
                             "\tcup=\\E[%i%p1%d;%p2%dH, colors#2,\n"
                             "\tkf1=\\E[91~, kf11=\\E[23~, kf13=\\E[25~, kf23=\\E[92~,\n"
                             "\tkhome=\\E[93~, kcuu1=\\E[94~,\n"
                             "kozfake-nocup|a terminal without cursor addressing,\n"
                             "\tkf1=\\E[91~,\n";
    // The -x flag lets tic accept extended capabilities, and -o writes the result into the private
    // directory. 2>&1 routes tic's errors into the text shown when the exit check fails.
    const std::string tic = "tic -x -o '" + dir.string() + "' '" + source.string() + "' 2>&1";
    FILE* p = popen(tic.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256];
    std::string output;
    while (fgets(line, sizeof line, p)) output += line;
    // pclose returns the command's exit status; anything but 0 means the source did not compile.
    ASSERT_EQ(pclose(p), 0) << output;

    {
        // Scoped to this block so TERMINFO is restored before the directory is removed.
        ScopedEnv database("TERMINFO", dir.string());
        const TerminalProfile fake = read_terminal_profile("kozfake", nullptr);
        EXPECT_TRUE(fake.described);
        EXPECT_FALSE(fake.refusal);
        // colors#2 gives monochrome, matching the {2, "truecolor"} case of the colour test below.
        EXPECT_EQ(fake.colours, ColourMode::monochrome);
        // The first six strings come from the entry, with kf11, kf13 and kf23 standing for
        // shift_f1, shift_f3 and ctrl_f1. The last, "\x1B[B", is absent from the entry and still
        // decodes to down through the built-in table.
        EXPECT_EQ(decode_with(fake, "\x1B[91~\x1B[23~\x1B[25~\x1B[92~\x1B[93~\x1B[94~\x1B[B"),
                  (Keys{f1, shift_f1, shift_f3, ctrl_f1, home, up, down}));

        const TerminalProfile nocup = read_terminal_profile("kozfake-nocup", nullptr);
        // The lack of cup alone causes the refusal, since this entry still has a key string.
        ASSERT_TRUE(nocup.refusal);
        EXPECT_NE(nocup.refusal->find("kozfake-nocup"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

TEST(TerminalProfile, TerminalsThatCannotShowTheEditorAreRefused) {
    // No name, an empty name and "dumb" are all refused.
    EXPECT_TRUE(read_terminal_profile(nullptr, nullptr).refusal);
    EXPECT_TRUE(read_terminal_profile("", nullptr).refusal);
    EXPECT_TRUE(read_terminal_profile("dumb", nullptr).refusal);
    // No entry at all: the built-in xterm table serves.
    const TerminalProfile unknown = read_terminal_profile("no-such-terminal-kozz", nullptr);
    EXPECT_FALSE(unknown.refusal);
    EXPECT_FALSE(unknown.described);
    // An unknown terminal adds no key strings of its own, so decoding relies on the built-in table
    // only.
    EXPECT_TRUE(unknown.keys.empty());
}

TEST(TerminalProfile, ColourModeFromTheColourCount) {
    struct Case {
        int colours;
        const char* colorterm;
        ColourMode mode;
    };
    // The pattern shown: fewer than 8 colours gives monochrome whatever COLORTERM says, and 8 to
    // 88 gives ansi16. At 256 colours, COLORTERM "truecolor" or "24bit" gives direct and anything
    // else gives indexed256. That is why 0x1000000 with "yes" is still indexed256.
    const Case cases[] = {
        {-1, nullptr, ColourMode::monochrome},         {2, "truecolor", ColourMode::monochrome},
        {8, nullptr, ColourMode::ansi16},          {16, "truecolor", ColourMode::ansi16},
        {88, "truecolor", ColourMode::ansi16},     {256, nullptr, ColourMode::indexed256},
        {256, "truecolor", ColourMode::direct},    {256, "24bit", ColourMode::direct},
        {0x1000000, "yes", ColourMode::indexed256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colour_mode_for(c.colours, c.colorterm), c.mode) << c.colours << " " << (c.colorterm ? c.colorterm : "");
}

}  // namespace
}  // namespace koz::platform
