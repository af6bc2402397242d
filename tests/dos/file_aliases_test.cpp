// The file commands on host files with long names, reached through their short aliases.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos_fs.h"
#include "support/editor_harness.h"
#include "support/host_files.h"
#include "support/keys.h"

namespace koz {
namespace {

namespace fs = std::filesystem;

using namespace test::keys;

struct FileAliases : ::testing::Test {
    test::EditorHarness h;
    FileState& f = h.e.file;

    void SetUp() override {
        put("notes.txt", "the parent's notes");
        put("My Documents/notes.txt", "notes here");
        put("My Documents/My Notes.txt", "long old\r\n");
        put("My Documents/README.markdown", "# readme\r\n");
        fs::permissions(root() / "My Documents/My Notes.txt", fs::perms(0640));
    }

    fs::path root() const { return h.platform.root(); }
    void put(const std::string& rel, const std::string& bytes) { test::write_host_file(root() / rel, bytes); }
    std::string disk(const std::string& rel) const { return test::read_host_file(root() / rel); }
    std::set<std::string> names_in(const std::string& rel) const { return test::names_in_folder(root() / rel); }
    // The shell's current directory is the long-named folder.
    void start_in_folder(const std::string& tail) {
        ASSERT_EQ(h.platform.files().change_directory("MYDOCU~1"), platform::DosError::none);
        ASSERT_TRUE(h.start(tail));
    }
    bool k(char letter, const std::string& answer = "") {
        h.press(ctrl_k);
        h.type(std::string(1, letter));
        h.type(answer);
        return h.run();
    }
    std::string row(int r) const { return h.platform.row_text(r); }
};

TEST_F(FileAliases, OpenAndSaveThroughAnAliasKeepTheHostNameAndMode) {
    start_in_folder("MYNOTE~1.TXT");
    EXPECT_EQ(h.file_name(), "C:\\MYDOCU~1\\MYNOTE~1.TXT");
    EXPECT_EQ(h.text(), "long old\r");
    EXPECT_NE(row(0).find("MYNOTE~1.TXT"), std::string::npos) << row(0);
    h.type("\x16new ");  // ^V: insert
    ASSERT_TRUE(h.run());
    ASSERT_TRUE(k('S'));
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_EQ(disk("My Documents/My Notes.txt"), "new long old\r\n");
    EXPECT_EQ(disk("My Documents/mynote~1.bak"), "long old\r\n");
    EXPECT_EQ(fs::status(root() / "My Documents/My Notes.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(names_in("My Documents"),
              (std::set<std::string>{"My Notes.txt", "README.markdown", "mynote~1.bak", "notes.txt"}));
}

// Relative names typed in the editor name files of the long-named folder itself: ^KR once read
// the parent's file here, and ^KN with ^KS overwrote it.
TEST_F(FileAliases, RelativeNamesStayInTheLongNamedFolder) {
    start_in_folder("WORK.TXT");
    EXPECT_EQ(h.file_name(), "C:\\MYDOCU~1\\WORK.TXT");
    ASSERT_TRUE(k('R', "NOTES.TXT\r"));
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_EQ(h.text(), "notes here");
    ASSERT_TRUE(k('R', "readme~1.mar\r"));
    EXPECT_EQ(h.text(), "# readme\rnotes here");
    ASSERT_TRUE(k('N', "NOTES.TXT\r"));
    EXPECT_EQ(h.file_name(), "C:\\MYDOCU~1\\NOTES.TXT");
    ASSERT_TRUE(k('S'));
    // The text began new in mode A, so it is written with Linux line ends.
    EXPECT_EQ(disk("My Documents/notes.txt"), "# readme\nnotes here");
    EXPECT_EQ(disk("notes.txt"), "the parent's notes");
}

TEST_F(FileAliases, ListAndEraseByAlias) {
    start_in_folder("WORK.TXT");
    ASSERT_TRUE(k('F', "\r"));
    std::string listed = row(2);
    listed.erase(listed.find_last_not_of(' ') + 1);
    EXPECT_EQ(listed, " MYNOTE~1.TXT   NOTES   .TXT   README~1.MAR");
    h.type(" ");  // leaves the listing
    ASSERT_TRUE(h.run());
    ASSERT_TRUE(k('E', "MYNOTE~1.TXT\r"));
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_EQ(names_in("My Documents"), (std::set<std::string>{"README.markdown", "notes.txt"}));
    ASSERT_TRUE(k('E', "\\NOTES.TXT\r"));
    EXPECT_EQ(h.e.error_code, 0);
    EXPECT_EQ(names_in(""), std::set<std::string>{"My Documents"});
}

}  // namespace
}  // namespace koz
