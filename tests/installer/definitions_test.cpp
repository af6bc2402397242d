/*
 * Tests the screens that edit key definitions, graphic characters and the printer section, along
 * with the files those screens read and write. Each test runs one screen in a headless Session,
 * feeding it a typed key string, then checks the console transcript and the bytes left in the
 * working block. Write-then-read tests use two sessions that share one ScratchDir, so the second
 * session loads exactly what the first one wrote. Failure cases compare the whole block with
 * memcmp to show that no byte moved.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "config/definition_list.h"
#include "installer/field_editors.h"
#include "installer/installer_fixture.h"

namespace koz::installer {
namespace {

constexpr const char* esc = "\x1b";

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// One installer session on a block, headless; every key must be used.
struct Session {
    // con is declared before k because members are built in declaration order and k's constructor
    // takes con, so swapping these two lines would hand k an unbuilt console.
    ScriptedConsole con;
    Installer k;
    explicit Session(const InstallationBlock& b = installed_block()) : k(con, b) {}
    // All keys are queued before the screen starts, so the screen reads them from the script. Keys
    // left unread fail the test, and the transcript is printed with the failure.
    void run(void (*screen)(Installer&), const std::string& keys) {
        con.type(keys);
        screen(k);
        EXPECT_EQ(con.keys_left(), 0u) << con.output();
    }
    // Copies the span that definition_keys reports for definition n into a vector, so comparisons
    // don't depend on the working block's later contents.
    std::vector<uint8_t> keys_of(KeyArea which, size_t n) const {
        auto span = definition_keys(k.working, which, n);
        return {span.begin(), span.end()};
    }
};

// Each char becomes one byte, with no terminator, for comparing against stored definition
// contents.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(InstallerDefinitions, PrinterFileCarriesTheWholePrinterSection) {
    ScratchDir d;
    Session from;
    // Fills the printer section of the working block with 1, 2, 3 and so on, wrapping past 255.
    // Any byte a round trip drops or shifts then breaks the final memcmp.
    auto section = block_bytes(from.k.working).subspan(printer_section_offset, printer_section_size);
    std::iota(section.begin(), section.end(), uint8_t{1});
    from.run(printer_menu, "W" + d.path("laser.kop") + "\r");
    std::vector<uint8_t> file = d.read("laser.kop");
    // The written file is 0xE9 bytes. Only its first two bytes and the fourteen zero bytes at
    // offsets 2 to 0x0F are pinned here.
    ASSERT_EQ(file.size(), 0xE9u);
    EXPECT_EQ(file[0], 0x01);
    EXPECT_EQ(file[1], 0x22);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 2, file.begin() + 0x10), std::vector<uint8_t>(14, 0));

    // Both sessions start from installed_block, and only the printer section of the first was
    // changed. A whole-block match after reading therefore shows that the file restored every one
    // of those bytes and touched nothing else.
    Session to;
    to.run(printer_menu, "R" + d.path("laser.kop") + "\r");
    EXPECT_TRUE(contains(to.con.output(), "\r\n\r\nRead KOP file: " + d.path("laser.kop") + "\r\r\n[Reading file...]\r\n"))
        << to.con.output();
    EXPECT_EQ(0, std::memcmp(&to.k.working, &from.k.working, sizeof(InstallationBlock)));
}

TEST(InstallerDefinitions, BadFilesChangeNothing) {
    ScratchDir d;
    Session writer;
    // The KOF file written here is later offered at the KOK prompt, which the first case expects
    // to refuse.
    writer.run(function_keys_menu, "W" + d.path("keys.kof") + "\r\r");
    // 0x3FF is one byte short of the 0x400-byte KOK size asserted below, and 0xE8 is one short of
    // the 0xE9-byte KOP size. Their leading bytes match real files, so only the length is wrong.
    std::vector<uint8_t> short_kok(0x3FF, 0);
    short_kok[0] = 0x02;
    short_kok[1] = 0x60;
    d.write("short.kok", short_kok);
    std::vector<uint8_t> short_kop(0xE8, 0);
    short_kop[0] = 0x01;
    short_kop[1] = 0x22;
    d.write("short.kop", short_kop);

    struct Case {
        void (*menu)(Installer&);
        std::string keys;
    };
    const Case cases[] = {
        {macro_keys_menu, "R" + d.path("keys.kof") + "\r\r"},  // a KOF file under the KOK prompt
        {macro_keys_menu, "R" + d.path("short.kok") + "\r\r"},
        {printer_menu, "R" + d.path("short.kop") + "\r"},
        {printer_menu, "R" + d.path("missing.kop") + "\r"},
        {printer_menu, "W" + d.path("no/such/dir.kop") + "\r"},
    };
    // Every case starts from a block carrying a marker printer id and a definition for macro key
    // 3. A read that cleared or half-loaded either one would break the memcmp, and so would a
    // failed write that altered the block.
    for (const Case& c : cases) {
        InstallationBlock b = installed_block();
        b.printer_id[0] = 'X';
        replace_definition(b, KeyArea::macro_keys, 3, bytes("abc"), DefinitionFlags::none);
        Session s(b);
        s.run(c.menu, c.keys);
        EXPECT_TRUE(contains(s.con.output(), " * version or I/O error *\r\n")) << c.keys << s.con.output();
        EXPECT_EQ(0, std::memcmp(&s.k.working, &b, sizeof b)) << c.keys;
    }
    // An empty name cancels without a message.
    Session s;
    // A bare Enter at the file prompt still uses up every key, and no reading message is printed.
    s.run(printer_menu, "R\r");
    EXPECT_FALSE(contains(s.con.output(), "[Reading file...]"));
}

TEST(InstallerDefinitions, MacroKeysFileShowsTheSameDefinitionsAndFreeCount) {
    ScratchDir d;
    Session from;
    // Key 2 "hi" quiet, key 5 "x" with Q (only no-repeat for one byte), key 7 a control key.
    from.run(macro_keys_menu, std::string("E") + "2hi\rq" + "5x\rQ" + "7\x10" "a\x02\r-" + "\r");
    const std::string out = from.con.output();
    EXPECT_TRUE(contains(out, "\r\n[Esc-2]<Q>hi\r\n")) << out;
    EXPECT_TRUE(contains(out, "\r\n[Esc-5]<N>x\r\n")) << out;
    EXPECT_TRUE(contains(out, "\r\n[Esc-7]^A^B\r\n")) << out;
    // Undefined keys are still listed, each with empty flag brackets, as key 0 shows.
    EXPECT_TRUE(contains(out, "\r\n[Esc-0]<>\r\n")) << out;
    EXPECT_TRUE(contains(out, "Macro Keys:  (03EF bytes free)")) << out;
    EXPECT_TRUE(contains(out, "[7]^A^B\r\nChoose <N>o-repeat or <Q>uiet if desired:  -")) << out;

    from.con.clear_output();
    from.run(macro_keys_menu, "W" + d.path("keys.kok") + "\r\r");
    EXPECT_EQ(d.read("keys.kok").size(), 0x400u);
    Session to;
    to.run(macro_keys_menu, "R" + d.path("keys.kok") + "\rE\r");
    // Compares macro_area_size bytes starting at the macro_free field, so the free count and every
    // stored definition must match byte for byte.
    EXPECT_EQ(0, std::memcmp(&to.k.working.macro_free, &from.k.working.macro_free, macro_area_size));
    // Skips everything printed before the listing, so the check starts at the listing shown after
    // the file was read.
    const std::string listing = to.con.output().substr(to.con.output().find("Macro Keys:"));
    EXPECT_TRUE(contains(listing, "(03EF bytes free)\r\n[Esc-0]<>\r\n[Esc-1]<>\r\n[Esc-2]<Q>hi")) << listing;
}

TEST(InstallerDefinitions, DefinitionThatDoesNotFitLeavesTheKeyEmpty) {
    // Keys 0 to 8 take 1002 bytes and key 9 two: once key 9's old bytes go, exactly 10 are free.
    InstallationBlock b = installed_block();
    for (size_t n = 0; n < 9; ++n) {
        ASSERT_TRUE(replace_definition(b, KeyArea::macro_keys, n, std::vector<uint8_t>(n < 8 ? 111 : 114, 'a'),
                                       DefinitionFlags::none));
    }
    ASSERT_TRUE(replace_definition(b, KeyArea::macro_keys, 9, bytes("ab"), DefinitionFlags::none));
    Session s(b);
    // Ten letters are refused with ten bytes free, while nine letters fit, so a definition needs
    // at least one byte beyond its text. After the refusal key 9 is left empty rather than keeping
    // "ab", and all ten bytes show as free.
    s.run(macro_keys_menu, "E9abcdefghij\rN\r");
    EXPECT_TRUE(s.keys_of(KeyArea::macro_keys, 9).empty());
    EXPECT_TRUE(contains(s.con.output(), "(000A bytes free)")) << s.con.output();
    Session fits(b);
    fits.run(macro_keys_menu, "E9abcdefghi\r\r\r");
    EXPECT_EQ(fits.keys_of(KeyArea::macro_keys, 9), bytes("abcdefghi"));
}

TEST(InstallerDefinitions, FunctionKeysHoldAtMost31KeysAndAreAlwaysQuiet) {
    Session s;
    const std::string thirty_one(31, 'k');
    // Shift range, key 0 (the tenth); then Alt range, F1 with one key.
    s.run(function_keys_menu, "ES0" + thirty_one + "z\rA1q\rZS\r");
    std::vector<uint8_t> expected(31, 'k');
    // Stored function keys carry 0x80 on their first two bytes. A one-byte key carries it on its
    // only byte, as the check at the end shows.
    expected[0] |= 0x80;
    expected[1] |= 0x80;
    // Zap empties all forty, so look at the output before it.
    const std::string out = s.con.output();
    // The 32nd character is echoed and then erased with backspace, space, backspace, so 31 is the
    // longest definition accepted.
    EXPECT_TRUE(contains(out, "[0]" + thirty_one + "z\b \b\r\n")) << out;
    EXPECT_TRUE(contains(out, "\r\nShft-Function keys:  (01B7 bytes free)")) << out;
    EXPECT_TRUE(contains(out, "\r\n[F0]" + thirty_one + "\r\n")) << out;
    EXPECT_TRUE(contains(out, "Alt-Function keys:  (01B6 bytes free)\r\n[F1]q\r\n")) << out;
    EXPECT_TRUE(out.ends_with("Shft-Function keys:  (01D6 bytes free)\r\n[F1]\r\n[F2]\r\n[F3]\r\n[F4]\r\n[F5]"
                              "\r\n[F6]\r\n[F7]\r\n[F8]\r\n[F9]\r\n[F0]\r\n\r\n"
                              "Select: range <N>ormal, <S>hift, <C>trl, <A>lt;\r\n"
                              "        key <1-0>, <Z>ap ALL, or <CR> to exit:  "))
        << out;

    Session one;
    one.run(function_keys_menu, "ES0" + thirty_one + "\rA1q\r\r");
    // Indexes count ten keys per range in the prompt's order: normal, shift, ctrl, alt. Key 0
    // comes last in its range, so shift 0 is 10 + 9 = 19 and alt F1 is 3 × 10 + 0 = 30.
    EXPECT_EQ(one.keys_of(KeyArea::function_keys, 19), expected);
    EXPECT_EQ(one.keys_of(KeyArea::function_keys, 30), std::vector<uint8_t>{'q' | 0x80});
}

TEST(InstallerDefinitions, DefinitionReaderBackspaceAndControlKeys) {
    Session s;
    // Both 0x08 and 0x7F delete one character. Backspace removes ^A, which needs two erase steps
    // because it shows in two columns, and DEL then removes "b", leaving "ac".
    s.run(macro_keys_menu, std::string("E1ab\x01\x08\x7f" "c\r\r\r"));
    EXPECT_EQ(s.keys_of(KeyArea::macro_keys, 1), bytes("ac"));
    EXPECT_TRUE(contains(s.con.output(), "[1]ab^A\b\b  \b\b\b \bc\r\n")) << s.con.output();
}

TEST(InstallerDefinitions, GraphicCharacters) {
    Session s;
    // Entry B gets DA; "6", "`" and "0"-less keys are ignored; "-" frees A to 5 but not (6).
    s.run(graphics_screen, "Bz?7fda" "6`\x01-" "\r");
    auto& table = s.k.working.graphics_table;
    // Clearing wrote 0xFF into the 31 entries for A to Z and 1 to 5, which is 26 + 5. The 32nd
    // entry is left alone; the listing shows it in parentheses as (6).
    EXPECT_EQ(std::count(table.begin(), table.begin() + 31, 0xFF), 31);
    EXPECT_EQ(table[31], 0xB1);
    const std::string out = s.con.output();
    EXPECT_TRUE(contains(out, "\r\n\r\n\r\nGRAPHICS CHARACTERS:\r\n A  \xC9      B  \xCB      C  \xBB")) << out;
    std::string last_row = " Y  \xCD      Z  \xBA";
    for (char key : std::string("12345")) last_row += std::string("      ") + key + "   ";
    last_row += "     (6  \xB1)\r\nSelect key <A-5>, <-> to clear, or <CR> to exit:  ";
    EXPECT_TRUE(contains(out, "\r\n" + last_row)) << out;
    // Typing ? lists each code from 80 upward as two hex digits, a dash and the raw byte.
    EXPECT_TRUE(contains(out, "New key <#> (type ? for list):  Z\r\n80-\x80 81-\x81")) << out;
    EXPECT_TRUE(contains(out, "8F-\x8F\r\n90-")) << out;
    EXPECT_TRUE(contains(out, " B  \xDA ")) << out;

    Session zero;
    zero.run(graphics_screen, "0c8\r");  // "0" selects Z's entry
    EXPECT_EQ(zero.k.working.graphics_table[25], 0xC8);
}

TEST(InstallerDefinitions, PrinterEditWalksThePrinterSection) {
    Session s;
    std::string keys = "E";
    keys += "laser\r" "y" "\r" "66\r" "\r" "\r";
    keys += "021b40";     // initialization
    keys += "\r";         // uninitialize
    keys += "011b" "\r";  // ^B on, off
    for (int i = 0; i < 10; ++i) keys += "\r";
    keys += "\r\r\r\r\r" "0103";  // ^Q to ^A kept, ^N set
    s.run(printer_menu, keys);
    const InstallationBlock& b = s.k.working;
    // The typed id is upper-cased and padded with spaces to the field's sixteen bytes.
    EXPECT_EQ(std::string(b.printer_id.begin(), b.printer_id.end()), "LASER           ");
    // A "y" answer is stored as 0xFF.
    EXPECT_EQ(b.ibm_graphics_printer, 0xFF);
    EXPECT_EQ(b.page_length, 66);
    EXPECT_EQ(b.printer_init[0], 2);
    EXPECT_EQ(b.printer_init[1], 0x1B);
    EXPECT_EQ(b.toggle_strings[0], 1);
    EXPECT_EQ(b.toggle_strings[1], 0x1B);
    // Switch strings are read here at eight-byte steps, so [5 * 8] is the length byte of the sixth
    // one. After the earlier Enters kept the others, that string got length 1 and byte 03.
    EXPECT_EQ(b.switch_strings[5 * 8], 1);
    EXPECT_EQ(b.switch_strings[5 * 8 + 1], 3);
    const std::string out = s.con.output();
    EXPECT_TRUE(contains(out, "\r\nPrinter initialization [20]:\r\n  (00) :(02)1B40\r\nPrinter UNinitialize [12]:  (00) :(")) << out;
    EXPECT_TRUE(contains(out, "\r\n^V toggle on [07]:  (00) :(\r\n   ...and off [07]:  (00) :(\r\n^Q switch [07]:")) << out;
}

}  // namespace
}  // namespace koz::installer
