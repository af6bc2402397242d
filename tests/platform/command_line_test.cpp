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
                              "home/ann/documents/b.txt"}) {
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
    };
    for (const Case& c : cases) {
        const CommandTail t = tail_of(c.args);
        EXPECT_FALSE(t.refused) << t.error;
        EXPECT_EQ(t.tail, c.tail) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST_F(CommandLineTest, FilesDosCannotNameAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"README.markdown"},       // exists, not 8.3
        {"Same.txt"},              // exists, but SAME.TXT is what DOS would open
        {"A.TXT", "documents/b.txt"},  // a directory on the way has no DOS name
        {"notes/long-file-name.txt"},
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
    // " A...A,B...B": 126 characters is the most DOS can pass.
    EXPECT_FALSE(tail_of({std::string(60, 'A'), std::string(64, 'B')}).refused);
    EXPECT_TRUE(tail_of({std::string(60, 'A'), std::string(65, 'B')}).refused);
}

TEST_F(CommandLineTest, RelativeNamesNeedANameableCurrentDirectory) {
    cwd_ = root_ / "home" / "ann" / "documents";
    EXPECT_TRUE(tail_of({"b.txt"}).refused);
    EXPECT_TRUE(tail_of({"NEW.TXT"}).refused);
    EXPECT_TRUE(tail_of({"C:OTHER.TXT"}).refused);
    EXPECT_EQ(tail_of({"C:\\HOME\\ANN\\PLAIN.TXT"}).tail, " C:\\HOME\\ANN\\PLAIN.TXT");
    EXPECT_EQ(tail_of({"../plain.txt"}).tail, " C:\\HOME\\ANN\\PLAIN.TXT");
}

}  // namespace
}  // namespace koz::platform
