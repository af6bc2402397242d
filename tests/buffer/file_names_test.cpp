/*
 * Tests parse_file_name, which turns a typed name with an optional mode option ("/W", or a space
 * and a letter) into a full drive-and-directory name in the editor's file state and sets its mode
 * letter. Each test starts an editor through the harness and resets the current name with
 * set_current before every call. It then checks the stored name and mode. The cases cover
 * completion, refusal, a lone mode option, type-driven modes, untitled names and the length limit.
 */
#include "buffer/file_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos_fs.h"
#include "support/editor_harness.h"

namespace koz {
namespace {

struct FileNames : ::testing::Test {
    test::EditorHarness h;
    void SetUp() override { ASSERT_TRUE(h.start()); }

    // Zeroes the whole array first, so no bytes of a longer earlier name remain after the new
    // terminator.
    void set_current(const char* name) {
        h.e.file.file_name.fill(0);
        std::strcpy(h.e.file.file_name.data(), name);
    }
};

TEST_F(FileNames, AcceptedNamesAreCompletedAgainstTheCurrentFile) {
    struct Case {
        const char* typed;
        const char* name;
        char mode;
    };
    // With the current file C:\WORK\A.TXT, a relative or "C:"-relative name takes that file's
    // directory. "D:" falls back to its root because it has no current directory, and ".." is kept
    // as typed.
    const Case cases[] = {
        {"PROG.ASM", "C:\\WORK\\PROG.ASM", 'N'},
        {"letter.txt", "C:\\WORK\\LETTER.TXT", 'A'},
        {"LETTER.TXT/W", "C:\\WORK\\LETTER.TXT", 'W'},
        {"LETTER.TXT W", "C:\\WORK\\LETTER.TXT", 'W'},
        {"letter.txt   /w junk", "C:\\WORK\\LETTER.TXT", 'W'},
        {"PROG.ASM/A", "C:\\WORK\\PROG.ASM", 'A'},  // the option beats the type
        {"  B.TXT   ", "C:\\WORK\\B.TXT", 'A'},
        {"\\B.TXT", "C:\\B.TXT", 'A'},
        {"C:B.TXT", "C:\\WORK\\B.TXT", 'A'},
        {"C:\\X\\B.TXT", "C:\\X\\B.TXT", 'A'},
        {"D:B.TXT", "D:\\B.TXT", 'A'},  // D: has no current directory on this machine
        {"D:\\Y\\B.TXT", "D:\\Y\\B.TXT", 'A'},
        {"SUB\\NAME", "C:\\WORK\\SUB\\NAME", 'A'},
        {"LONGDIRECTORY\\EIGHTCHR.EXT", "C:\\WORK\\LONGDIRECTORY\\EIGHTCHR.EXT", 'A'},
        {"..\\UP.TXT", "C:\\WORK\\..\\UP.TXT", 'A'},
    };
    // The name is reset on every pass because an accepted parse overwrites it.
    for (const Case& c : cases) {
        set_current("C:\\WORK\\A.TXT");
        ASSERT_TRUE(parse_file_name(h.e, c.typed)) << c.typed;
        EXPECT_STREQ(h.e.file.file_name.data(), c.name) << c.typed;
        EXPECT_EQ(h.e.file.file_mode, c.mode) << c.typed;
    }
}

TEST_F(FileNames, RefusedNamesLeaveTheNameAlone) {
    // Each of these is refused: an empty or blank name, wildcards, separators, an inner space or a
    // control byte. So are a base over eight or a type over three characters, an unknown or
    // missing option letter, and an option alone that ends in junk.
    const char* cases[] = {
        "",          "    ",    "A*.TXT",   "A?.TXT",     "A,B",      "MY FILE.TXT", "NINECHARS.TXT",
        "X.HTML",    "X.TXT/Q", "X.TXT /",  "X.TXT  Q",   "A<B",      "A|B",         "A>B",
        "A;B",       "A'B",     "A\"B",     "A+B",        "A=B",      "A\x01" "B",   "/Q",
        "/",         "C:\\WORK\\NINECHARS",
    };
    for (const char* typed : cases) {
        set_current("C:\\WORK\\A.TXT");
        EXPECT_FALSE(parse_file_name(h.e, typed)) << typed;
        EXPECT_STREQ(h.e.file.file_name.data(), "C:\\WORK\\A.TXT") << typed;
    }
}

TEST_F(FileNames, ModeAloneKeepsTheName) {
    set_current("C:\\WORK\\A.TXT");
    ASSERT_TRUE(parse_file_name(h.e, "/n"));
    EXPECT_EQ(h.e.file.file_mode, 'N');
    EXPECT_STREQ(h.e.file.file_name.data(), "C:\\WORK\\A.TXT");

    // At start-up, a lone option leaves an untitled name that is just the drive.
    test::EditorHarness at_start;
    ASSERT_TRUE(at_start.start("/N"));
    EXPECT_EQ(at_start.file_name(), "C:");
    EXPECT_EQ(at_start.e.file.file_mode, 'N');
}

TEST_F(FileNames, TypesMatchWithWildcardsAndTheSecondWins) {
    h.data.block.auto_type1 = {'C', '?', '?'};
    h.data.block.auto_mode1 = 'W';
    const std::pair<const char*, char> first_only[] = {
        {"X.C", 'W'}, {"X.CPP", 'W'}, {"X.C/N", 'N'}, {"X.H", 'A'}, {"X", 'A'}, {"CPP", 'A'},
    };
    for (auto [typed, mode] : first_only) {
        set_current("C:\\A.TXT");
        ASSERT_TRUE(parse_file_name(h.e, typed)) << typed;
        EXPECT_EQ(h.e.file.file_mode, mode) << typed;
    }
    h.data.block.auto_type2 = {'C', 'P', 'P'};
    h.data.block.auto_mode2 = 'N';
    ASSERT_TRUE(parse_file_name(h.e, "X.CPP"));
    EXPECT_EQ(h.e.file.file_mode, 'N');
    // A type whose mode is no mode letter chooses nothing.
    h.data.block.auto_mode2 = '.';
    ASSERT_TRUE(parse_file_name(h.e, "X.CPP"));
    EXPECT_EQ(h.e.file.file_mode, 'W');
    h.data.block.default_file_mode = 'W';
    ASSERT_TRUE(parse_file_name(h.e, "X.TXT"));
    EXPECT_EQ(h.e.file.file_mode, 'W');
}

// An untitled name ("C:") is completed with the drive's current directory, while a named one uses
// its own directory regardless of that.
TEST_F(FileNames, UntitledNamesUseTheCurrentDirectoryNamedNamesTheirOwn) {
    std::filesystem::create_directories(h.platform.root() / "docs" / "old");
    ASSERT_EQ(h.platform.files().change_directory("\\DOCS\\OLD"), platform::DosError::none);
    set_current("C:");
    ASSERT_TRUE(parse_file_name(h.e, "B.TXT"));
    EXPECT_STREQ(h.e.file.file_name.data(), "C:\\DOCS\\OLD\\B.TXT");
    set_current("C:\\WORK\\A.TXT");
    ASSERT_TRUE(parse_file_name(h.e, "B.TXT"));
    EXPECT_STREQ(h.e.file.file_name.data(), "C:\\WORK\\B.TXT");
    ASSERT_EQ(h.platform.files().change_directory("\\"), platform::DosError::none);
    set_current("C:");
    ASSERT_TRUE(parse_file_name(h.e, "B.TXT"));
    EXPECT_STREQ(h.e.file.file_name.data(), "C:\\B.TXT");
}

TEST_F(FileNames, CompletedNameMustStayBelowSixtyFourCharacters) {
    // Worked numbers: 56 D's make the typed name 1+56+4 = 61 characters, and "C:" brings it to 63,
    // which fits. 57 D's reach 64, so the name is refused and left unchanged.
    for (size_t dir_length : {56u, 57u}) {
        set_current("C:\\A.TXT");
        const std::string typed = "\\" + std::string(dir_length, 'D') + "\\A.B";
        const bool fits = 2 + typed.size() < 64;
        EXPECT_EQ(parse_file_name(h.e, typed.c_str()), fits) << typed.size();
        EXPECT_EQ(h.e.file.file_name.data(), fits ? "C:" + typed : std::string("C:\\A.TXT"));
    }
}

}  // namespace
}  // namespace koz
