#include "dos/file_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "buffer/text_buffer.h"
#include "platform/dos_fs.h"
#include "support/editor_harness.h"
#include "support/keys.h"
#include "support/text_layout.h"

namespace koz {
namespace {

namespace fs = std::filesystem;

using namespace test::keys;

struct FileCommands : ::testing::Test {
    test::EditorHarness h;
    FileState& f = h.e.file;

    // Starts on the named file (which may not exist yet).
    void start(const std::string& name = "") { ASSERT_TRUE(h.start(name)); }

    // The text, '#' standing for a block marker and '|' for the cursor; counts as an edit.
    void set(std::string_view s) {
        test::lay_out_coded_text(f, s, [this](char c) { return c == '#' ? h.e.block_marker : static_cast<uint8_t>(c); });
        f.modified = 0xFF;
    }
    uint32_t cursor_offset() const { return f.before_end + 1 - f.text_start; }

    // ^K and a letter, then the answer keys; runs until the editor waits. False once it ended.
    bool k(char letter, const std::string& answer = "") {
        h.press(ctrl_k);
        h.type(std::string(1, letter));
        h.type(answer);
        return h.run();
    }

    std::string disk(const std::string& host_name) const { return h.read_file(host_name); }
    bool on_disk(const std::string& host_name) const { return fs::exists(h.platform.root() / host_name); }
    std::string row(int r) const { return h.platform.row_text(r); }
};

// ---- Saving and the quit paths

TEST_F(FileCommands, SaveWritesExactBytesAndKeepsTheCursor) {
    start("NOTE.TXT");
    set("one\rtw|o \t");
    ASSERT_TRUE(k('S'));
    EXPECT_EQ(disk("note.txt"), "one\ntwo \t");  // a new A text: Linux line ends
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_EQ(f.modified, 0);
    EXPECT_EQ(cursor_offset(), 6u);
    EXPECT_EQ(h.text(), "one\rtwo \t");
}

TEST_F(FileCommands, UnchangedTextAsksBeforeSaving) {
    h.write_file("same.txt", "old");
    start("SAME.TXT");
    ASSERT_TRUE(k('S'));  // waits for the answer
    EXPECT_NE(row(1).find("Unchanged; save anyway? (Y/N): "), std::string::npos);
    h.write_file("same.txt", "changed outside");  // a write would bring "old" back
    ASSERT_TRUE(k('S', "n"));
    EXPECT_EQ(disk("same.txt"), "changed outside");
    EXPECT_FALSE(on_disk("same.bak"));
    ASSERT_TRUE(k('S', "Y"));
    EXPECT_EQ(disk("same.txt"), "old");
    // ^KX answered N closes the unchanged file without writing it.
    h.write_file("same.txt", "outside again");
    EXPECT_FALSE(k('X', "N"));
    EXPECT_EQ(disk("same.txt"), "outside again");
}

TEST_F(FileCommands, SaveAndQuitWritesThenEnds) {
    start("DONE.TXT");
    set("a  b\r");
    f.lf_line_ends = 0;  // as loaded from a DOS file
    EXPECT_FALSE(k('X'));
    EXPECT_EQ(disk("done.txt"), "a  b\r\n");
}

TEST_F(FileCommands, FailedSaveKeepsTheTextModifiedAndOpen) {
    h.write_file("keep.txt", "safe");
    start("KEEP.TXT");
    set("new text");
    h.platform.files().set_disk_space_limit(3);
    ASSERT_TRUE(k('S'));
    EXPECT_EQ(h.e.error_code, err_io);
    EXPECT_NE(row(1).find("[[[ I/O Error ]]]"), std::string::npos);
    EXPECT_TRUE(f.modified);
    // The previous contents stay under the file's own name.
    EXPECT_EQ(disk("keep.txt"), "safe");
    EXPECT_TRUE(k('X'));  // the save fails again: still open
    EXPECT_EQ(disk("keep.txt"), "safe");
    EXPECT_TRUE(k('D'));
    EXPECT_EQ(h.file_name(), "C:\\KEEP.TXT");
    EXPECT_EQ(h.text(), "new text");
    EXPECT_TRUE(f.modified);
    h.press(0x80 | 0x2D);  // Alt-X: both tries fail, nothing closes
    EXPECT_TRUE(h.run());
    EXPECT_EQ(disk("keep.txt"), "safe");
    // Giving up on the changes leaves the old file where it was.
    EXPECT_FALSE(k('Q', "Y"));
    EXPECT_EQ(disk("keep.txt"), "safe");
    EXPECT_FALSE(on_disk("keep.bak"));
}

TEST_F(FileCommands, EmptyTextIsNotSaved) {
    h.write_file("full.txt", "contents");
    start("FULL.TXT");
    set("");
    ASSERT_TRUE(k('S'));
    EXPECT_EQ(h.e.error_code, err_io);
    EXPECT_EQ(disk("full.txt"), "contents");
    EXPECT_FALSE(on_disk("full.bak"));
}

TEST_F(FileCommands, UntitledSaveAsksForAName) {
    start();
    set("hello|");
    ASSERT_TRUE(k('S', "\r"));  // an empty answer: "Error", nothing written
    EXPECT_EQ(h.e.error_code, err_general);
    EXPECT_EQ(h.file_name(), "C:");
    EXPECT_TRUE(f.modified);
    ASSERT_TRUE(k('S', "/N\rprog.asm\r"));  // a mode alone names nothing: asked again
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_EQ(h.file_name(), "C:\\PROG.ASM");
    EXPECT_EQ(f.file_mode, 'N');
    EXPECT_EQ(disk("prog.asm"), "hello");
    EXPECT_EQ(f.modified, 0);
}

TEST_F(FileCommands, SaveAndNewAsksForTheNextFile) {
    struct Case {
        const char* answer;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"next.txt\r", "C:\\NEXT.TXT", "next\r"},
        {"\r", "C:", ""},
        {"A*B\r ", "C:", ""},  // refused: "Error", then the space dismisses it
    };
    for (const Case& c : cases) {
        test::EditorHarness fresh;
        fresh.write_file("next.txt", "next\r\n");
        ASSERT_TRUE(fresh.start("FIRST.TXT"));
        fresh.type("x");
        fresh.press(ctrl_k);
        fresh.type("D");
        fresh.type(c.answer);
        ASSERT_TRUE(fresh.run()) << c.answer;
        EXPECT_EQ(fresh.file_name(), c.name) << c.answer;
        EXPECT_EQ(fresh.text(), c.text) << c.answer;
        EXPECT_EQ(fresh.e.file.modified, 0) << c.answer;
        EXPECT_EQ(fresh.read_file("first.txt"), "x") << c.answer;
        EXPECT_EQ(fresh.platform.keys_left(), 0u) << c.answer;
    }
}

TEST_F(FileCommands, AbandonAndNewOnlyAfterYes) {
    h.write_file("other.txt", "other");
    start("FIRST.TXT");
    set("edited");
    ASSERT_TRUE(k('L', "N"));
    EXPECT_EQ(h.text(), "edited");
    ASSERT_TRUE(k('L', "Yother.txt\r"));
    EXPECT_EQ(h.file_name(), "C:\\OTHER.TXT");
    EXPECT_EQ(h.text(), "other");
    EXPECT_FALSE(on_disk("first.txt"));
}

// ---- Writing a block, reading a file in, renaming, erasing

TEST_F(FileCommands, WriteBlockReplacesOrAppends) {
    h.write_file("log.txt", "old\r\n\x1A");
    h.write_file("plain.txt", "keep\r\n");
    h.write_file("work.txt", "");
    start("WORK.TXT");
    ASSERT_TRUE(h.e.backup_pending);  // so a backup of the block's file would show
    set("ab|c#new\rline#z");
    f.lf_line_ends = 0;  // a block is written with its text's line ends: here DOS ones
    ASSERT_TRUE(k('W', "+log.txt\r"));
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_EQ(disk("log.txt"), "old\r\nnew\r\nline");
    ASSERT_TRUE(k('W', "+plain.txt\r"));
    EXPECT_EQ(disk("plain.txt"), "keep\r\nnew\r\nline");
    ASSERT_TRUE(k('W', "plain.txt\r"));
    EXPECT_EQ(disk("plain.txt"), "new\r\nline");
    EXPECT_EQ(disk("plain.bak"), "keep\r\nnew\r\nline");  // replaced, so kept first
    // The work file is untouched by all of it.
    EXPECT_EQ(h.file_name(), "C:\\WORK.TXT");
    EXPECT_EQ(f.file_mode, 'A');
    EXPECT_TRUE(h.e.backup_pending);
    EXPECT_EQ(cursor_offset(), 2u);
    f.lf_line_ends = 0xFF;  // a Linux text writes its block with LF
    ASSERT_TRUE(k('W', "lf.txt\r"));
    EXPECT_EQ(disk("lf.txt"), "new\nline");
}

TEST_F(FileCommands, WriteBlockRefusals) {
    struct Case {
        const char* text;
        const char* answer;
    };
    const Case cases[] = {
        {"no block|", "out.txt\r"},
        {"one #marker|", "out.txt\r"},
        {"empty ##block|", "out.txt\r"},
        {"#a#", "\r"},
        {"#a#", "a*b\r"},
        {"#a#", "+missing.txt\r"},
    };
    start("WORK.TXT");
    for (const Case& c : cases) {
        set(c.text);
        ASSERT_TRUE(k('W', c.answer));
        EXPECT_EQ(h.e.error_code, err_general) << c.text << " " << c.answer;
        EXPECT_FALSE(on_disk("out.txt")) << c.text;
        EXPECT_FALSE(on_disk("missing.txt")) << c.text;
        EXPECT_EQ(h.file_name(), "C:\\WORK.TXT");
    }
}

TEST_F(FileCommands, ReadInConvertsByTheReadFilesMode) {
    h.write_file("doc.txt", "h\xE9 there\r\n");
    start("WORK.TXT");
    set("<|>");
    f.modified = 0;
    ASSERT_TRUE(k('R', "doc.txt/w\r"));
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_EQ(h.text(), "<hi there\r>");
    EXPECT_EQ(cursor_offset(), 1u);
    EXPECT_EQ(f.file_mode, 'A');
    EXPECT_EQ(h.file_name(), "C:\\WORK.TXT");
    EXPECT_TRUE(f.modified);

    ASSERT_TRUE(k('R', "nothere.txt\r"));
    EXPECT_EQ(h.e.error_code, err_io);
    EXPECT_EQ(h.text(), "<hi there\r>");
}

TEST_F(FileCommands, RenameToAnotherModeAppliesItsSettings) {
    h.write_file("text.doc", "words");
    start("TEXT.DOC");
    ASSERT_EQ(f.file_mode, 'A');
    ASSERT_EQ(f.variable_tabs_on, 0xFF);
    ASSERT_NE(f.cur_right_margin, 1);
    ASSERT_TRUE(h.e.backup_pending);
    ASSERT_TRUE(k('N', "prog.asm\r"));
    EXPECT_EQ(h.file_name(), "C:\\PROG.ASM");
    EXPECT_EQ(f.file_mode, 'N');
    EXPECT_EQ(f.cur_left_margin, 1);
    EXPECT_EQ(f.cur_right_margin, 1);
    EXPECT_EQ(f.variable_tabs_on, 0);
    EXPECT_EQ(f.hcr_display, 0);
    EXPECT_TRUE(f.modified);
    EXPECT_FALSE(h.e.backup_pending);
    EXPECT_NE(row(0).find("PROG.ASM  /N"), std::string::npos);

    // Back to a document name: the block's margins return. A refused name changes nothing.
    ASSERT_TRUE(k('N', "letter.txt\r"));
    EXPECT_EQ(f.file_mode, 'A');
    EXPECT_EQ(f.cur_right_margin, h.data.block.right_margin);
    EXPECT_EQ(f.variable_tabs_on, 0xFF);
    ASSERT_TRUE(k('N', "bad*.txt\r"));
    EXPECT_EQ(h.e.error_code, err_general);
    EXPECT_EQ(h.file_name(), "C:\\LETTER.TXT");
    EXPECT_EQ(f.file_mode, 'A');
}

TEST_F(FileCommands, EraseAFile) {
    h.write_file("gone.txt", "x");
    start("WORK.TXT");
    ASSERT_TRUE(k('E', "gone.txt\r"));
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_FALSE(on_disk("gone.txt"));
    EXPECT_EQ(h.file_name(), "C:\\WORK.TXT");
    ASSERT_TRUE(k('E', "gone.txt\r"));
    EXPECT_EQ(h.e.error_code, err_general);
}

// ---- Directory listing

struct Directory : FileCommands {
    void SetUp() override {
        fs::create_directory(h.platform.root() / "sub");
        h.write_file("sub/inner.c", "");
        h.write_file("b.txt", "");
        h.write_file("a.txt", "");
        h.write_file("readme", "");
        start("WORK.TXT");
        h.platform.files().set_disk_space_limit(2048 * 1024 + 1);
    }
};

TEST_F(Directory, ListsTheAnsweredPattern) {
    struct Case {
        const char* answer;
        const char* first_row;  // the listing's first row, without trailing blanks
    };
    const Case cases[] = {
        {"\r", " A       .TXT   B       .TXT   README  .      sub     ."},
        {"sub\r", " INNER   .C"},
        {"\\sub\\\r", " INNER   .C"},
        {"c:*.txt\r", " A       .TXT   B       .TXT"},
        {"*.xyz\r", " No File"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(k('F', c.answer));
        EXPECT_EQ(h.e.error_code, 0) << c.answer;
        EXPECT_EQ(row(1).substr(0, 16), "C:>dir " + std::string(c.answer, std::strlen(c.answer) - 1) +
                                            std::string(9 - (std::strlen(c.answer) - 1), ' '))
            << c.answer;
        EXPECT_EQ(row(1).substr(65, 13), "(2049 K free)") << c.answer;
        std::string r = row(2);
        r.erase(r.find_last_not_of(' ') + 1);
        EXPECT_EQ(r, c.first_row) << c.answer;
    }
}

TEST_F(Directory, NonexistentDriveOrDirectoryIsAnError) {
    for (const char* answer : {"d:\r", "nodir\\*.*\r"}) {
        ASSERT_TRUE(k('F', answer));
        EXPECT_EQ(h.e.error_code, err_general) << answer;
    }
}

TEST_F(Directory, MoreEntriesThanFitEndWithDots) {
    const int rows = h.e.screen.window_rows - 1;  // below the prompt row
    const int fit = rows * 5;
    char name[16];
    for (int i = 0; i < fit - 4; ++i) {  // with the four entries already there: exactly full
        std::snprintf(name, sizeof name, "f%04d.txt", i);
        h.write_file(name, "");
    }
    ASSERT_TRUE(k('F', "\r"));
    const int last = 1 + rows;
    EXPECT_EQ(row(last).substr(61, 19), "sub     .          ");
    h.write_file("zzz.txt", "");
    ASSERT_TRUE(k('F', "\r"));
    EXPECT_EQ(row(last).substr(61, 19), "sub     .      ... ");
}

}  // namespace
}  // namespace koz
