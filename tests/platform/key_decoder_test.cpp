#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace koz::platform {

void PrintTo(const BiosKey& k, std::ostream* os) {
    *os << "{0x" << std::hex << int(k.ch) << ", 0x" << int(k.scan) << "}";
}

namespace {

using Keys = std::vector<BiosKey>;
using namespace std::literals;

constexpr BiosKey esc{0x1B, 0x01};

Keys drain(KeyDecoder& d, Millis now) {
    Keys keys;
    while (auto k = d.next(now)) keys.push_back(*k);
    return keys;
}

// Decodes bytes that arrive in one read, without letting any deadline pass: complete
// sequences must not need the timeout.
Keys decode_at_once(std::string_view bytes) {
    KeyDecoder d;
    d.push(bytes, 0);
    return drain(d, 0);
}

struct Row {
    std::string_view bytes;
    Keys keys;
};

// Every row of the terminal key table, followed by the modified and malformed forms.
const Row key_table[] = {
    // Control keys on their US keys; Enter, Tab and Backspace on theirs.
    {"\x01", {{0x01, 0x1E}}},
    {"\x03", {{0x03, 0x2E}}},
    {"\x08", {{0x08, 0x0E}}},
    {"\x09", {{0x09, 0x0F}}},
    {"\x0D", {{0x0D, 0x1C}}},
    {"\x0F", {{0x0F, 0x18}}},
    {"\x11", {{0x11, 0x10}}},
    {"\x13", {{0x13, 0x1F}}},
    {"\x16", {{0x16, 0x2F}}},
    {"\x1A", {{0x1A, 0x2C}}},
    {"\x1C", {{0x1C, 0x2B}}},
    {"\x1F", {{0x1F, 0x0C}}},
    {"\x7F", {{0x7F, 0x0E}}},
    {"\0"sv, {{0x00, 0x03}}},
    // Typed characters with their main-keyboard scan codes.
    {"a", {{'a', 0x1E}}},
    {"Z", {{'Z', 0x2C}}},
    {" ", {{' ', 0x39}}},
    {"!", {{'!', 0x02}}},
    {"+", {{'+', 0x0D}}},
    {"-", {{'-', 0x0C}}},
    // Alt: ESC and a printable character.
    {"\x1B" "a", {{0, 0x1E}}},
    {"\x1B" "F", {{0, 0x21}}},
    {"\x1B" "x", {{0, 0x2D}}},
    {"\x1B" "1", {{0, 0x78}}},
    {"\x1B" "0", {{0, 0x81}}},
    {"\x1B" "-", {{0, 0x82}}},
    {"\x1B" "=", {{0, 0x83}}},
    {"\x1B" ";", {{0, 0x27}}},
    // ESC before a control key, space or DEL is the Esc key, and the next byte stays a key.
    {"\x1B\x13", {esc, {0x13, 0x1F}}},
    {"\x1B ", {esc, {' ', 0x39}}},
    {"\x1B\x7F", {esc, {0x7F, 0x0E}}},
    {"\x1B\x1B[A", {esc, {0, 0x48}}},
    // Cursor and editing keys.
    {"\x1B[A", {{0, 0x48}}},
    {"\x1B[B", {{0, 0x50}}},
    {"\x1B[C", {{0, 0x4D}}},
    {"\x1B[D", {{0, 0x4B}}},
    {"\x1BOA", {{0, 0x48}}},
    {"\x1BOB", {{0, 0x50}}},
    {"\x1BOC", {{0, 0x4D}}},
    {"\x1BOD", {{0, 0x4B}}},
    {"\x1B[H", {{0, 0x47}}},
    {"\x1B[1~", {{0, 0x47}}},
    {"\x1B[7~", {{0, 0x47}}},
    {"\x1BOH", {{0, 0x47}}},
    {"\x1B[F", {{0, 0x4F}}},
    {"\x1B[4~", {{0, 0x4F}}},
    {"\x1B[8~", {{0, 0x4F}}},
    {"\x1BOF", {{0, 0x4F}}},
    {"\x1B[2~", {{0, 0x52}}},
    {"\x1B[3~", {{0, 0x53}}},
    {"\x1B[5~", {{0, 0x49}}},
    {"\x1B[6~", {{0, 0x51}}},
    // Ctrl; keys without a Ctrl form stay plain, as do Shift and other combinations.
    {"\x1B[1;5D", {{0, 0x73}}},
    {"\x1B[1;5C", {{0, 0x74}}},
    {"\x1B[1;5H", {{0, 0x77}}},
    {"\x1B[1;5F", {{0, 0x75}}},
    {"\x1B[5;5~", {{0, 0x84}}},
    {"\x1B[6;5~", {{0, 0x76}}},
    {"\x1B[1;5:1C", {{0, 0x74}}},  // sub-parameter after the modifier
    {"\x1BO5D", {{0, 0x73}}},
    {"\x1B[1;5A", {{0, 0x48}}},
    {"\x1B[3;5~", {{0, 0x53}}},
    {"\x1B[1;2A", {{0, 0x48}}},
    {"\x1B[1;2H", {{0, 0x47}}},
    {"\x1B[3;2~", {{0, 0x53}}},
    {"\x1B[1;6D", {{0, 0x4B}}},
    {"\x1B[1;3C", {{0, 0x4D}}},
    // Function keys in all their spellings.
    {"\x1BOP", {{0, 0x3B}}},
    {"\x1BOQ", {{0, 0x3C}}},
    {"\x1BOR", {{0, 0x3D}}},
    {"\x1BOS", {{0, 0x3E}}},
    {"\x1B[11~", {{0, 0x3B}}},
    {"\x1B[12~", {{0, 0x3C}}},
    {"\x1B[13~", {{0, 0x3D}}},
    {"\x1B[14~", {{0, 0x3E}}},
    {"\x1B[[A", {{0, 0x3B}}},
    {"\x1B[[B", {{0, 0x3C}}},
    {"\x1B[[C", {{0, 0x3D}}},
    {"\x1B[[D", {{0, 0x3E}}},
    {"\x1B[[E", {{0, 0x3F}}},
    {"\x1B[15~", {{0, 0x3F}}},
    {"\x1B[17~", {{0, 0x40}}},
    {"\x1B[18~", {{0, 0x41}}},
    {"\x1B[19~", {{0, 0x42}}},
    {"\x1B[20~", {{0, 0x43}}},
    {"\x1B[21~", {{0, 0x44}}},
    {"\x1B[1;2P", {{0, 0x54}}},
    {"\x1B[15;2~", {{0, 0x58}}},
    {"\x1B[21;2~", {{0, 0x5D}}},
    {"\x1B[1;5P", {{0, 0x5E}}},
    {"\x1B[21;5~", {{0, 0x67}}},
    {"\x1B[1;3P", {{0, 0x68}}},
    {"\x1B[21;3~", {{0, 0x71}}},
    {"\x1BO2P", {{0, 0x54}}},
    {"\x1BO1;5Q", {{0, 0x5F}}},
    {"\x1B[17;6~", {{0, 0x40}}},
    // rxvt: Shift as a lower-case final or '$', Ctrl as SS3 lower case or '^', both as '@'.
    {"\x1B[a", {{0, 0x48}}},
    {"\x1B[d", {{0, 0x4B}}},
    {"\x1BOb", {{0, 0x50}}},
    {"\x1BOc", {{0, 0x74}}},
    {"\x1BOd", {{0, 0x73}}},
    {"\x1B[7^", {{0, 0x77}}},
    {"\x1B[8^", {{0, 0x75}}},
    {"\x1B[5^", {{0, 0x84}}},
    {"\x1B[6^", {{0, 0x76}}},
    {"\x1B[3^", {{0, 0x53}}},
    {"\x1B[7$x", {{0, 0x47}, {'x', 0x2D}}},
    {"\x1B[2$", {{0, 0x52}}},
    {"\x1B[8@", {{0, 0x4F}}},
    {"\x1B[11^", {{0, 0x5E}}},
    {"\x1B[21^", {{0, 0x67}}},
    {"\x1B[13$", {{0, 0x56}}},
    {"\x1B[1;5^x", {{'x', 0x2D}}},
    // A mouse report (left on by some earlier program) is dropped with its three bytes.
    {"\x1B[M !!x", {{'x', 0x2D}}},
    {"\x1B[M#\xFF\x80x", {{'x', 0x2D}}},
    // Grey + and - in keypad application mode.
    {"\x1BOk", {{'+', 0x4E}}},
    {"\x1BOm", {{'-', 0x4A}}},
    // The rest of the keypad in application mode types its characters.
    {"\x1BOM", {{0x0D, 0x1C}}},
    {"\x1BOp\x1BOy", {{'0', 0x52}, {'9', 0x49}}},
    {"\x1BOj\x1BOn\x1BOo", {{'*', 0x37}, {'.', 0x53}, {'/', 0x35}}},
    // UTF-8: a typed character outside ASCII types nothing, PC character or not (its code
    // would read as an extended key: ñ as Alt-J, ╔ as PgUp).
    {"éx", {{'x', 0x2D}}},
    {"ñ╔▒x", {{'x', 0x2D}}},
    {"\xC2\xA0x", {{'x', 0x2D}}},
    {"☺x", {{'x', 0x2D}}},
    {"€x", {{'x', 0x2D}}},
    {"\xF0\x9F\x98\x80x", {{'x', 0x2D}}},
    // Unknown or malformed input is dropped whole; what follows still decodes.
    {"\x1B[99~x", {{'x', 0x2D}}},
    {"\x1B[?1;2cx", {{'x', 0x2D}}},
    {"\x1B[1;2;3Ax", {{'x', 0x2D}}},
    {"\x1B[1 Ax", {{'x', 0x2D}}},
    {"\x1B[Zx", {{'x', 0x2D}}},
    {"\x1B[[Zx", {{'x', 0x2D}}},
    {"\x1BOzx", {{'x', 0x2D}}},
    {"\x1B[99999999999999999999~x", {{'x', 0x2D}}},
    {"\x1B[1;\x01", {{0x01, 0x1E}}},
    {"\x1B[1\x1B[B", {{0, 0x50}}},
    {"\x1B" "éx", {{'x', 0x2D}}},
    {"\xFFx", {{'x', 0x2D}}},
    {"\x80x", {{'x', 0x2D}}},
    {"\xE2\x94x", {{'x', 0x2D}}},
    {"\xC0\xAFx", {{'x', 0x2D}}},
    {"\xED\xA0\x80x", {{'x', 0x2D}}},
};

TEST(KeyDecoder, KeyTable) {
    for (const Row& row : key_table) {
        EXPECT_EQ(decode_at_once(row.bytes), row.keys) << testing::PrintToString(std::string(row.bytes));
    }
}

// Sequences arrive split across reads over slow links; every split point must join.
TEST(KeyDecoder, SequencesSplitAnywhereAreJoined) {
    const Row rows[] = {
        {"\x1B[1;5C", {{0, 0x74}}}, {"\x1B[21;3~", {{0, 0x71}}}, {"\x1BOP", {{0, 0x3B}}},
        {"\x1B[[B", {{0, 0x3C}}},   {"\x1B" "x", {{0, 0x2D}}},    {"▒", {}},
        {"\x1B[7$", {{0, 0x47}}},   {"\x1B[M !!", {}},
    };
    for (const Row& row : rows) {
        for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
            KeyDecoder d;
            d.push(row.bytes.substr(0, cut), 0);
            EXPECT_EQ(drain(d, 30), Keys{}) << "cut " << cut;
            EXPECT_TRUE(d.pending());
            d.push(row.bytes.substr(cut), 40);
            EXPECT_EQ(drain(d, 40), row.keys) << testing::PrintToString(std::string(row.bytes)) << " cut " << cut;
            EXPECT_FALSE(d.pending());
        }
    }
}

