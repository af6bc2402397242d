#include "platform/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace koz::platform {
namespace {

namespace stdfs = std::filesystem;

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (stdfs::temp_directory_path() / "koz-cl-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root_ = stdfs::canonical(templ);
        for (const char* f : {"home/ann/notes/a.txt", "home/ann/README.markdown",
                              "home/ann/Same.txt", "home/ann/SAME.TXT", "home/ann/plain.txt",
                              "home/ann/documents/b.txt", "home/ann/My Notes.txt",
                              "home/ann/.bashrc", "home/ann/Documents/Work Files/report.markdown"}) {
            stdfs::create_directories((root_ / f).parent_path());
            std::ofstream(root_ / f) << "x";
        }
        cwd_ = root_ / "home" / "ann";
    }
    void TearDown() override { stdfs::remove_all(root_); }

    CommandTail tail_of(const std::vector<std::string>& args) const {
        DosFileSystem fs(root_, cwd_);
        return make_command_tail(args, fs, cwd_);
    }

    stdfs::path root_;
    stdfs::path cwd_;
};

TEST_F(CommandLineTest, WordsBecomeTheDosTail) {
    struct Case {
        std::vector<std::string> args;
        const char* tail;
    };
    const std::string abs_a = (root_ / "home/ann/notes/a.txt").string();
    const Case cases[] = {
        {{}, ""},
        {{"A.TXT"}, " A.TXT"},
        {{"notes/a.txt"}, " C:\\HOME\\ANN\\NOTES\\A.TXT"},
        {{abs_a}, " C:\\HOME\\ANN\\NOTES\\A.TXT"},
        {{"../ann/./notes/a.txt"}, " C:\\HOME\\ANN\\NOTES\\A.TXT"},
        {{"notes/new.txt"}, " C:\\HOME\\ANN\\NOTES\\NEW.TXT"},
        {{"notes/a.txt/W"}, " C:\\HOME\\ANN\\NOTES\\A.TXT/W"},
        {{"notes/a.txt/n"}, " C:\\HOME\\ANN\\NOTES\\A.TXT/n"},
        {{"./notes/"}, " C:\\HOME\\ANN\\NOTES"},
        {{"a.txt/W"}, " a.txt/W"},  // only a mode option: not a host path
        {{"A.TXT", "B.TXT"}, " A.TXT,B.TXT"},
        {{"A.TXT", "W"}, " A.TXT W"},
        {{"A.TXT", "a"}, " A.TXT a"},
        {{"W"}, " W"},  // a lone first word is a name
        {{"A.TXT", "W", "B.TXT"}, " A.TXT W,B.TXT"},
        {{"A.TXT", "B.TXT", "N"}, " A.TXT,B.TXT N"},
        {{"A.TXT", "/W"}, " A.TXT /W"},
        {{"/N"}, " /N"},
        {{"A.TXT,", "B.TXT"}, " A.TXT, B.TXT"},
        {{"A.TXT", "notes/a.txt"}, " A.TXT,C:\\HOME\\ANN\\NOTES\\A.TXT"},
        {{"SAME.TXT"}, " SAME.TXT"},
        {{"..\\X.TXT"}, " ..\\X.TXT"},
        {{"A.TXT W"}, " A.TXT W"},  // one word with its mode option, as DOS would pass it
        // Host names without an 8.3 form become their aliases.
        {{"README.markdown"}, " C:\\HOME\\ANN\\README~1.MAR"},
        {{"My Notes.txt"}, " C:\\HOME\\ANN\\MYNOTE~1.TXT"},
        {{"My Notes.txt", "W"}, " C:\\HOME\\ANN\\MYNOTE~1.TXT W"},
        {{".bashrc/N"}, " C:\\HOME\\ANN\\BASHRC~1/N"},
        {{"Same.txt"}, " C:\\HOME\\ANN\\SAME~1.TXT"},  // SAME.TXT is its twin's
        // Aliases in byte order of the host names: "Documents" before "documents".
        {{"documents/b.txt"}, " C:\\HOME\\ANN\\DOCUME~2\\B.TXT"},
        {{"A.TXT", "Documents/Work Files/report.markdown"},
         " A.TXT,C:\\HOME\\ANN\\DOCUME~1\\WORKFI~1\\REPORT~1.MAR"},
        {{"Documents/Work Files/new.txt"}, " C:\\HOME\\ANN\\DOCUME~1\\WORKFI~1\\NEW.TXT"},
    };
    for (const Case& c : cases) {
        const CommandTail t = tail_of(c.args);
        EXPECT_FALSE(t.refused) << t.error;
        EXPECT_EQ(t.tail, c.tail) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST_F(CommandLineTest, NewFilesDosCannotNameAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"notes/long-file-name.txt"},
        {"new-long-name.txt"},
        {"A.TXT", "My New.txt"},  // the editor would take it for MY in mode N
        {"A.TXT,NEW.MARKDOWN"},
        {"/" + std::string(70, 'x') + "/a.txt"},
    };
    for (const auto& args : cases) {
        const CommandTail t = tail_of(args);
        EXPECT_TRUE(t.refused) << args.back();
        EXPECT_EQ(t.tail, "");
        EXPECT_NE(t.error.find(args.back()), std::string::npos) << t.error;
        EXPECT_EQ(t.error.find('\n'), std::string::npos);
    }
}

