#include "buffer/load_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "buffer/file_names.h"
#include "buffer/text_buffer.h"
#include "platform/dos_fs.h"
#include "support/editor_harness.h"

namespace koz {
namespace {

namespace fs = std::filesystem;

struct LoadSave : ::testing::Test {
    test::EditorHarness h;
    FileState& f = h.e.file;

    void SetUp() override { ASSERT_TRUE(h.start()); }

    void name(const char* typed) { ASSERT_TRUE(parse_file_name(h.e, typed)) << typed; }

    // The stored codes, packed pairs left packed.
    std::string codes() const {
        std::string s(reinterpret_cast<const char*>(f.text + f.text_start), f.before_end + 1 - f.text_start);
        s.append(reinterpret_cast<const char*>(f.text + f.after_start), f.text_end + 1 - f.after_start);
        return s;
    }
    std::string disk(const std::string& host_name) const { return h.read_file(host_name); }
    void set_text(const std::string& stored) {
        buffer_reset(f);
        for (char c : stored) ASSERT_TRUE(put_before(f, static_cast<uint8_t>(c)));
    }
    // The text inserted at the cursor from a fresh file of these bytes.
    uint8_t load(const std::string& bytes, const char* typed = "DOC.TXT") {
        h.write_file("doc.txt", bytes);
        parse_file_name(h.e, typed);
        return read_file_at_cursor(h.e);
    }
    // ^KS: the whole text, written from the start.
    bool save(bool append = false) {
        move_back_to(f, f.text_start);
        return write_range(h.e, f.after_start, f.text_end + 1 - f.after_start, append);
    }
};

TEST_F(LoadSave, RoundTripsByteExact) {
    struct Case {
        const char* what;
        const char* typed;
        std::string file;
        std::string stored;   // "" when not checked
        std::string written;  // "" when the file comes back unchanged
    };
    const std::string plain = "  x  y   z\r\n\tq\x0c\r\nend";
    const Case cases[] = {
        {"W soft line end", "DOC.TXT/W",
         "\x68\xE9\x20\x74\x68\x65\x72\xE5\x20\x8D\x0A\x0D\x0A",
         "h\xE9th" "er\xE5\r\r", ""},
        {"W soft line end without its space", "DOC.TXT/W",
         "\x68\xE9\x20\x74\x68\x65\x72\x65\x8D\x0A\x0D\x0A",
         "h\xE9th" "er\xE5\r\r",
         "\x68\xE9\x20\x74\x68\x65\x72\xE5\x20\x8D\x0A\x0D\x0A"},
        {"W spaces before a hard CR", "DOC.TXT/W", "ab\xE3   \r\nx", "abc\rx", "abc\r\nx"},
        {"W soft spaces after a soft line end", "DOC.TXT/W",
         "on\xE5\x20\x8D\x0A\xA0\xA0tw" "o\r\n", "on\xE5\r\xA0two\r", ""},
        {"W soft space after a control code", "DOC.TXT/W", "a\tb\xA0" "c\r\n\xA0x", "a\tbc\r x",
         "a\tbc\r\n x"},
        {"W soft hyphen and 0x1E", "DOC.TXT/W", "co\x1Fop\x1E", "co-op", "co-op"},
        {"W graphics between ESC and FS", "DOC.TXT/W", "x\x1B\x82\x1Cy", "x\x93y", ""},
        {"W bytes in brackets", "DOC.TXT/W", "\x1B" "ab\xA0\x1C", "\x93", "\x1B\xA0\x1C"},
        {"A high byte takes the first free entry", "DOC.TXT", "a\x82" "b", "a\x93" "b", ""},
        {"A known high byte", "DOC.TXT", "\xC9\xCD\xBB", "\x80\x98\x82", ""},
        {"A plain text", "DOC.TXT", plain, "", ""},
        {"N plain text", "DOC.TXT/N", plain, "", ""},
        {"A ^Z ends the text", "DOC.TXT", "ab\r\n\x1A" "cd", "ab\r", "ab\r\n"},
        // Linux files: an LF alone ends a line, and the file keeps its line ends.
        {"A Linux lines", "DOC.TXT", "a\n\nb  \n", "a\r\r\xE2 \r", ""},
        {"N Linux lines", "DOC.TXT/N", "\tx\ny\n", "\tx\ry\r", ""},
        {"W Linux lines", "DOC.TXT/W", "on\xE5\x20\x8D\x0Atwo\nend\n", "on\xE5\rtwo\rend\r", ""},
        {"A mixed line ends become DOS ones", "DOC.TXT", "a\r\nb\nc", "a\rb\rc", "a\r\nb\r\nc"},
    };
    for (const Case& c : cases) {
        test::EditorHarness fresh;
        h.data = fresh.data;  // a fresh graphics table for every case
        set_text("");
        ASSERT_EQ(load(c.file, c.typed), err_none) << c.what;
        EXPECT_EQ(f.file_complete, 0xFF) << c.what;
        if (!c.stored.empty()) {
            EXPECT_EQ(codes(), c.stored) << c.what;
        }
        ASSERT_TRUE(save()) << c.what;
        EXPECT_EQ(disk("doc.txt"), c.written.empty() ? c.file : c.written) << c.what;
    }
}

TEST_F(LoadSave, LongDocumentSurvivesManySmallWriteOuts) {
    // A tiny transfer buffer: the byte that a following space marks must not be written early.
    std::string text;
    for (int i = 0; text.size() < 3000; ++i) text += (i % 7 == 6) ? "end \r  indented\r" : "word ";
    set_text(text);
    name("DOC.TXT/W");
    ASSERT_TRUE(save());
    const std::string in_one_piece = disk("doc.txt");
    h.e.xfer_size = 40;
    ASSERT_TRUE(save());
    EXPECT_EQ(disk("doc.txt"), in_one_piece);
    set_text("");
    h.e.xfer_size = 0xFF00;
    ASSERT_EQ(read_file_at_cursor(h.e), err_none);
    EXPECT_EQ(h.text(), text);
}

TEST_F(LoadSave, NewHighBytesFillTheFreeEntriesInOrderThenTheFileIsRefused) {
    std::string nine;
    for (uint8_t b = 0xA0; b < 0xA9; ++b) nine += static_cast<char>(b);
    ASSERT_EQ(load(nine), err_none);
    EXPECT_EQ(codes(), "\x93\x94\x95\x96\x9A\x9B\x9C\x9D\x9E");  // T U V W 1 2 3 4 5
    ASSERT_TRUE(save());
    EXPECT_EQ(disk("doc.txt"), nine);

    // No entry is left, and 0xFF is the free mark: neither can be kept, so nothing is taken in.
    for (const char* tenth : {"ok \xA9", "ok \xFF"}) {
        set_text("x");
        f.modified = 0;
        const auto table = h.data.block.graphics_table;
        EXPECT_EQ(load(tenth), err_out_of_memory);
        EXPECT_EQ(codes(), "x");
        EXPECT_EQ(f.file_complete, 0);
        EXPECT_EQ(h.data.block.graphics_table, table);
    }
    // A byte that was never taken into the table is refused before the table fills up.
    test::EditorHarness fresh;
    h.data = fresh.data;
    EXPECT_EQ(load("a\xFF"), err_out_of_memory);
    EXPECT_EQ(h.data.block.graphics_table, fresh.data.block.graphics_table);
}

// A byte that would come in as the block marker is never written back: taking the file in
// would quietly drop it on the next save.
TEST_F(LoadSave, BytesThatWouldBecomeBlockMarkersRefuseTheFile) {
    struct Case {
        const char* what;
        const char* typed;
        std::string file;
        uint8_t marker;
    };
    const Case cases[] = {
        {"A NUL", "DOC.TXT", std::string("a\0b\r\n", 5), 0x00},
        {"N NUL", "DOC.TXT/N", std::string("a\0b", 3), 0x00},
        {"W 0x80 is a NUL", "DOC.TXT/W", "a\x80 b", 0x00},
        {"another marker code", "DOC.TXT", "a\x7F", 0x7F},
    };
    for (const Case& c : cases) {
        h.e.block_marker = c.marker;
        set_text("x");
        EXPECT_EQ(load(c.file, c.typed), err_out_of_memory) << c.what;
        EXPECT_EQ(codes(), "x") << c.what;
    }
    // With another marker code the NUL is an ordinary character and comes back as it was.
    h.e.block_marker = 0x7F;
    set_text("");
    ASSERT_EQ(load(std::string("a\0b", 3)), err_none);
    ASSERT_TRUE(save());
    EXPECT_EQ(disk("doc.txt"), std::string("a\0b", 3));
}

TEST_F(LoadSave, AtStartUpARefusedFileLeavesAnUntitledText) {
    test::EditorHarness s;
    s.write_file("bin.dat", "abc\xFF");
    s.type(" ");  // dismisses the message
    ASSERT_TRUE(s.start("BIN.DAT"));
    EXPECT_EQ(s.file_name(), "C:");
    EXPECT_EQ(s.text(), "");
    EXPECT_EQ(s.platform.keys_left(), 0u);
}

TEST_F(LoadSave, FileMustLeaveAByteOfTheGapFree) {
    const uint32_t gap = *gap_size(f);
    for (uint32_t size : {gap - 1, gap}) {
        set_text("");
        f.modified = 0;
        const uint8_t err = load(std::string(size, 'x'));
        const bool fits = size < gap;
        EXPECT_EQ(err, fits ? err_none : err_out_of_memory) << size;
        EXPECT_EQ(codes().size(), fits ? size : 0) << size;
        EXPECT_EQ(f.modified, 0xFF);
    }
    // A file that did not fit takes no graphics entries with it.
    set_text("");
    const auto table = h.data.block.graphics_table;
    EXPECT_EQ(load("\x82" + std::string(gap, 'x')), err_out_of_memory);
    EXPECT_EQ(h.data.block.graphics_table, table);
}

TEST_F(LoadSave, InsertsAtTheCursorWithoutTouchingTheTextBefore) {
    set_text("ab  cd");
    move_back_to(f, f.text_start + 4);  // cursor before "cd"
    ASSERT_EQ(load("\r\nXY"), err_none);
    EXPECT_EQ(h.text(), "ab  \rXYcd");
    EXPECT_EQ(char_before_cursor(f), ' ');
    EXPECT_EQ(char_at_cursor(f), '\r');
    // A W file opening with a hard line end leaves the spaces before the cursor alone.
    ASSERT_EQ(load(" \r\n", "DOC.TXT/W"), err_none);
    EXPECT_EQ(h.text(), "ab  \r\rXYcd");

    set_text("a");
    EXPECT_EQ(load(" \xFF"), err_out_of_memory);
    EXPECT_EQ(codes(), "a");
    EXPECT_EQ(load("", "MISSING.TXT"), err_io);
    EXPECT_EQ(codes(), "a");
}

TEST_F(LoadSave, MarkersAreNeverWrittenAndTheEndMarkerIsOptional) {
    set_text(std::string("a\x1A" "b\0c", 5) + "\xE4\x1A\x8E");  // place marker, block marker, "d " and entry 14
    name("OUT.TXT");
    ASSERT_TRUE(save());
    EXPECT_EQ(disk("out.txt"), "abcd \xDC");
    h.data.block.use_eof_marker = 0xFF;
    h.data.block.graphics_table[14] = 0xFF;  // a free entry is written as 0xB1
    ASSERT_TRUE(save());
    EXPECT_EQ(disk("out.txt"), "abcd \xB1\x1A");
}

TEST_F(LoadSave, AppendReplacesAFinalEndMarker) {
    const std::pair<std::string, std::string> cases[] = {
        {"old\r\n\x1A", "old\r\nnew"}, {"old", "oldnew"}, {"", "new"}, {"\x1A\x1A", "\x1Anew"},
    };
    for (const auto& [existing, result] : cases) {
        h.write_file("log.txt", existing);
        set_text("new");
        name("LOG.TXT");
        ASSERT_TRUE(save(true));
        EXPECT_EQ(disk("log.txt"), result);
    }
    name("NONE.TXT");
    EXPECT_FALSE(save(true));
    EXPECT_FALSE(fs::exists(h.platform.root() / "none.txt"));
}

// A block appended in place that could not be written whole is taken back: the file ends as
// it did, its end marker included.
TEST_F(LoadSave, FailedAppendLeavesTheFileAsItWas) {
    for (const std::string existing : {"old\r\n\x1A", "old", ""}) {
        h.write_file("log.txt", existing);
        set_text(std::string(300, 'z'));
        name("LOG.TXT");
        h.platform.files().set_disk_space_limit(10);
        EXPECT_FALSE(save(true));
        EXPECT_EQ(disk("log.txt"), existing);
        h.platform.files().set_disk_space_limit(std::nullopt);
    }
}

TEST_F(LoadSave, BackupHoldsThePreviousSaveWithThePermissionsKept) {
    h.write_file("notes.txt", "first");
    // A mode no umask gives a new file.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    fs::permissions(h.platform.root() / "notes.txt", mode);
    name("NOTES.TXT");
    h.e.backup_pending = true;
    for (const char* next : {"second", "third"}) {
        const std::string previous = disk("notes.txt");
        set_text(next);
        ASSERT_TRUE(save());
        EXPECT_EQ(disk("notes.txt"), next);
        EXPECT_EQ(disk("notes.bak"), previous);
        EXPECT_EQ(fs::status(h.platform.root() / "notes.txt").permissions() & fs::perms::all, mode);
    }
    // Without backups nothing else is touched.
    h.e.backup_pending = false;
    set_text("fourth");
    ASSERT_TRUE(save());
    EXPECT_EQ(disk("notes.bak"), "second");
}

TEST_F(LoadSave, BackupNameUsesTheLastComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\WORK\\NOTES.TXT", "C:\\WORK\\NOTES.BAK"},
        {"C:\\A.B\\NOTES", "C:\\A.B\\NOTES.BAK"},
        {"C:\\WORK\\..\\X.C", "C:\\WORK\\..\\X.BAK"},
        {"C:X.TXT", "C:X.BAK"},
    };
    for (auto [file, backup] : cases) EXPECT_EQ(backup_name(file), backup) << file;
}

TEST_F(LoadSave, FailedWritesNeverReportSuccessNorLoseTheOldFile) {
    struct Case {
        const char* what;
        bool backups;
        const char* host;
        const char* typed;
    };
    const Case cases[] = {
        {"no backup", false, "keep.txt", "KEEP.TXT"},
        {"with backup", true, "keep.txt", "KEEP.TXT"},
        {"a .BAK file itself", true, "keep.bak", "KEEP.BAK"},
    };
    for (const Case& c : cases) {
        test::EditorHarness s;
        ASSERT_TRUE(s.start());
        s.write_file(c.host, "precious");
        ASSERT_TRUE(parse_file_name(s.e, c.typed));
        s.e.backup_pending = c.backups;
        FileState& t = s.e.file;
        for (char ch : std::string(500, 'z')) put_before(t, static_cast<uint8_t>(ch));
        s.platform.files().set_disk_space_limit(100);
        move_back_to(t, t.text_start);
        EXPECT_FALSE(write_range(s.e, t.after_start, t.text_end + 1 - t.after_start, false)) << c.what;
        // The old contents survive under the name or, once renamed, as the backup.
        std::string a = s.read_file(c.host);
        std::string b = s.read_file("keep.bak");
        EXPECT_TRUE(a == "precious" || b == "precious") << c.what;
        // Trying again (the disk still full) must not throw the backup away.
        EXPECT_FALSE(write_range(s.e, t.after_start, t.text_end + 1 - t.after_start, false)) << c.what;
        a = s.read_file(c.host);
        b = s.read_file("keep.bak");
        EXPECT_TRUE(a == "precious" || b == "precious") << c.what << " after a second failure";
        // A backup rename is undone: the file stays under its own name.
        EXPECT_EQ(a, "precious") << c.what;
    }
    // An empty range writes nothing at all.
    name("EMPTY.TXT");
    EXPECT_FALSE(write_range(h.e, f.after_start, 0, false));
    EXPECT_FALSE(fs::exists(h.platform.root() / "empty.txt"));
}

TEST_F(LoadSave, StartUpLoadsHostNamedFilesInTheirMode) {
    test::EditorHarness s;
    fs::create_directories(s.platform.root() / "home" / "ann");
    s.write_file("home/ann/Letter.doc", "De\xE1r \x8D\nAnn\r\n");
    ASSERT_TRUE(s.start("C:\\HOME\\ANN\\LETTER.DOC/W"));
    EXPECT_EQ(s.file_name(), "C:\\HOME\\ANN\\LETTER.DOC");
    EXPECT_EQ(s.text(), "Dear \rAnn\r");
    EXPECT_EQ(s.e.file.modified, 0);
}

}  // namespace
}  // namespace koz