TEST(KeyDecoder, LoneEscWaitsForItsDeadline) {
    KeyDecoder d;
    d.push("\x1B", 100);
    EXPECT_EQ(d.next(100), std::nullopt);
    EXPECT_EQ(d.deadline(), 150);
    EXPECT_EQ(d.next(149), std::nullopt);
    EXPECT_EQ(d.next(150), esc);
    EXPECT_FALSE(d.pending());
    EXPECT_EQ(d.deadline(), std::nullopt);
}

TEST(KeyDecoder, ByteAfterTheDeadlineDoesNotJoinTheEsc) {
    KeyDecoder before;
    before.push("\x1B", 0);
    before.push("x", 49);
    EXPECT_EQ(drain(before, 49), (Keys{{0, 0x2D}}));

    // Not polled in between: the late byte must still not make an Alt key.
    KeyDecoder after;
    after.push("\x1B", 0);
    after.push("x", 50);
    EXPECT_EQ(drain(after, 50), (Keys{esc, {'x', 0x2D}}));
}

TEST(KeyDecoder, EscEscIsEscThenDecodingStartsAfresh) {
    KeyDecoder d;
    d.push("\x1B\x1B", 0);
    EXPECT_EQ(drain(d, 0), Keys{esc});
    EXPECT_TRUE(d.pending());
    EXPECT_EQ(drain(d, 50), Keys{esc});

    EXPECT_EQ(decode_at_once("\x1B\x1Bx"), (Keys{esc, {0, 0x2D}}));
}