TEST_F(CommandLineTest, LongNamesAndTailsAreRefused) {
    std::string deep = "notes";
    for (int i = 0; i < 8; ++i) deep += "/dir" + std::to_string(i);
    stdfs::create_directories(cwd_ / deep);
    // C:\HOME\ANN\NOTES\DIR0\...\DIR7\A.TXT is 63 characters: just fits a file name.
    EXPECT_FALSE(tail_of({deep + "/a.txt"}).refused);
    EXPECT_TRUE(tail_of({deep + "/ab.txt"}).refused);
    // A DOS name given whole must fit as well.
    const std::string dos_deep = "C:\\HOME\\ANN\\NOTES\\DIR0\\DIR1\\DIR2\\DIR3\\DIR4\\DIR5\\DIR6\\DIR7";
    EXPECT_FALSE(tail_of({dos_deep + "\\A.TXT"}).refused);
    EXPECT_TRUE(tail_of({dos_deep + "\\AB.TXT"}).refused);
    // " A.TXT W W ... W": 126 characters is the most DOS can pass.
    std::vector<std::string> words = {"A.TXT"};
    words.resize(61, "W");
    EXPECT_FALSE(tail_of(words).refused);
    words.push_back("W");
    EXPECT_TRUE(tail_of(words).refused);
}

// In a folder whose DOS path leaves no room for a file name, a relative name would be refused
// by the editor and leave it untitled: it is refused before start-up, saying why.
TEST_F(CommandLineTest, RelativeNamesNeedRoomAfterTheCurrentFolder) {
    cwd_ = root_ / "home/ann/a folder with a long name/another folder with a long name/and more";
    stdfs::create_directories(cwd_ / "sub");
    std::ofstream(cwd_ / "note.txt") << "x";
    // C:\HOME\ANN\AFOLDE~1\ANOTHE~1\ANDMOR~1 is 34 characters: names of up to 28 fit.
    EXPECT_EQ(tail_of({"note.txt"}).tail, " note.txt");
    EXPECT_EQ(tail_of({"SUB\\ABCDEFGH.TXT"}).tail, " SUB\\ABCDEFGH.TXT");
    for (const char* deeper : {"deeper folder", "deeper folder"}) {
        cwd_ /= deeper;
        stdfs::create_directories(cwd_);
    }
    std::ofstream(cwd_ / "note.txt") << "x";
    const CommandTail t = tail_of({"note.txt"});
    EXPECT_TRUE(t.refused);
    EXPECT_NE(t.error.find("the DOS path of the current folder, C:\\HOME\\ANN\\AFOLDE~1\\ANOTHE~1"
                           "\\ANDMOR~1\\DEEPER~1\\DEEPER~1, is too long"),
              std::string::npos)
        << t.error;
    EXPECT_TRUE(tail_of({"C:NEW.TXT"}).refused);
    EXPECT_FALSE(tail_of({"C:\\HOME\\ANN\\PLAIN.TXT"}).refused);
    EXPECT_EQ(tail_of({"../../../../../plain.txt"}).tail, " C:\\HOME\\ANN\\PLAIN.TXT");
}

}  // namespace
}  // namespace koz::platform
