/*
 * Table-driven tests for the single-field editors. Each Case pairs an editor, wrapped as an Editor
 * callable, with the field's starting bytes, the typed keys, the expected bytes and the exact
 * console transcript. The scalar editors change only f[0] of the span, while the list and string
 * editors work on the whole span. Two further tests check that an initialization length of 0x21 is
 * refused, and that ^C aborts every editor with Aborted once a leading extended key has been
 * ignored.
 */
#include "installer/field_editors.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "installer/console.h"

namespace koz::installer {
namespace {

using Bytes = std::vector<uint8_t>;
using Editor = std::function<void(Installer&, std::span<uint8_t>)>;

// These lambdas adapt editors that take one byte to the span signature, so every case can run
// through the same loop.
const Editor logical = [](Installer& k, std::span<uint8_t> f) { edit_logical(k, f[0]); };
const Editor hex = [](Installer& k, std::span<uint8_t> f) { edit_hex(k, f[0]); };
const Editor decimal = [](Installer& k, std::span<uint8_t> f) { edit_decimal(k, f[0]); };
const Editor character = [](Installer& k, std::span<uint8_t> f) { edit_character(k, f[0]); };
const Editor text = edit_text;
const Editor fixed = edit_fixed_bytes;
const Editor variable = edit_variable_bytes;
const Editor decimals = edit_decimal_list;

struct Case {
    const char* name;
    const Editor* editor;
    Bytes before;
    std::string keys;
    Bytes after;
    std::string output;  // everything the editor printed
};

// Each case types its keys; every key must be used and the field must end as given.
TEST(InstallerFieldEditors, AcceptRefuseAndKeep) {
    // Refused input is echoed with "?" and a bell, followed by a fresh " :" prompt on a new line.
    // A bare Enter keeps the old value, and a field reaching its full length ends without Enter.
    const std::vector<Case> cases = {
        {"logical yes", &logical, {0x00}, "y", {0xFF}, "N :Y"},
        {"logical no", &logical, {0xFF}, "n", {0x00}, "Y :N"},
        {"logical enter keeps", &logical, {0x01}, "\r", {0x01}, "Y :"},
        {"logical other key", &logical, {0x00}, "xY", {0xFF}, "N :X?\a\r\n :Y"},
        {"hex one digit and enter", &hex, {0x48}, "8\r80", {0x80}, "48 :8?\a\r\n :80"},
        {"hex non-digit", &hex, {0x48}, "8g8a", {0x8A}, "48 :8G?\a\r\n :8A"},
        {"hex enter keeps", &hex, {0x48}, "\r", {0x48}, "48 :"},
        {"decimal over 255 at once", &decimal, {56}, "3007\r", {7}, "56 :300?\a\r\n :7"},
        {"decimal 255 without enter", &decimal, {56}, "255", {255}, "56 :255"},
        {"decimal non-digit", &decimal, {56}, "1x12\r", {12}, "56 :1X?\a\r\n :12"},
        {"decimal enter keeps", &decimal, {0}, "\r", {0}, "0 :"},
        {"character upper-cased", &character, {'A'}, "w", {'W'}, "A :W"},
        {"character control", &character, {'@'}, "\x01", {0x01}, "@ :^A"},
        {"character enter keeps", &character, {'_'}, "\r", {'_'}, "_ :"},
        {"text ends early", &text, Bytes{'A', 'S', 'M'}, "c\r", Bytes{'C', ' ', ' '}, "ASM :C"},
        {"text full length ends itself", &text, Bytes{'A', 'S', 'M'}, "txt", Bytes{'T', 'X', 'T'},
         "ASM :TXT"},
        {"text control later refused", &text, Bytes{'A', 'S', 'M'}, "a\x01" "doc", Bytes{'D', 'O', 'C'},
         "ASM :A^A?\a\r\n :DOC"},
        {"toggle codes 0203", &fixed, Bytes{2, 4, 0x13, 0x19, 0x14, 0x16}, "0203\r", Bytes{2, 3, 0, 0, 0, 0},
         "020413191416 :0203"},
        {"fixed enter keeps", &fixed, Bytes{1, 2}, "\r", Bytes{1, 2}, "0102 :"},
        {"fixed odd digit restarts", &fixed, Bytes{1, 2}, "0\r0a0b", Bytes{0x0A, 0x0B},
         "0102 :0?\a\r\n :0A0B"},
        {"variable too long then empty", &variable, Bytes{2, 0x41, 0x42, 0, 0}, "0500", Bytes{0, 0x41, 0x42, 0, 0},
         "(02)4142 :(05)?\a\r\n :(00)"},
        {"variable bytes", &variable, Bytes{0, 0, 0, 0}, "021b40", Bytes{2, 0x1B, 0x40, 0},
         "(00) :(02)1B40"},
        {"variable enter too early", &variable, Bytes{0, 0, 0, 0}, "021b\r01ff", Bytes{1, 0xFF, 0, 0},
         "(00) :(02)1B?\a\r\n :(01)FF"},
        {"variable enter keeps", &variable, Bytes{1, 7, 0}, "\r", Bytes{1, 7, 0}, "(01)07 :("},
        {"decimal list", &decimals, Bytes{6, 15}, "\r9\r", Bytes{6, 9}, "6 :...   15 :9...   "},
    };
    for (const Case& c : cases) {
        ScriptedConsole con(c.keys);
        Installer k(con, default_block);
        Bytes field = c.before;
        (*c.editor)(k, field);
        EXPECT_EQ(field, c.after) << c.name;
        EXPECT_EQ(con.output(), c.output) << c.name;
        EXPECT_EQ(con.keys_left(), 0u) << c.name;
    }
}

TEST(InstallerFieldEditors, PrinterInitializationRefusesLength21) {
    // The length byte 0x21 is refused. The following "00" then empties the field, so its length
    // byte ends at 0 instead of the earlier 3.
    ScriptedConsole con("2100");
    Installer k(con, default_block);
    k.working.printer_init[0] = 3;
    edit_variable_bytes(k, k.working.printer_init);
    EXPECT_EQ(k.working.printer_init[0], 0);
    EXPECT_NE(con.output().find("(21)?\a"), std::string::npos) << con.output();
}

TEST(InstallerFieldEditors, CtrlCAtAnyPromptAbortsAndExtendedKeysAreIgnored) {
    for (const Editor* editor : {&logical, &hex, &decimal, &character, &text, &fixed, &variable}) {
        // The NUL-and-0x48 pair is one extended key. It must be read and dropped before ^C aborts,
        // otherwise keys would be left over or the field would change.
        ScriptedConsole con(std::string("\0\x48", 2) + "\x03");
        Installer k(con, default_block);
        Bytes field = {0, 0, 0};
        EXPECT_THROW((*editor)(k, field), Aborted);
        EXPECT_EQ(field, (Bytes{0, 0, 0}));
        EXPECT_TRUE(con.output().ends_with(" * Aborted *\r\n")) << con.output();
    }
}

}  // namespace
}  // namespace koz::installer