namespace koz {
namespace {

// A new text follows the host's convention, LF, except a document; a file keeps its own, and a
// file without any line end counts as new.
TEST(NewTextLineEnds, AAndNWriteLfAndWWritesCrLf) {
    const struct {
        const char* name;
        const char* existing;  // nullptr: no such file yet
        const char* written;
    } cases[] = {
        {"NEW.TXT/A", nullptr, "one\ntwo\n"},
        {"NEW.TXT/N", nullptr, "one\ntwo\n"},
        {"NEW.TXT/W", nullptr, "one\r\ntwo\r\n"},
        {"NEW.TXT/N", "", "one\ntwo\n"},
        {"NEW.TXT/N", "old\r\n", "one\r\ntwo\r\nold\r\n"},
        {"NEW.TXT/W", "old\n", "one\ntwo\nold\n"},
    };
    for (const auto& c : cases) {
        test::EditorHarness h;
        if (c.existing) h.write_file("new.txt", c.existing);
        ASSERT_TRUE(h.start(c.name));
        h.e.file.insert_mode = 0xFF;
        h.type("one\rtwo\r\x0Bs");  // ^KS
        ASSERT_TRUE(h.run());
        EXPECT_EQ(h.read_file("new.txt"), c.written) << c.name << " " << (c.existing ? c.existing : "(new)");
    }
}

}  // namespace
}  // namespace koz
