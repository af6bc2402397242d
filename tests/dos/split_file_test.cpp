/*
 * Tests the Alt-S split command, which copies a host file into pieces named from a pattern whose
 * "#" becomes the piece number. SplitHarness presses Alt-S, types the answer with Enter and runs
 * until the editor waits, and the tests then read the pieces back from the host folder. The cases
 * check byte-exact piece boundaries, the refusals and the message each one shows, the limit of
 * nine pieces, backups of replaced pieces, and that a failed write leaves the old piece in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/editor_harness.h"
#include "support/keys.h"

namespace koz {
namespace {

using namespace test::keys;

struct SplitHarness : test::EditorHarness {
    // Alt-S with the answer; a message is put away with a space.
    void split(const std::string& answer) {
        // The answer is the source name and the piece pattern, separated by a comma, as in
        // "big.txt,part#.txt".
        press(alt_s);
        type(answer + "\r");
        ASSERT_TRUE(run());
    }
    std::string shown_message() const { return platform.row_text(1); }
    std::string bytes(const std::string& name) const { return read_file(name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(platform.root() / name); }
};

// A file whose every byte says where it stands, so a piece cut at the wrong place shows.
std::string numbered_bytes(size_t n) {
    std::string s(n, 0);
    // The i/251 term shifts the 26-letter cycle every 251 bytes, so a range taken from the wrong
    // offset rarely equals the expected one.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

TEST(SplitFile, PiecesAreExactByteRangesOfSevenEighthsOfABuffer) {
    SplitHarness h;
    const std::string big = numbered_bytes(120000);
    h.write_file("big.txt", big);
    ASSERT_TRUE(h.start("NOTES.TXT"));
    h.type("kept");
    h.split("big.txt,part#.txt");
    // The pieces are 57330 bytes each: 120000 = 2 × 57330 + 5340, so the third piece holds the
    // 5340-byte rest and no fourth piece is made.
    EXPECT_EQ(h.bytes("part1.txt"), big.substr(0, 57330));
    EXPECT_EQ(h.bytes("part2.txt"), big.substr(57330, 57330));
    EXPECT_EQ(h.bytes("part3.txt"), big.substr(114660));
    EXPECT_EQ(h.bytes("part3.txt").size(), 5340u);
    EXPECT_FALSE(h.exists("part4.txt"));
    // The text being edited is not touched.
    EXPECT_EQ(h.file_name(), "C:\\NOTES.TXT");
    EXPECT_EQ(h.text(), "kept");
    EXPECT_EQ(h.e.error_code, 0);
}

TEST(SplitFile, Refusals) {
    struct Case {
        const char* answer;
        const char* message;
    };
    const Case cases[] = {
        {"", "[[[ Error ]]]"},
        {"big.txt", "[[[ Error ]]]"},               // no comma
        {"big.txt,part.txt", "[[[ I/O Error ]]]"},  // no "#": nothing is written
        {"missing.txt,part#.txt", "[[[ Error ]]]"},
        {"big.txt,bad*#.txt", "[[[ Error ]]]"},
    };
    for (const Case& c : cases) {
        SplitHarness h;
        h.write_file("big.txt", "some text");
        ASSERT_TRUE(h.start());
        h.split(c.answer);
        EXPECT_NE(h.shown_message().find(c.message), std::string::npos) << c.answer;
        // Both names are checked in every case, so a pattern without "#" that wrote under its
        // literal name would also be caught.
        EXPECT_FALSE(h.exists("part.txt")) << c.answer;
        EXPECT_FALSE(h.exists("part1.txt")) << c.answer;
    }
}

TEST(SplitFile, TheTenthPieceNameIsRefusedAfterNinePieces) {
    SplitHarness h;
    // A transfer buffer of 16 paragraphs makes pieces of 224 bytes.
    h.platform.set_memory(0x0700 + 0x7EE + 0x2D6 + 0x1000 + 0x10);
    // 2245 bytes need ten full pieces and five bytes more, so the split goes past p9 and reaches
    // the tenth piece name.
    const std::string text = numbered_bytes(224 * 10 + 5);
    h.write_file("big.txt", text);
    ASSERT_TRUE(h.start());
    h.split("big.txt,p#");
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(h.bytes("p" + std::to_string(i)), text.substr(static_cast<size_t>(i - 1) * 224, 224)) << i;
    EXPECT_NE(h.shown_message().find("[[[ I/O Error ]]]"), std::string::npos);
}

TEST(SplitFile, AReplacedPieceIsKeptAsBackup) {
    SplitHarness h;
    h.write_file("big.txt", "new contents");
    h.write_file("part1.txt", "old piece");
    ASSERT_TRUE(h.start());
    h.split("big.txt,part#.txt");
    EXPECT_EQ(h.bytes("part1.txt"), "new contents");
    EXPECT_EQ(h.bytes("part1.bak"), "old piece");

    SplitHarness no_backups;
    // With backups off, the old piece is overwritten and no .bak is made.
    no_backups.data.block.make_backups = 0;
    no_backups.write_file("big.txt", "new contents");
    no_backups.write_file("part1.txt", "old piece");
    ASSERT_TRUE(no_backups.start());
    no_backups.split("big.txt,part#.txt");
    EXPECT_EQ(no_backups.bytes("part1.txt"), "new contents");
    EXPECT_FALSE(no_backups.exists("part1.bak"));
}

TEST(SplitFile, AFailedPieceLeavesTheFileItWouldReplace) {
    SplitHarness h;
    h.write_file("big.txt", "new contents");
    h.write_file("part1.txt", "old piece");
    ASSERT_TRUE(h.start());
    // A 3-byte limit is smaller than the 12 bytes of "new contents", so writing the first piece
    // fails.
    h.platform.files().set_disk_space_limit(3);
    h.split("big.txt,part#.txt");
    EXPECT_NE(h.shown_message().find("[[[ I/O Error ]]]"), std::string::npos);
    EXPECT_EQ(h.bytes("part1.txt"), "old piece");
}

}  // namespace
}  // namespace koz