TEST(KeyDecoder, IncompleteSequencesAtTheDeadline) {
    const Row rows[] = {
        {"\x1B[1;5", {}},       // a CSI cut short is dropped
        {"\x1B[", {}},
        {"\x1B[[", {}},
        {"\xE2\x94", {}},       // so is a cut UTF-8 character
        {"\x1BO", {{0, 0x18}}},  // ESC O alone is Alt-O
        {"\x1B[M !", {}},       // a mouse report cut short
        {"a\x1B", {{'a', 0x1E}, esc}},
    };
    for (const Row& row : rows) {
        KeyDecoder d;
        d.push(row.bytes, 0);
        EXPECT_EQ(drain(d, 49).size(), row.keys.empty() ? 0u : row.keys.size() - 1);
        KeyDecoder forced;
        forced.push(row.bytes, 0);
        EXPECT_EQ(drain(forced, 50), row.keys) << testing::PrintToString(std::string(row.bytes));
        EXPECT_FALSE(forced.pending());
    }
}

TEST(KeyDecoder, DeadlineCountsFromTheLastByte) {
    KeyDecoder d;
    d.push("\x1B[", 0);
    d.push("1", 40);
    EXPECT_EQ(d.deadline(), 90);
    EXPECT_EQ(d.next(60), std::nullopt);
    d.push("~", 80);
    EXPECT_EQ(d.next(80), (BiosKey{0, 0x47}));
}

