/*
 * Drives the editor harness through start-up and the quit keys, then checks the editor state, the
 * header row, the scripted console and DOS memory. Start-up cases cover the command tail, the
 * first-run compatibility question, the memory limits for the text and transfer buffers, and
 * loading the first file. Quit cases cover ^KQ, ^KX, Alt-Q and Alt-X, and closing one of two
 * files. Each case builds a fresh EditorHarness, queues keys before start or run, and reads the
 * result afterwards.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include "buffer/text_buffer.h"
#include "platform/dos_fs.h"
#include "support/editor_harness.h"

namespace koz {
namespace {

// The name after the comma opens as the second file, which ends up current.
TEST(StartUp, CommandTailSplitsAtTheFirstComma) {
    // Each row gives a command tail and the expected current name, other name, two-file flag and
    // mode letter; a mode of 0 means the mode is not checked. For ",notes.txt/w" the empty first
    // name becomes the bare drive "C:" as the other file, and /w gives mode 'W'.
    struct Case {
        const char* tail;
        const char* current;
        const char* other;
        bool two;
        uint8_t mode;
    };
    const Case cases[] = {
        {"a.txt,b.txt", "C:\\B.TXT", "C:\\A.TXT", true, 'A'},
        {",notes.txt/w", "C:\\NOTES.TXT", "C:", true, 'W'},
        {"", "C:", "", false, 0},
        {"one.txt", "C:\\ONE.TXT", "", false, 'A'},
    };
    for (const Case& c : cases) {
        test::EditorHarness h;
        ASSERT_TRUE(h.start(c.tail)) << c.tail;
        EXPECT_EQ(h.file_name(), c.current) << c.tail;
        if (c.mode) {
            EXPECT_EQ(h.e.file.file_mode, c.mode) << c.tail;
        }
        EXPECT_STREQ(h.e.other_file.file_name.data(), c.other) << c.tail;
        EXPECT_EQ(h.e.two_files, c.two) << c.tail;
        // Start-up must finish opening the second file itself, so nothing is left pending.
        EXPECT_FALSE(h.e.second_file_pending) << c.tail;
        // The first column of the header row marks two files with '*' and shows a blank otherwise.
        EXPECT_EQ(h.platform.row_text(0)[0], c.two ? '*' : ' ') << c.tail;
    }
}

TEST(StartUp, FirstRunQuestion) {
    struct Case {
        char answer;
        bool runs;
        uint8_t ibm;
    };
    const Case cases[] = {{'Y', true, 0xFF}, {'y', true, 0xFF}, {'n', true, 0x00}, {'N', true, 0x00},
                          {'q', false, 0xFF}, {0x1B, false, 0xFF}};
    for (const Case& c : cases) {
        test::EditorHarness h;
        // Setting not_installed to 0xFF makes start-up ask the question. Y or N in either case
        // stores 0xFF or 0x00 in ibm_compatible. q or Esc end start-up and leave the flag at 0xFF.
        h.data.block.not_installed = 0xFF;
        h.platform.push_code(static_cast<uint8_t>(c.answer));
        h.platform.push_code(0x1B);  // leaves the sign-on screen that follows
        EXPECT_EQ(h.start(), c.runs) << c.answer;
        EXPECT_EQ(h.data.block.ibm_compatible, c.ibm) << c.answer;
        EXPECT_NE(h.platform.console_bytes().find("Are you using a 100% IBM PC compatible computer?  (Y/N)"),
                  std::string::npos);
    }
}

TEST(StartUp, TooLittleMemoryEndsAtOnceWithoutTouchingCtrlBreak) {
    test::EditorHarness h;
    // The sum is the DOS, program and DOS-screen paragraphs plus 0xFFF, one paragraph short of the
    // 0x1000 the text buffer needs. Start therefore fails before Ctrl-Break is changed.
    h.platform.set_memory(0x0700 + 0x7EE + 0x2D6 + 0xFFF);  // no room for the 64 KB text buffer
    EXPECT_FALSE(h.start());
    EXPECT_TRUE(h.platform.ctrl_break());
}

TEST(StartUp, TransferBufferTakesWhatIsLeft) {
    test::EditorHarness h;
    // Exactly 0x800 paragraphs remain after the text buffer, so the transfer buffer gets 0x800
    // paragraphs, which is 0x800 × 16 = 0x8000 bytes.
    h.platform.set_memory(0x0700 + 0x7EE + 0x2D6 + 0x1000 + 0x800);
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.e.xfer_paras, 0x800);
    EXPECT_EQ(h.e.xfer_size, 0x8000u);
    // The full block is capped below 64 KB.
    test::EditorHarness full;
    ASSERT_TRUE(full.start());
    EXPECT_EQ(full.e.xfer_paras, 0xFFF);
    EXPECT_EQ(full.e.xfer_size, 0xFF00u);
}

TEST(StartUp, ExistingMissingAndOversizedFirstFile) {
    test::EditorHarness loaded;
    // The CR LF pairs are stored as single CRs, and the 0x1A byte ends the load, so the text after
    // it is dropped.
    loaded.write_file("notes.txt", "one\r\ntwo\r\n\x1a" "after the end");
    ASSERT_TRUE(loaded.start("NOTES.TXT"));
    EXPECT_EQ(loaded.text(), "one\rtwo\r");
    EXPECT_EQ(loaded.e.file.modified, 0);
    EXPECT_EQ(loaded.e.file.file_mode, 'A');
    // A loaded file starts unmodified in mode 'A', with backup_pending set.
    EXPECT_TRUE(loaded.e.backup_pending);

    // A missing file: no message, the name stays for a new file.
    test::EditorHarness missing;
    ASSERT_TRUE(missing.start("NEW.ASM"));
    EXPECT_EQ(missing.file_name(), "C:\\NEW.ASM");
    // A name that does not exist gets mode 'N' and an empty text, and error_code stays 0.
    EXPECT_EQ(missing.e.file.file_mode, 'N');
    EXPECT_EQ(missing.text(), "");
    EXPECT_EQ(missing.e.error_code, 0);

    // Too large: "Out of Memory" waits for space, then an untitled empty text.
    test::EditorHarness big;
    // 70000 bytes exceed the 64 KB text buffer. The queued space dismisses the message, and
    // keys_left of 0 shows it was read.
    big.write_file("big.txt", std::string(70000, 'x'));
    big.type(" ");
    ASSERT_TRUE(big.start("BIG.TXT"));
    EXPECT_EQ(big.file_name(), "C:");
    EXPECT_EQ(big.text(), "");
    EXPECT_EQ(big.platform.keys_left(), 0u);
}

TEST(StartUp, AnExistingFileThatCannotBeReadIsNotKeptByName) {
    test::EditorHarness h;
    h.write_file("locked.txt", "secret");
    // With read faults on, the file exists but its load fails, so the name falls back to the bare
    // drive, as it does for an oversized file.
    h.platform.files().set_read_fault(true);
    h.type(" ");
    ASSERT_TRUE(h.start("LOCKED.TXT"));
    EXPECT_EQ(h.file_name(), "C:");
    EXPECT_EQ(h.platform.keys_left(), 0u);  // the message waited for the space
}

TEST(StartUp, CtrlBreakIsRestoredAtExit) {
    test::EditorHarness h;
    ASSERT_TRUE(h.start());
    // Ctrl-Break checking is off while the editor runs.
    EXPECT_FALSE(h.platform.ctrl_break());
    h.press(0x0B);
    // The text is unchanged, so a lowercase q after ^K ends without a question and run returns
    // false.
    h.type("q");
    EXPECT_FALSE(h.run());
    EXPECT_TRUE(h.platform.ctrl_break());
}

TEST(QuitPaths, AbandonQuestionOnlyWhenModified) {
    struct Case {
        const char* before;  // typed before ^KQ
        const char* answer;
        bool ends;
    };
    const Case cases[] = {
        {"", "", true},      // unchanged: no question
        {"a", "y", true},
        {"a", "N", false},
        {"a", "\x1b", false},
        {"a", "zY", true},   // other keys are ignored
    };
    for (const Case& c : cases) {
        test::EditorHarness h;
        ASSERT_TRUE(h.start());
        h.type(c.before);
        h.press(0x0B);
        h.type("Q");
        h.type(c.answer);
        // run returns true while the editor keeps going, so a case that ends expects false.
        // keys_left of 0 shows no answer key was left over.
        EXPECT_EQ(h.run(), !c.ends) << c.before << "/" << c.answer;
        EXPECT_EQ(h.platform.keys_left(), 0u);
    }
}

TEST(QuitPaths, AltQAsksTwiceAboutTheSameFileWhenAnsweredNo) {
    test::EditorHarness h;
    ASSERT_TRUE(h.start());
    h.type("a");
    h.press(0x90);  // Alt-Q
    // Each N is taken by one question about the modified text, so neither reaches the text, and
    // only "b" is added after the "a".
    h.type("NN");
    h.type("b");
    EXPECT_TRUE(h.run());
    EXPECT_EQ(h.text(), "ab");
}

TEST(QuitPaths, SaveAndQuitKeepsTheFileOpenWhileSavingFails) {
    test::EditorHarness h;
    ASSERT_TRUE(h.start("KEEP.TXT"));
    // With no disk space the ^KX save fails, and the editor stays open with the text intact.
    h.platform.files().set_disk_space_limit(0);
    h.type("text");
    h.press(0x0B);
    h.type("X ");  // ^KX, then space for the error message
    EXPECT_TRUE(h.run());
    EXPECT_EQ(h.text(), "text");
}

TEST(QuitPaths, AltXRetryThatSucceedsSavesAndEnds) {
    test::EditorHarness h;
    ASSERT_TRUE(h.start("RETRY.TXT"));
    h.type("text");
    // Only the first file create fails, so the retry inside Alt-X writes retry.txt and the editor
    // ends.
    h.platform.files().fail_next_creates(1);
    h.press(0xAD);  // Alt-X: the first save fails, the retry succeeds
    EXPECT_FALSE(h.run());
    EXPECT_EQ(h.read_file("retry.txt"), "text");
}

TEST(QuitPaths, ClosingOneOfTwoFilesMakesTheOtherCurrent) {
    test::EditorHarness h;
    ASSERT_TRUE(h.start("A.TXT"));
    // Stand in for an opened second file: its own buffer and name.
    auto seg = h.platform.memory().allocate(0x100);
    ASSERT_EQ(seg.error, platform::DosError::none);
    FileState& o = h.e.other_file;
    // Copying the current state first gives the second file the same settings. Its segment, size
    // and text pointer are then replaced, so buffer_reset empties the new block and not the first
    // file's.
    o = h.e.file;
    o.text_seg = seg.segment;
    o.text_paras = 0x100;
    o.text = h.platform.memory().segment_ptr(seg.segment);
    buffer_reset(o);
    insert_char(o, 'b');
    std::snprintf(o.file_name.data(), o.file_name.size(), "C:\\B.TXT");
    h.e.two_files = true;
    const uint16_t first_seg = h.e.file.text_seg;
    // ^KQ with no answer queued closes A.TXT. run stays true because B.TXT remains open.
    h.press(0x0B);
    h.type("Q");
    EXPECT_TRUE(h.run());
    EXPECT_FALSE(h.e.two_files);
    EXPECT_EQ(h.file_name(), "C:\\B.TXT");
    EXPECT_EQ(h.text(), "b");
    EXPECT_EQ(h.platform.memory().block_bytes(first_seg), 0u);  // given back to DOS
}

}  // namespace
}  // namespace koz
