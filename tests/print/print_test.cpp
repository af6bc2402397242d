/*
 * Tests the print command in two layers. First, parse_print_options turns an answer string into
 * PrintOptions or refuses it. Then ^KP is run end to end through an EditorHarness, comparing the
 * exact bytes that reach the printer or a file. The PrintTest fixture lays out text with block
 * markers and a cursor, sets page length, margins, file mode and installation strings, and types
 * the command with its answer. Cases share one editor, so tests reset error_code after each print,
 * because it stays set until cleared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/text_buffer.h"
#include "core/key_input.h"
#include "platform/dos_fs.h"
#include "print/print_job.h"
#include "support/editor_harness.h"
#include "support/keys.h"
#include "support/text_layout.h"

namespace koz {
namespace {

namespace fs = std::filesystem;
using namespace print;
using namespace print::print_flag;

using namespace test::keys;

// ---- Options

struct OptionCase {
    // The answer typed at the prompt. The fields below hold the expected result, with defaults
    // equal to the untouched options: start 1, count 0xFF, renumber 0, copies 1.
    std::string answer;
    bool pages;  // cur_page_length not 0
    bool accepted;
    uint16_t flags = 0;
    uint8_t start = 1, count = 0xFF, renumber = 0, copies = 1;
    std::string header = "", file = "";
};

TEST(PrintOptionsTest, AnswersAreTakenOrRefusedAsWhole) {
    // A 49-character header is accepted and a 50-character one refused.
    const std::string h49(49, 'h'), h50(50, 'h');
    // The page-count cases follow count ≤ 255 − start page. With start 1, #254 passes and #255
    // fails. "@10#250" fails because 250 > 245. In "#250@10", 250 is checked against start 1, and
    // @10 then lowers the count to 245; likewise "@255" leaves 0. Without pages, a header, @, #
    // and = are refused.
    const std::vector<OptionCase> cases = {
        {"", true, true},
        {"", false, true, no_pages},
        {"d p ^", true, true, double_spacing | pause | show_controls},
        {"@3#2=10", true, true, start_page_set | output_off, 3, 2, 10},
        // The count is checked against the start page in force when # is read.
        {"@10#250", true, false},
        {"#250@10", true, true, start_page_set | output_off, 10, 245},
        {"@255", true, true, start_page_set | output_off, 255, 0},
        {"#255", true, false},
        {"#254", true, true, 0, 1, 254},
        {"*0", true, true, 0, 1, 0xFF, 0, 0},
        {"*255T255L0", true, true, 0, 1, 0xFF, 0, 255},
        {"T256", true, false},
        {"T", true, false},
        {"T 3", true, false},
        {"L123456", true, false},
        {"@0", true, false},
        {"#0", true, false},
        {"=0", true, false},
        {"@256", true, false},
        {"\"" + h49 + "\"", true, true, header, 1, 0xFF, 0, 1, h49},
        {"\"" + h50 + "\"", true, false},
        {"\"open", true, false},
        {"\"Report\"=5", true, true, header, 1, 0xFF, 5, 1, "Report"},
        // D and P before B do not apply to the block; ^ and the append bit stay.
        {"PDB", true, true, block_only | no_pages},
        {"BD", true, true, block_only | no_pages | double_spacing},
        {"^(+a.prn)B", true, true, show_controls | append | block_only | no_pages, 1, 0xFF, 0, 1, "", "a.prn"},
        {"\"x\"B", true, false},
        {"@2B", true, false},
        {"B@2", true, false},
        {"B\"x\"", true, false},
        {"(Out File.prn", true, true, 0, 1, 0xFF, 0, 1, "", "Out File.prn"},
        {"x", true, false},
        {"Q", true, false},
        {"\"h\"", false, false},
        {"@1", false, false},
        {"#1", false, false},
        {"=1", false, false},
        {"T1L2*3DP^", false, true, no_pages | double_spacing | pause | show_controls, 1, 0xFF, 0, 3},
    };
    for (const OptionCase& c : cases) {
        PrintOptions start;
        // The no_pages flag stands in for a page length of 0.
        start.flags = c.pages ? 0 : no_pages;
        auto got = parse_print_options(c.answer, start);
        // ASSERT stops the test at the first answer whose acceptance is wrong, since the field
        // checks below would be meaningless.
        ASSERT_EQ(got.has_value(), c.accepted) << c.answer;
        if (!got) continue;
        EXPECT_EQ(got->flags, c.flags) << c.answer;
        EXPECT_EQ(got->start_page, c.start) << c.answer;
        EXPECT_EQ(got->page_count, c.count) << c.answer;
        EXPECT_EQ(got->renumber, c.renumber) << c.answer;
        EXPECT_EQ(got->copies, c.copies) << c.answer;
        EXPECT_EQ(got->header, c.header) << c.answer;
        EXPECT_EQ(got->file_name, c.file) << c.answer;
    }
}

// ---- Printing

struct PrintTest : ::testing::Test {
    // One running editor shared by all cases of a test. f and block are references into its state,
    // so changes made through them reach the next print.
    test::EditorHarness h;
    FileState& f = h.e.file;
    InstallationBlock& block = h.e.block;

    void start(const std::string& tail = "DOC.TXT/A") { ASSERT_TRUE(h.start(tail)); }

    // The text; '#' stands for a block marker and '|' for the cursor.
    void set(std::string_view s) {
        // '#' is stored as the editor's block-marker byte; every other character is stored as its
        // own byte.
        test::lay_out_coded_text(f, s, [this](char c) { return c == '#' ? h.e.block_marker : static_cast<uint8_t>(c); });
    }

    // ^KP with the answer (and any keys typed after it); the bytes that reached the printer.
    std::string print(const std::string& options, const std::string& then = "") {
        // Cleared first so the returned bytes belong to this print alone; printer_writes is not
        // cleared here.
        h.platform.printer_bytes().clear();
        h.press(ctrl_k);
        // "P" completes ^KP, then the answer and Enter. Any extra keys, such as Esc or a space,
        // arrive while the print is running.
        h.type("P" + options + "\r" + then);
        h.run();
        return h.platform.printer_bytes();
    }

    std::string disk(const std::string& host_name) const { return h.read_file(host_name); }

    // Fills a length-prefixed field: byte 0 holds the count and the bytes follow. For example,
    // "\x1B" "E" gives {2, 0x1B, 'E'}.
    static void set_string(uint8_t* field, std::string_view bytes) {
        field[0] = static_cast<uint8_t>(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) field[i + 1] = static_cast<uint8_t>(bytes[i]);
    }
};

struct PrintCase {
    const char* what;
    std::string mode;  // file mode letter
    std::string text;
    std::string options;
    std::string expected;
    // 56 lines per page; a case with 0 prints without pages, ending with a line feed instead of a
    // form feed.
    uint8_t page_length = 56;
};

TEST_F(PrintTest, TextAndOptionsGiveExactlyTheseBytes) {
    const std::string nine = "1\r2\r3\r4\r5\r6\r7\r8\r9\r";
    const std::vector<PrintCase> cases = {
        {"pages: final form feed", "A", "ab\rcd", "", "ab\r\ncd\r\f"},
        {"the text on both sides of the cursor", "A", "ab\r|cd", "", "ab\r\ncd\r\f"},
        {"no pages: final line feed", "A", "ab\rcd", "", "ab\r\ncd\r\n", 0},
        {"empty text prints nothing", "A", "", "", ""},
        {"a form feed starts a page", "A", "a\fb", "", "a\fb\r\f"},
        {"without pages it is sent as it is", "A", "a\fb", "", "a\fb\r\n", 0},
        {"and shown with ^", "A", "a\fb", "^", "a^Lb\r\n", 0},
        {"pages fill", "A", "1\r2\r3\r", "", "1\r\n2\r\f3\r\n\r\f", 2},
        {"double spacing counts both lines", "A", "1\r2\r3\r", "D", "1\r\n\r\n2\r\n\r\f3\r\n\r\n\r\f", 3},
        {"pages 3 and 4 only", "A", nine, "@3#2\"H\"",
         "   H 3    \r\n\r\n\r\n5\r\n6\r\f   H 4    \r\n\r\n\r\n7\r\n8\r\f", 2},
        {"renumbered from 10", "A", nine, "@3#2=10\"H\"",
         "   H 10   \r\n\r\n\r\n5\r\n6\r\f   H 11   \r\n\r\n\r\n7\r\n8\r\f", 2},
        {"copies", "A", "a", "*3", "a\r\fa\r\fa\r\f"},
        {"top margin", "A", "a", "T2", "\r\n\r\na\r\f"},
        {"left margin after every line feed", "A", "a\rb", "L2", "  a\r\n  b\r\f"},
        {"a block single spaced", "A", "x#a\rb\r#y", "DB", "a\r\nb\r\n\r\f"},
        {"a block double spaced", "A", "x#a\rb\r#y", "BD", "a\r\n\r\nb\r\n\r\n\r\f"},
        {"a block around the cursor", "A", "x#a\r|b\r#y", "B", "a\r\nb\r\n\r\f"},
        {"an empty block prints nothing", "A", "x##y", "B", ""},
        {"block markers never reach the printer", "A", "a#b#c", "^", "abc\r\f"},
        {"tab", "A", "a\tb", "", "a\tb\r\f"},
        {"tab with ^", "A", "a\tb", "^", "a^Ib\r\f"},
        {"a place marker is dropped", "A", "a\x1A" "b", "^", "ab\r\f"},
        {"packed pairs", "A", "\xE1\xE2" "c", "", "a b c\r\f"},
        {"dot-command lines of a document are dropped", "W", "a\r.pa\rb\r", "", "a\r\nb\r\n\r\f"},
        {"a dot line in the middle of a line stays", "W", "a.pa\r", "", "a.pa\r\n\r\f"},
        {"a plain text keeps them", "A", "a\r.pa\rb\r", "", "a\r\n.pa\r\nb\r\n\r\f"},
    };
    start();
    for (const PrintCase& c : cases) {
        // 'W' makes the text a document, whose dot-command lines are dropped; 'A' prints them.
        f.file_mode = static_cast<uint8_t>(c.mode[0]);
        f.cur_right_margin = 10;
        h.e.cur_page_length = c.page_length;
        set(c.text);
        EXPECT_EQ(print(c.options), c.expected) << c.what;
        EXPECT_EQ(h.e.error_code, 0) << c.what;
        h.e.error_code = 0;
    }
}

TEST_F(PrintTest, HeaderLineEndsAtTheRightMargin) {
    start();
    f.cur_right_margin = 66;
    set("a");
    // With the right margin at 66, 54 spaces, "Report 1" and 4 spaces end the header at column 66
    // (54 + 8 + 4). With margin 1, 58 + 8 + 4 ends it at 70.
    EXPECT_EQ(print("\"Report\""), std::string(54, ' ') + "Report 1    \r\n\r\n\r\na\r\f");
    // A margin too small for the header: it ends at column 70.
    f.cur_right_margin = 1;
    EXPECT_EQ(print("\"Report\""), std::string(58, ' ') + "Report 1    \r\n\r\n\r\na\r\f");
}

TEST_F(PrintTest, PrinterCodesBecomeTheirStrings) {
    start();
    // The start string "I" and end string "U" wrap the whole print, once per print and not once
    // per copy, as the two-copy case shows.
    set_string(&block.toggle_strings[0], "\x1B" "E");  // ^B on
    set_string(&block.toggle_strings[8], "\x1B" "F");  // ^B off
    set_string(&block.switch_strings[0], "<Q>");       // ^Q
    set_string(block.printer_init.data(), "I");
    set_string(block.printer_uninit.data(), "U");
    set("\x02" "bold\x02 \x11");
    EXPECT_EQ(print(""), "I\x1B" "Ebold\x1B" "F <Q>\r\fU");
    // With ^, control codes are shown as caret pairs instead of their strings, while the start and
    // end strings are still sent.
    EXPECT_EQ(print("^"), "I^Bbold^B ^Q\r\fU");
    // A toggle left on is switched off after the copy's last line end, before the end string.
    set("\x02" "bold");
    EXPECT_EQ(print("*2"), "I\x1B" "Ebold\r\f\x1B" "F\x1B" "Ebold\r\f\x1B" "FU");
}

TEST_F(PrintTest, GraphicsCharactersAreOverstruckWithoutAnIbmPrinter) {
    start();
    block.graphics_table[0] = 0x81;  // code 0x80
    block.graphics_table[1] = 0xF9;  // code 0x81: its substitute is "."
    block.graphics_table[19] = 0xFF;  // code 0x93: a free entry
    set("\x80\x93");
    EXPECT_EQ(print(""), "\x22\x08\x75\x5D\x08\x5B\r\f");
    // With this set, each graphics character goes out as one byte instead of an overstruck pair.
    block.ibm_graphics_printer = 0xFF;
    EXPECT_EQ(print(""), "\x81\xB1\r\f");
    // A document line that begins with a graphics character is never taken for a dot command.
    block.ibm_graphics_printer = 0;
    f.file_mode = 'W';
    set("\x81x\r");
    // The 0x81 substitute is overstruck on a space with a backspace. The line is kept although the
    // file is a document and the line's printed text starts with '.'.
    EXPECT_EQ(print(""), " \x08.x\r\n\r\f");
}

TEST_F(PrintTest, WithoutLineFeedsTheLeftMarginComesOnlyAtThePageTop) {
    start();
    // 0xFF here means no line feeds are sent. Lines end in CR alone, and the left margin appears
    // only at the top of each page: with page length 2, "   a" opens page one and "   c" opens
    // page two.
    h.e.printer_lf_code = 0xFF;
    h.e.cur_page_length = 2;
    set("a\rb\rc");
    EXPECT_EQ(print("L3"), "   a\rb\r\f   c\r\f");
}

TEST_F(PrintTest, TheBufferIsWrittenWhenItHolds256Bytes) {
    start();
    set(std::string(254, 'x'));  // with the final CR and form feed: 256 bytes
    EXPECT_EQ(print("").size(), 256u);
    EXPECT_EQ(h.platform.printer_writes(), std::vector<uint16_t>{256});
    set(std::string(300, 'x'));
    print("");
    // printer_writes is never cleared, so the earlier 256 stays. The second print has 302 bytes
    // and adds 256 + 46.
    EXPECT_EQ(h.platform.printer_writes(), (std::vector<uint16_t>{256, 256, 46}));
}

TEST_F(PrintTest, EscStopsThePrintAtTheNextLineEnd) {
    start();
    set("a\rb\r");
    // 256 copies, but Esc ends the line, the copy and the print.
    EXPECT_EQ(print("*0", "\x1B"), "a\r\r\f");
    EXPECT_EQ(h.e.error_code, 0);
}

TEST_F(PrintTest, PagePauseWaitsWithRdyAndEscSkipsTheCopy) {
    start();
    set("a");
    // The first copy is stopped at its pause; the second goes on after a space.
    EXPECT_EQ(print("P*2", "\x1B "), "a\r\f");
    h.platform.printer_bytes().clear();
    print("P");
    // While waiting at the pause, "Rdy" is shown on row 0 and no byte has reached the printer, so
    // the pause comes before the page is sent.
    EXPECT_NE(h.platform.row_text(0).find("Rdy"), std::string::npos);
    EXPECT_EQ(h.platform.printer_bytes(), "");
}

TEST_F(PrintTest, RefusalsPrintNothing) {
    start();
    set_string(block.printer_init.data(), "I");
    set("a");
    // An impossible page count, an unknown letter and an unclosed header are each refused with
    // err_general before anything is sent.
    for (const char* refused : {"@10#250", "X", "\"abc"}) {
        EXPECT_EQ(print(refused), "") << refused;
        EXPECT_EQ(h.e.error_code, err_general) << refused;
        h.e.error_code = 0;
    }
    // Without a complete block only the start string has gone out.
    set("a#b");
    // The start string has already gone out when the missing block is found.
    EXPECT_EQ(print("B"), "I");
    EXPECT_EQ(h.e.error_code, err_general);
    h.e.error_code = 0;
    h.e.cur_page_length = 0;
    // = needs pages, so it is refused when the page length is 0.
    EXPECT_EQ(print("=2"), "");
    EXPECT_EQ(h.e.error_code, err_general);
}

TEST_F(PrintTest, APrinterThatFailsIsAnIoErrorAndTheTextStays) {
    start();
    set("ab|c");
    // An unavailable printer is an I/O error with no bytes sent. A printer that fails mid-print is
    // one too.
    h.platform.set_printer_available(false);
    EXPECT_EQ(print(""), "");
    EXPECT_EQ(h.e.error_code, err_io);
    h.e.error_code = 0;
    h.platform.set_printer_available(true);
    h.platform.set_printer_fails(true);
    print("");
    EXPECT_EQ(h.e.error_code, err_io);
    EXPECT_EQ(h.text(), "abc");
    // Two bytes still lie before the cursor ("ab"), so a failed print leaves both the text and the
    // cursor where they were.
    EXPECT_EQ(f.before_end + 1 - f.text_start, 2u);
}

TEST_F(PrintTest, PrintingIntoAFile) {
    start();
    set("a\rb");
    // Output to a file sends nothing to the printer. Host file names are lower case.
    EXPECT_EQ(print("(OUT.PRN)"), "");
    EXPECT_EQ(disk("out.prn"), "a\r\nb\r\f");
    EXPECT_EQ(h.e.error_code, 0);
    // Replacing it keeps the old one as its backup.
    set("new");
    print("(OUT.PRN)");
    EXPECT_EQ(disk("out.prn"), "new\r\f");
    EXPECT_EQ(disk("out.bak"), "a\r\nb\r\f");
    // Appending continues over a final ^Z and keeps the bytes before it.
    h.write_file("log.prn", "old\x1A");
    print("(+LOG.PRN)");
    // An append starts over the final ^Z. Without one, as in plain.prn, it starts after the last
    // byte, and a missing closing parenthesis is accepted.
    EXPECT_EQ(disk("log.prn"), "oldnew\r\f");
    h.write_file("plain.prn", "old");
    print("(+PLAIN.PRN");
    EXPECT_EQ(disk("plain.prn"), "oldnew\r\f");
}

TEST_F(PrintTest, AFileThatCannotBeWrittenIsAnIoErrorAndKeepsItsBytes) {
    start();
    set(std::string(600, 'x'));
    // Appending needs an existing file: nothing is created and the result is an I/O error.
    print("(+MISSING.PRN)");
    EXPECT_EQ(h.e.error_code, err_io);
    EXPECT_FALSE(fs::exists(h.platform.root() / "missing.prn"));
    h.e.error_code = 0;

    h.write_file("out.prn", "old");
    h.write_file("log.prn", "old\x1A");
    // 300 bytes of space cannot hold the 600-byte text plus its line end. Both a replace and an
    // append fail and leave the old bytes, ^Z included.
    h.platform.files().set_disk_space_limit(300);
    print("(OUT.PRN)");
    EXPECT_EQ(h.e.error_code, err_io);
    EXPECT_EQ(disk("out.prn"), "old");
    h.e.error_code = 0;
    print("(+LOG.PRN)");
    EXPECT_EQ(h.e.error_code, err_io);
    EXPECT_EQ(disk("log.prn"), "old\x1A");
}

}  // namespace
}  // namespace koz