// A long paste goes through the buffer compaction; a late tail must still be decided
// without the bytes that came after its deadline.
TEST(KeyDecoder, LongInputThenLateSequenceTail) {
    KeyDecoder d;
    d.push(std::string(5000, 'a') + "\x1B", 0);
    EXPECT_EQ(drain(d, 0).size(), 5000u);
    d.push("[A", 100);
    EXPECT_EQ(drain(d, 100), (Keys{esc, {'[', 0x1A}, {'A', 0x1E}}));

    d.push(std::string(5000, 'b'), 200);
    for (int i = 0; i < 4500; ++i) ASSERT_TRUE(d.next(200));
    d.push("\x1B[B", 210);
    const Keys rest = drain(d, 210);
    ASSERT_EQ(rest.size(), 501u);
    EXPECT_EQ(rest.front(), (BiosKey{'b', 0x30}));
    EXPECT_EQ(rest.back(), (BiosKey{0, 0x50}));
}

TEST(KeyDecoder, KeypadDigitsWithNumLockOffAreTheEditingKeys) {
    const BiosKey keypad_8{'8', 0x48}, keypad_point{'.', 0x53}, main_8{'8', 0x09}, grey_plus{'+', 0x4E};
    EXPECT_EQ(with_num_lock(keypad_8, false), (BiosKey{0, 0x48}));
    EXPECT_EQ(with_num_lock(keypad_point, false), (BiosKey{0, 0x53}));
    EXPECT_EQ(with_num_lock(keypad_8, true), keypad_8);
    EXPECT_EQ(with_num_lock(main_8, false), main_8);
    EXPECT_EQ(with_num_lock(grey_plus, false), grey_plus);  // the editor itself asks about these
}

