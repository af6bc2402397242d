// Saves that replace a file other than the text's own, names that are not regular files, the
// window after a new file starts, and the recovery copies written when the program must end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "buffer/load_save.h"
#include "buffer/text_buffer.h"
#include "core/emergency_save.h"
#include "screen/screen.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace koz {
namespace {

namespace fs = std::filesystem;

using namespace test::keys;

struct Reliability : ::testing::Test {
    test::EditorHarness h;

    void keys(const std::string& typed) {
        h.type(typed);
        ASSERT_TRUE(h.run());
    }
    std::string disk(const std::string& host_name) const { return h.read_file(host_name); }
    bool on_disk(const std::string& host_name) const { return fs::exists(h.platform.root() / host_name); }
};

// A new user's way of losing a file: with backups on, every save that replaces an existing
// file keeps it as .BAK first, whatever way the name was given.
TEST_F(Reliability, ReplacingAnotherFileKeepsItAsBackup) {
    struct Case {
        const char* how;
        const char* keys;  // after typing "new" into the text
    };
    const Case cases[] = {
        {"^KS of an untitled text", "\x0bSru.txt\r"},
        {"^KX of an untitled text", "\x0bXru.txt\r"},
        {"^KN then ^KS", "\x0bNru.txt\r\x0bS"},
        {"^KW without +", "\x11S\x0b" "B\x11" "D\x0bK\x0bWru.txt\r"},
    };
    for (const Case& c : cases) {
        test::EditorHarness fresh;
        fresh.write_file("ru.txt", "the old file, 39 bytes long, kept safe\n");
        ASSERT_TRUE(fresh.start());
        fresh.type("\x16new");  // insert mode, then the text
        fresh.type(c.keys);
        fresh.run();
        EXPECT_EQ(fresh.read_file("ru.bak"), "the old file, 39 bytes long, kept safe\n") << c.how;
        EXPECT_NE(fresh.read_file("ru.txt").find("new"), std::string::npos) << c.how;
    }
    // Backups off: no .BAK, as before.
    test::EditorHarness off;
    off.data.block.make_backups = 0;
    off.write_file("ru.txt", "old\n");
    ASSERT_TRUE(off.start());
    off.type("\x16new\x0bSru.txt\r");
    off.run();
    EXPECT_FALSE(fs::exists(off.platform.root() / "ru.bak"));
}

// A failed save after the backup rename gives the file its name back.
TEST_F(Reliability, AFailedReplaceUndoesItsBackup) {
    h.write_file("ru.txt", "precious\n");
    ASSERT_TRUE(h.start());
    h.platform.files().set_disk_space_limit(0);
    keys("\x16new text\x0bSru.txt\r ");
    EXPECT_EQ(disk("ru.txt"), "precious\n");
    EXPECT_FALSE(on_disk("ru.bak"));
    EXPECT_TRUE(h.e.file.modified);
}

// A FIFO would block open() for good: every path refuses it at once.
TEST_F(Reliability, FifosAreRefusedWithoutBlocking) {
    ASSERT_EQ(mkfifo((h.platform.root() / "fifo1").c_str(), 0600), 0);
    h.write_file("doc.txt", "text\r\n");
    ASSERT_TRUE(h.start("DOC.TXT"));
    keys("\x0bRfifo1\r");
    EXPECT_EQ(h.e.error_code, err_io);
    keys(" ");
    keys("\x0b" "B\x0bK\x0bWfifo1\r");
    EXPECT_EQ(h.e.error_code, err_general);
    // As the next file: "I/O Error" (the space dismisses it), then an untitled text.
    keys(" \x0b" "DFIFO1\r ");
    EXPECT_EQ(h.file_name(), "C:");
    EXPECT_EQ(h.text(), "");
    keys("x\x0bNfifo1\r\x0bS");
    EXPECT_EQ(h.e.error_code, err_io);
    keys(" ");
    auto& dos = h.platform.files();
    EXPECT_FALSE(dos.open("FIFO1", platform::DosFileSystem::Access::read).ok());
    EXPECT_FALSE(dos.create("FIFO1").ok());
    struct stat st {};
    ASSERT_EQ(stat((h.platform.root() / "fifo1").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Abandoning a text for an untitled one shows the empty window, not the old rows.
TEST_F(Reliability, ANewFileRedrawsTheWholeWindow) {
    for (const char* keys_to_new : {"\x0bLY\r", "\x0b" "D\r"}) {
        test::EditorHarness fresh;
        fresh.write_file("old.txt", "first line\r\nsecond line\r\nthird line\r\n");
        ASSERT_TRUE(fresh.start("OLD.TXT"));
        fresh.type("x");
        ASSERT_TRUE(fresh.run());
        fresh.type(keys_to_new);
        ASSERT_TRUE(fresh.run());
        EXPECT_EQ(fresh.file_name(), "C:") << keys_to_new;
        for (int r = 2; r <= 4; ++r)
            EXPECT_EQ(fresh.platform.row_text(r).find("line"), std::string::npos) << keys_to_new << " row " << r;
    }
}

// ^QC to the end of a text without a final CR, then a step left: the end mark stays drawn.
TEST_F(Reliability, TheEndOfTextMarkSurvivesLeavingIt) {
    for (const uint8_t step : {uint8_t{0xCB}, uint8_t{0x13}, uint8_t{0x01}}) {  // Left, ^S, ^A
        test::EditorHarness fresh;
        fresh.write_file("abc.txt", "abc");
        ASSERT_TRUE(fresh.start("ABC.TXT"));
        fresh.type("\x11" "C");
        fresh.press(step);
        ASSERT_TRUE(fresh.run());
        EXPECT_EQ(fresh.platform.row_text(1).substr(0, 5), "abc< ") << int(step);
    }
}

// Leading spaces stored packed (as a file is read) indent like typed ones.
TEST_F(Reliability, AutoIndentCountsPackedSpaces) {
    for (const char* move : {"\x11" "C", "\x11" "D"}) {
        test::EditorHarness fresh;
        fresh.write_file("t.asm", "    abc");
        ASSERT_TRUE(fresh.start("T.ASM"));
        fresh.e.file.insert_mode = 0;
        fresh.type("\x0f" "A\x16");  // ^OA, ^V
        fresh.type(move);
        fresh.type("\rX");
        ASSERT_TRUE(fresh.run());
        EXPECT_EQ(fresh.text(), "    abc\r    X") << move;
    }
}

// The emergency save: each modified text goes beside its file as .save, never over it.
TEST_F(Reliability, EmergencySaveWritesModifiedTextsBesideTheirFiles) {
    h.write_file("fix.txt", "original\r\n");
    h.write_file("fix.txt.save", "an older recovery");
    ASSERT_TRUE(h.start("FIX.TXT"));
    EXPECT_TRUE(emergency_save(h.e).empty());  // unmodified: nothing written
    keys("\x16" "changed ");
    const std::vector<std::string> said = emergency_save(h.e);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "koz: unsaved changes written to " + (h.platform.root() / "fix.txt.save.1").string());
    EXPECT_EQ(disk("fix.txt.save.1"), "changed original\r\n");
    EXPECT_EQ(disk("fix.txt"), "original\r\n");
    EXPECT_EQ(disk("fix.txt.save"), "an older recovery");
    struct stat st {};
    ASSERT_EQ(stat((h.platform.root() / "fix.txt.save.1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the text may be private
}

TEST_F(Reliability, EmergencySaveCoversAnUntitledTextAndTheOtherFile) {
    ASSERT_TRUE(h.start());
    keys("\x16untitled words");
    // A second text as the two-file commands keep it.
    test::EditorHarness second;
    second.write_file("b.txt", "bee\r\n");
    ASSERT_TRUE(second.start("B.TXT"));
    h.e.other_file = second.e.file;
    std::snprintf(h.e.other_file.file_name.data(), h.e.other_file.file_name.size(), "C:\\B.TXT");
    h.e.other_file.modified = 0xFF;
    h.e.two_files = true;
    const std::vector<std::string> said = emergency_save(h.e);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(disk("koz.save"), "untitled words");
    EXPECT_EQ(disk("b.txt.save"), "bee\r\n");
    h.e.two_files = false;
}

// A failed recovery write leaves nothing behind and says so.
TEST_F(Reliability, AFailedEmergencySaveLeavesNoPartialFile) {
    ASSERT_TRUE(h.start("FIX.TXT"));
    keys("\x16" "some text");
    h.platform.files().set_disk_space_limit(3);
    const std::vector<std::string> said = emergency_save(h.e);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("could not be saved"), std::string::npos);
    EXPECT_FALSE(on_disk("fix.txt.save"));
}

}  // namespace
}  // namespace koz

namespace koz {
namespace {

// The window as the keys left it equals a fresh full redraw of the same state. Each case was
// a stale row the random-key soak found.
TEST(WindowMatchesARedraw, AfterTheSoaksFindings) {
    struct Case {
        const char* what;
        int columns, rows;
        std::vector<std::string> steps;  // each step's keys arrive together, then the editor waits
    };
    const Case cases[] = {
        {"a typed character, then Ctrl-Left back over a line end, typed ahead", 80, 25,
         {"\x16", "\r", std::string("a") + "\xF3"}},
        {"Ctrl-Left from the top row onto the empty line above", 80, 25,
         {"\x18", "\x1A", "\x11" "D", "\xF3"}},
        {"a prompt answer longer than the row, then an error", 40, 10,
         {"\x0f" "Ixxxxxxxxxxxxxxxxxxxxxxxxxxxx\r "}},
    };
    for (const Case& c : cases) {
        test::EditorHarness h;
        h.platform.resize_terminal(c.columns, c.rows);
        // An empty first line and a lone comma: Ctrl-Left from after it ends on line 1.
        std::string text = "\r\n,\r\n";
        for (int i = 3; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
        h.write_file("t.txt", text);
        ASSERT_TRUE(h.start("T.TXT"));
        ASSERT_TRUE(h.run());
        for (const std::string& keys : c.steps) {
            h.type(keys);
            ASSERT_TRUE(h.run()) << c.what;
        }
        auto window = [&] {
            std::vector<std::string> rows;
            for (int r = first_text_row(h.e); r < first_text_row(h.e) + h.e.screen.window_rows; ++r)
                rows.push_back(h.platform.row_text(r));
            return rows;
        };
        const std::vector<std::string> shown = window();
        redraw_all(h.e);
        show_cursor(h.e);
        EXPECT_EQ(shown, window()) << c.what;
    }
}

}  // namespace
}  // namespace koz