// Where the editor asks for a character code, a PC character typed arrives as its code.
TEST(KeyDecoder, PcCharactersOnlyWhenAccepted) {
    KeyDecoder d;
    d.set_accept_pc_characters(true);
    d.push("é▒\xC2\xA0☺€x", 0);
    EXPECT_EQ(drain(d, 0), (Keys{{0x82, 0}, {0xB1, 0}, {0xFF, 0}, {'x', 0x2D}}));
    d.set_accept_pc_characters(false);
    d.push("éy", 1);
    EXPECT_EQ(drain(d, 1), (Keys{{'y', 0x15}}));
}

TEST(KeyDecoder, BracketedPasteIsOneKeyWithItsBytesUnread) {
    const std::string text = "a\x01\tb\r\nc\x1B[A\x1B\nd é";
    KeyDecoder d;
    d.push("x\x1B[200~" + text + "\x1B[201~y", 0);
    EXPECT_EQ(drain(d, 0), (Keys{{'x', 0x2D}, paste_key, {'y', 0x15}}));
    EXPECT_EQ(d.take_paste(), text);
    EXPECT_EQ(d.take_paste(), "");

    // The body and the closing sequence split anywhere, and slower than any key timeout.
    KeyDecoder split;
    split.push("\x1B[200~", 0);
    Keys keys = drain(split, 0);
    const std::string body = text + "\x1B[201~";
    for (std::size_t i = 0; i < body.size(); ++i) {
        const Millis t = Millis(i + 1) * 100;
        split.push(body.substr(i, 1), t);
        EXPECT_EQ(split.deadline(), std::nullopt);
        for (auto k = split.next(t + 99); k; k = split.next(t + 99)) keys.push_back(*k);
    }
    EXPECT_EQ(keys, Keys{paste_key});
    EXPECT_EQ(split.take_paste(), text);
    EXPECT_FALSE(split.pending());
}

TEST(KeyDecoder, TerminalKeysWinAndTheBuiltInTableStays) {
    KeyDecoder d;
    d.set_terminal_keys({{"\x1B[25~", {0, 0x56}},  // the console's Shift-F3
                         {"\x1B[2", {0, 0x3C}},    // a prefix of others must not cut them short
                         {"\x1BOl", {'+', 0x4E}},
                         {"\x7F", {0, 0x53}},      // a single byte never takes over a key
                         {"\x1B", {0, 0x3B}}});
    d.push("\x1B[25~\x1B[2~\x1B[2\x1BOl\x7F\x1B[B", 0);
    EXPECT_EQ(drain(d, 0), (Keys{{0, 0x56}, {0, 0x52}, {0, 0x3C}, {'+', 0x4E}, {0x7F, 0x0E}, {0, 0x50}}));
    d.push("\x1B", 100);
    EXPECT_EQ(drain(d, 150), Keys{esc});
}

}  // namespace
}  // namespace koz::platform
