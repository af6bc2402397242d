/*
 * Tests for DosFileSystem, which maps DOS drive-C paths and 8.3 names onto a host directory tree
 * rooted at a temporary directory, with a second directory beside that root standing for the world
 * outside it. The tests cover name validity and lookup order among host names that differ only in
 * case, path errors, the current directory and its aliases, and the mapping from host paths back
 * to DOS. They also check file handles, replacement through a work file that becomes the file only
 * on a successful close, read-only files, cutting a file by a zero-length write, and wildcard
 * searches. Most tests build a DosFileSystem over the fixture's root and compare results against
 * the host tree.
 */
#include "platform/dos_fs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/temp_tree_test.h"

namespace koz::platform {
namespace {

namespace stdfs = std::filesystem;

// Fixture that adds outside_, a directory beside the root whose name is the root's with "-outside"
// appended, for tests that reach past the root through links or host paths.
class DosFsTest : public test::TempTreeTest {
protected:
    DosFsTest() : TempTreeTest("koz-fs") {}

    // The base SetUp runs first, then outside_ is made; a root at .../t gives .../t-outside.
    void SetUp() override {
        TempTreeTest::SetUp();
        outside_ = root_.string() + "-outside";
        stdfs::create_directory(outside_);
    }
    // outside_ lies beside the root, so it is removed here with its own remove_all after the base
    // cleanup.
    void TearDown() override {
        TempTreeTest::TearDown();
        stdfs::remove_all(outside_);
    }

    // status follows symlinks, so for a link this is the mode of the file it points to.
    static stdfs::perms mode_of(const stdfs::path& p) {
        return stdfs::status(p).permissions();
    }
    // The whole listing of one search, as "NAME" or "NAME/" for directories.
    static std::vector<std::string> listing(DosFileSystem& fs, std::string_view pattern,
                                            uint8_t attributes) {
        std::vector<std::string> out;
        // The loop stops at the first result that is not ok, which is how the search reports
        // no_more_files; errors end it the same way.
        for (auto r = fs.find_first(pattern, attributes); r.ok(); r = fs.find_next()) {
            out.push_back(r.value.name + ((r.value.attributes & attr_directory) ? "/" : ""));
        }
        return out;
    }

    // Host path of the directory beside the root, set in SetUp.
    stdfs::path outside_;
};

// A name is valid when it has one to eight legal characters, then optionally a dot and one to
// three more; lower case is accepted.
TEST(DosNameTest, ValidNamesAreEightDotThreeOfLegalCharacters) {
    struct Case {
        const char* name;
        bool valid;
    };
    // "ABCDEFGHI" fails by nine characters and "A.TEXT" by a four-letter extension; spaces, '+',
    // separators, wildcards, a drive, non-ASCII bytes and control characters are all rejected.
    const Case cases[] = {
        {"A.TXT", true},        {"notes.txt", true},  {"ABCDEFGH.TXT", true},
        {"README", true},       {"x-1_$.c", true},    {"ABCDEFGHI", false},
        {"A.TEXT", false},      {"A.B.C", false},     {".bashrc", false},
        {"NAME.", false},       {"", false},          {"MY FILE", false},
        {"A+B", false},         {"A/B", false},       {"A\\B", false},
        {"X*.TXT", false},      {"C:", false},        {"caf\xC3\xA9", false},
        {"TAB\t", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DosFileSystem::is_valid_dos_name(c.name), c.valid) << c.name;
    }
}

TEST_F(DosFsTest, LookupIsCaseInsensitiveAndPrefersUpperThenLowerThenByteOrder) {
    put("dup.txt", "lower");
    put("Dup.txt", "mixed");
    put("DUP2.TXT", "upper");
    put("dup2.txt", "lower");
    put("Mix.txt", "mixed");
    put("mIx.txt", "mixed");
    put("Sub/Deep/file.txt", "x");
    put("Only.Txt", "o");
    // The first argument is the root and the second the current directory, here both the same.
    DosFileSystem fs(root_, root_);
    struct Case {
        const char* dos;
        const char* host;
    };
    // When neither the all-upper nor the all-lower spelling exists, byte order decides: 'M' is
    // 0x4D and 'm' is 0x6D, so "Mix.txt" takes MIX.TXT and "mIx.txt" is left with MIX~1.TXT. "."
    // and ".." components are resolved as the path is walked.
    const Case cases[] = {
        {"DUP.TXT", "dup.txt"},  // lower case before other spellings
        {"dup.txt", "dup.txt"},
        {"Dup.Txt", "dup.txt"},  // the DOS name, not the spelling typed, decides
        {"dup2.txt", "DUP2.TXT"},  // upper case first
        {"MIX.TXT", "Mix.txt"},    // otherwise the first in byte order ('M' < 'm')
        {"MIX~1.TXT", "mIx.txt"},  // and its twin answers to an alias
        {"DUP~1.TXT", "Dup.txt"},
        {"C:\\ONLY.TXT", "Only.Txt"},
        {"sub\\DEEP\\FILE.TXT", "Sub/Deep/file.txt"},
        {"SUB\\.\\DEEP\\..\\DEEP\\FILE.TXT", "Sub/Deep/file.txt"},
    };
    for (const Case& c : cases) {
        // false asks for an entry that already exists; the next test passes true to name a file
        // that may be new.
        const auto r = fs.to_host(c.dos, false);
        ASSERT_TRUE(r.ok()) << c.dos;
        EXPECT_EQ(r.value, root_ / c.host) << c.dos;
    }
}

TEST_F(DosFsTest, NewNamesAreLowerCaseAndMissingPartsAreErrors) {
    put("Sub/a.txt", "");
    DosFileSystem fs(root_, root_);
    // With true a missing last component is accepted and named in lower case: "New.TXT" becomes
    // "new.txt", while "SUB" still finds the existing "Sub".
    const auto created = fs.to_host("SUB\\New.TXT", true);
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(created.value, root_ / "Sub" / "new.txt");

    struct Case {
        const char* dos;
        DosError error;
    };
    // The to_host call above created nothing, so NEW.TXT is still file_not_found; a missing last
    // component gives file_not_found, while a missing or unusable directory, an empty component or
    // a climb past the root gives path_not_found.
    const Case cases[] = {
        {"SUB\\NEW.TXT", DosError::file_not_found},
        {"NOPE\\A.TXT", DosError::path_not_found},
        {"SUB\\A.TXT\\X", DosError::path_not_found},  // a file used as a directory
        {"SUB/A.TXT", DosError::path_not_found},      // '/' is no separator in DOS
        {"SUB\\\\A.TXT", DosError::path_not_found},
        {"D:\\SUB\\A.TXT", DosError::invalid_drive},
        {"A:A.TXT", DosError::invalid_drive},
        {"..\\A.TXT", DosError::path_not_found},  // never above the root
        {"\\SUB\\..\\..\\SUB", DosError::path_not_found},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs.to_host(c.dos, false).error, c.error) << c.dos;
    }
}

TEST_F(DosFsTest, CurrentDirectoryInDosForm) {
    stdfs::create_directories(root_ / "home" / "Ann" / "notes");
    DosFileSystem fs(root_, root_ / "home" / "Ann");
    // current_drive counts from A as 0, so 2 is C; current_directory takes 0 for the default drive
    // and counts from A as 1, so both 0 and 3 mean C.
    EXPECT_EQ(fs.current_drive(), 2);
    // The DOS form is upper case, with neither drive nor leading backslash.
    EXPECT_EQ(fs.current_directory(0).value, "HOME\\ANN");
    EXPECT_EQ(fs.current_directory(3).value, "HOME\\ANN");
    EXPECT_EQ(fs.current_directory(1).error, DosError::invalid_drive);
    EXPECT_EQ(fs.current_directory(4).error, DosError::invalid_drive);

    put("home/Ann/notes/a.txt", "a");
    EXPECT_EQ(fs.to_host("NOTES\\A.TXT", false).value, root_ / "home/Ann/notes/a.txt");
    EXPECT_EQ(fs.change_directory("NOTES"), DosError::none);
    EXPECT_EQ(fs.current_directory(0).value, "HOME\\ANN\\NOTES");
    EXPECT_EQ(fs.current_host_directory(), root_ / "home/Ann/notes");
    // A file cannot be made the current directory.
    EXPECT_EQ(fs.change_directory("A.TXT"), DosError::path_not_found);
    EXPECT_EQ(fs.change_directory("C:\\"), DosError::none);
    // The root is reported as the empty string.
    EXPECT_EQ(fs.current_directory(0).value, "");
    // From the root, ".." would leave the tree, so it fails.
    EXPECT_EQ(fs.change_directory(".."), DosError::path_not_found);
}

// Every folder of the current directory is named, through its alias where it needs one, so
// relative names land in the folder itself and never in an ancestor.
TEST_F(DosFsTest, CurrentDirectoryNamesLongFoldersByTheirAliases) {
    // A notes.txt at three levels shows which folder a relative name lands in.
    put("home/my-projects/My Notes/notes.txt", "here");
    put("home/my-projects/notes.txt", "parent");
    put("home/notes.txt", "grandparent");
    DosFileSystem fs(root_, root_ / "home" / "my-projects" / "My Notes");
    // "my-projects" has eleven characters and "My Notes" a space, so both need aliases; "home"
    // fits as it is.
    EXPECT_EQ(fs.current_directory(0).value, "HOME\\MY-PRO~1\\MYNOTE~1");
    EXPECT_EQ(fs.current_host_directory(), root_ / "home/my-projects/My Notes");
    EXPECT_EQ(fs.to_host("NOTES.TXT", false).value, root_ / "home/my-projects/My Notes/notes.txt");
    EXPECT_EQ(fs.to_host("..\\NOTES.TXT", false).value, root_ / "home/my-projects/notes.txt");

    // An absolute path given through an alias sets the directory just as the host name would.
    EXPECT_EQ(fs.change_directory("\\HOME\\MY-PRO~1"), DosError::none);
    EXPECT_EQ(fs.current_directory(0).value, "HOME\\MY-PRO~1");
    // Aliases match in any case.
    EXPECT_EQ(fs.change_directory("mynote~1"), DosError::none);
    EXPECT_EQ(fs.current_host_directory(), root_ / "home/my-projects/My Notes");

    // A current directory outside the root reports the empty string, the same as the root itself.
    DosFileSystem outside(root_, outside_);
    EXPECT_EQ(outside.current_directory(0).value, "");
}

// to_dos gives the DOS path that to_host would resolve back to the same host entry.
TEST_F(DosFsTest, ToDosNamesWhatLooksUpToTheSameEntry) {
    put("home/ann/notes.txt", "");
    put("home/ann/Shadow.txt", "");
    put("home/ann/SHADOW.TXT", "");
    put("home/ann/long-name.txt", "");
    put("home/ann/Long Folder/x.txt", "");
    DosFileSystem fs(root_, root_);
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/notes.txt"), "C:\\HOME\\ANN\\NOTES.TXT");
    // A file that does not exist yet but has a valid 8.3 name is named in upper case.
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/new.txt"), "C:\\HOME\\ANN\\NEW.TXT");
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/../ann/notes.txt"), "C:\\HOME\\ANN\\NOTES.TXT");
    EXPECT_EQ(fs.to_dos(root_), "C:\\");
    // "SHADOW.TXT" exists in upper case and so owns the plain name, leaving "Shadow.txt" its
    // alias.
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/SHADOW.TXT"), "C:\\HOME\\ANN\\SHADOW.TXT");
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/Shadow.txt"), "C:\\HOME\\ANN\\SHADOW~1.TXT");
    // "long-name" has nine characters, so it is named by its alias.
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/long-name.txt"), "C:\\HOME\\ANN\\LONG-N~1.TXT");
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/Long Folder/x.txt"), "C:\\HOME\\ANN\\LONGFO~1\\X.TXT");
    // y.txt does not exist, yet its folder is named by the folder's alias.
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/Long Folder/y.txt"), "C:\\HOME\\ANN\\LONGFO~1\\Y.TXT");
    // What does not exist yet is created under its DOS name: it must be one.
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/new-long-name.txt"), std::nullopt);
    // A missing folder whose name is not 8.3 cannot be named.
    EXPECT_EQ(fs.to_dos(root_ / "home/ann/new dir/x.txt"), std::nullopt);
    // Paths outside the root have no DOS name, whether given directly or by climbing with "..".
    EXPECT_EQ(fs.to_dos(outside_ / "a.txt"), std::nullopt);
    EXPECT_EQ(fs.to_dos(root_ / ".." / "a.txt"), std::nullopt);
}

// Links that point outside the root act as if absent for lookup, open, create, search and rename,
// and the file they point to is left untouched.
TEST_F(DosFsTest, SymlinkLeavingTheRootIsInvisible) {
    std::ofstream(outside_ / "secret.txt") << "secret";
    stdfs::create_directory_symlink(outside_, root_ / "out");
    stdfs::create_symlink(outside_ / "secret.txt", root_ / "link.txt");
    DosFileSystem fs(root_, root_);
    EXPECT_EQ(fs.to_host("OUT\\SECRET.TXT", false).error, DosError::path_not_found);
    EXPECT_EQ(fs.open("LINK.TXT", DosFileSystem::Access::read).error, DosError::file_not_found);
    EXPECT_FALSE(fs.create("LINK.TXT").ok());
    // Not even listed, though directories are asked for.
    EXPECT_EQ(listing(fs, "*.*", attr_directory), std::vector<std::string>{});
    EXPECT_EQ(fs.rename("LINK.TXT", "X.TXT"), DosError::file_not_found);
    EXPECT_EQ(test::read_host_file(outside_ / "secret.txt"), "secret");
}

TEST_F(DosFsTest, OpenReadSeekAndAppendInPlace) {
    // Six bytes: "hello" and a 0x1A end marker at offset 5.
    put("a.txt", "hello\x1A");
    DosFileSystem fs(root_, root_);
    using A = DosFileSystem::Access;
    EXPECT_EQ(fs.open("MISSING.TXT", A::read).error, DosError::file_not_found);

    const auto h = fs.open("A.TXT", A::read_write);
    ASSERT_TRUE(h.ok());
    // The first handle handed out is first_handle.
    EXPECT_EQ(h.value, DosFileSystem::first_handle);
    // The append path: look at the last byte and overwrite an end marker.
    EXPECT_EQ(fs.seek(h.value, -1, DosFileSystem::Seek::end).value, 5u);
    // After seeking to 5, reading one byte returns the marker and leaves the position at 6.
    uint8_t last = 0;
    EXPECT_EQ(fs.read(h.value, &last, 1).value, 1);
    EXPECT_EQ(last, 0x1A);
    // 6 minus 1 is 5, back onto the marker.
    EXPECT_EQ(fs.seek(h.value, -1, DosFileSystem::Seek::current).value, 5u);
    const uint8_t more[] = {'!', '\n'};
    // '!' overwrites the marker and '\n' extends the file to seven bytes.
    EXPECT_EQ(fs.write(h.value, more, 2).value, 2);
    EXPECT_EQ(fs.close(h.value), DosError::none);
    EXPECT_EQ(get("a.txt"), "hello!\n");

    // Opening by the lower-case spelling finds the same file.
    const auto r = fs.open("a.txt", A::read);
    uint8_t buf[16] = {};
    // Sixteen bytes are asked for and the seven the file holds are returned; the next read returns
    // 0.
    EXPECT_EQ(fs.read(r.value, buf, sizeof buf).value, 7);  // fewer at end of file
    EXPECT_EQ(fs.read(r.value, buf, sizeof buf).value, 0);
    // A handle opened for reading refuses writes.
    EXPECT_EQ(fs.write(r.value, buf, 1).error, DosError::access_denied);
    EXPECT_EQ(fs.close(r.value), DosError::none);
    // A handle already closed is no longer valid.
    EXPECT_EQ(fs.close(r.value), DosError::invalid_handle);
    // No handle is open at this point, so 4 is rejected.
    EXPECT_EQ(fs.read(4, buf, 1).error, DosError::invalid_handle);
    // The root directory cannot be opened as a file.
    EXPECT_EQ(fs.open("\\", A::read).error, DosError::access_denied);
}

TEST_F(DosFsTest, HandlesRunOutLikeDos) {
    put("a.txt", "");
    DosFileSystem fs(root_, root_);
    std::vector<uint16_t> handles;
    // Each open takes the next number in order, from first_handle up to one below handle_limit.
    for (uint16_t i = DosFileSystem::first_handle; i < DosFileSystem::handle_limit; ++i) {
        const auto h = fs.open("A.TXT", DosFileSystem::Access::read);
        ASSERT_TRUE(h.ok());
        EXPECT_EQ(h.value, i);
    }
    EXPECT_EQ(fs.open("A.TXT", DosFileSystem::Access::read).error,
              DosError::too_many_open_files);
    // create also fails when no handle is left, and leaves no new file behind.
    EXPECT_EQ(fs.create("B.TXT").error, DosError::too_many_open_files);
    EXPECT_EQ(names_in(""), std::set<std::string>{"a.txt"});
}

TEST_F(DosFsTest, CompleteWriteReplacesFileAndKeepsItsMode) {
    put("Doc.txt", "old contents");
    stdfs::permissions(root_ / "Doc.txt", stdfs::perms(0640));
    DosFileSystem fs(root_, root_);
    // Creating over an existing file writes to a work file and leaves the old one in place.
    const auto h = fs.create("DOC.TXT");
    ASSERT_TRUE(h.ok());
    const std::string text = "new";
    EXPECT_EQ(fs.write(h.value, reinterpret_cast<const uint8_t*>(text.data()), 3).value, 3);
    // Nothing is replaced until the handle is closed, and the work file stays out of sight.
    EXPECT_EQ(get("Doc.txt"), "old contents");
    // Only DOC.TXT is listed: the work file is never shown.
    EXPECT_EQ(listing(fs, "*.*", attr_directory), std::vector<std::string>{"DOC.TXT"});
    EXPECT_EQ(fs.close(h.value), DosError::none);
    EXPECT_EQ(get("Doc.txt"), "new");
    // The replaced file keeps its 0640 mode and its host spelling "Doc.txt", and no work file is
    // left.
    EXPECT_EQ(mode_of(root_ / "Doc.txt"), stdfs::perms(0640));
    EXPECT_EQ(names_in(""), std::set<std::string>{"Doc.txt"});
}

// A save with a backup renames the file away and creates it anew under its DOS name: the new
// file keeps the host spelling and mode the old one had.
TEST_F(DosFsTest, FileCreatedAgainAfterItsBackupRenameKeepsNameAndMode) {
    put("Notes.txt", "old");
    stdfs::permissions(root_ / "Notes.txt", stdfs::perms(0640));
    DosFileSystem fs(root_, root_);
    // The backup takes the lower-case host name "notes.bak".
    ASSERT_EQ(fs.rename("NOTES.TXT", "NOTES.BAK"), DosError::none);
    // NOTES.TXT no longer exists, yet the new file ends as "Notes.txt" with 0640, taken from the
    // file renamed away.
    const auto h = fs.create("NOTES.TXT");
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(fs.write(h.value, reinterpret_cast<const uint8_t*>("new"), 3).value, 3);
    EXPECT_EQ(fs.close(h.value), DosError::none);
    EXPECT_EQ(names_in(""), (std::set<std::string>{"Notes.txt", "notes.bak"}));
    EXPECT_EQ(get("Notes.txt"), "new");
    EXPECT_EQ(mode_of(root_ / "Notes.txt"), stdfs::perms(0640));
    // Only once: a later new file of that name is an ordinary new file, though one erased in
    // this run comes back under the spelling it had.
    const mode_t old_mask = ::umask(022);
    // This erase happens in the same run, so the file created next comes back as "Notes.txt".
    ASSERT_EQ(fs.remove("NOTES.TXT"), DosError::none);
    const auto again = fs.create("NOTES.TXT");
    ::umask(old_mask);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(fs.close(again.value), DosError::none);
    EXPECT_EQ(names_in(""), (std::set<std::string>{"Notes.txt", "notes.bak"}));
    // The mode comes from the umask this time, not the remembered 0640.
    EXPECT_EQ(mode_of(root_ / "Notes.txt"), stdfs::perms(0644));
}

// A save that fails after its backup rename renames the file back: it returns under its old
// host spelling.
TEST_F(DosFsTest, FileRenamedBackAfterItsBackupRenameKeepsItsName) {
    put("Notes.txt", "old");
    DosFileSystem fs(root_, root_);
    ASSERT_EQ(fs.rename("NOTES.TXT", "NOTES.BAK"), DosError::none);
    // Renamed back, the file takes its old spelling "Notes.txt", not "notes.txt".
    ASSERT_EQ(fs.rename("NOTES.BAK", "NOTES.TXT"), DosError::none);
    EXPECT_EQ(names_in(""), std::set<std::string>{"Notes.txt"});
    EXPECT_EQ(get("Notes.txt"), "old");
}

TEST_F(DosFsTest, ShortOrAbandonedWriteKeepsTheOldFile) {
    put("doc.txt", "precious");
    stdfs::permissions(root_ / "doc.txt", stdfs::perms(0604));
    DosFileSystem fs(root_, root_);
    const uint8_t bytes[10] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};

    // A four-byte limit, reported back as the free space.
    fs.set_disk_space_limit(4);
    EXPECT_EQ(fs.free_space(0).value, 4u);
    auto h = fs.create("DOC.TXT");
    ASSERT_TRUE(h.ok());
    // Four of ten bytes fit; the next write fits none, and close then reports write_fault without
    // replacing the file.
    EXPECT_EQ(fs.write(h.value, bytes, 10).value, 4);  // disk full
    EXPECT_EQ(fs.write(h.value, bytes, 10).value, 0);
    EXPECT_EQ(fs.close(h.value), DosError::write_fault);
    EXPECT_EQ(get("doc.txt"), "precious");
    EXPECT_EQ(mode_of(root_ / "doc.txt"), stdfs::perms(0604));
    // Neither the old mode nor the names change: no work file stays behind.
    EXPECT_EQ(names_in(""), std::set<std::string>{"doc.txt"});

    fs.set_disk_space_limit(std::nullopt);
    h = fs.create("DOC.TXT");
    EXPECT_EQ(fs.write(h.value, bytes, 10).value, 10);
    // abandon drops the work file and keeps the old file.
    fs.abandon(h.value);
    EXPECT_EQ(get("doc.txt"), "precious");
    EXPECT_EQ(names_in(""), std::set<std::string>{"doc.txt"});

    // Handles still open when the file system goes away are abandoned too.
    {
        // other is destroyed at the end of the block with its handle still open.
        DosFileSystem other(root_, root_);
        h = other.create("DOC.TXT");
        EXPECT_EQ(other.write(h.value, bytes, 10).value, 10);
    }
    EXPECT_EQ(get("doc.txt"), "precious");
    EXPECT_EQ(names_in(""), std::set<std::string>{"doc.txt"});
}

TEST_F(DosFsTest, NewFileAppearsOnlyWhenCompleteWithUmaskMode) {
    // The mask is in force both when the file system is built and when create runs.
    const mode_t old_mask = ::umask(027);
    DosFileSystem fs(root_, root_);
    // "Fresh.TXT" is made as "fresh.txt" in lower case.
    const auto h = fs.create("C:\\Fresh.TXT");
    ::umask(old_mask);
    ASSERT_TRUE(h.ok());
    const uint8_t byte = 'z';
    EXPECT_EQ(fs.write(h.value, &byte, 1).value, 1);
    // Nothing exists under the target name until the handle is closed.
    EXPECT_FALSE(stdfs::exists(root_ / "fresh.txt"));
    EXPECT_EQ(fs.close(h.value), DosError::none);
    EXPECT_EQ(get("fresh.txt"), "z");
    EXPECT_EQ(mode_of(root_ / "fresh.txt"), stdfs::perms(0640));

    EXPECT_EQ(fs.create("NODIR\\X.TXT").error, DosError::path_not_found);
    stdfs::create_directory(root_ / "dir");
    // A directory cannot be replaced by a file.
    EXPECT_EQ(fs.create("DIR").error, DosError::access_denied);
}

TEST_F(DosFsTest, CreateThroughLinkKeepsTheLink) {
    put("real.txt", "old");
    stdfs::create_symlink("real.txt", root_ / "link.txt");
    DosFileSystem fs(root_, root_);
    // Creating through a link writes the linked file and keeps the link in place.
    const auto h = fs.create("LINK.TXT");
    ASSERT_TRUE(h.ok());
    const uint8_t byte = 'n';
    fs.write(h.value, &byte, 1);
    EXPECT_EQ(fs.close(h.value), DosError::none);
    EXPECT_TRUE(stdfs::is_symlink(root_ / "link.txt"));
    EXPECT_EQ(get("real.txt"), "n");
}

TEST_F(DosFsTest, RemoveAndRename) {
    put("a.txt", "a");
    put("B.TXT", "b");
    stdfs::create_directory(root_ / "dir");
    DosFileSystem fs(root_, root_);
    // "b.txt" names the existing B.TXT, so the target is taken; renaming a file onto itself is
    // refused too.
    EXPECT_EQ(fs.rename("A.TXT", "b.txt"), DosError::access_denied);  // any case
    EXPECT_EQ(fs.rename("A.TXT", "A.TXT"), DosError::access_denied);
    EXPECT_EQ(fs.rename("A.TXT", "D:\\A.BAK"), DosError::invalid_drive);
    EXPECT_EQ(fs.rename("NONE.TXT", "X.TXT"), DosError::file_not_found);
    EXPECT_EQ(get("a.txt"), "a");
    EXPECT_EQ(get("B.TXT"), "b");
    // A rename may move a file into another directory, where it takes the lower-case name "a.bak".
    EXPECT_EQ(fs.rename("A.TXT", "DIR\\A.BAK"), DosError::none);
    EXPECT_EQ(get("dir/a.bak"), "a");

    // Directories cannot be removed with remove, and A.TXT is gone after the rename above.
    EXPECT_EQ(fs.remove("DIR"), DosError::access_denied);
    EXPECT_EQ(fs.remove("A.TXT"), DosError::file_not_found);
    EXPECT_EQ(fs.remove("b.txt"), DosError::none);
    EXPECT_EQ(names_in(""), std::set<std::string>{"dir"});
}

// A file without write permission is DOS's read-only file: it may be read, but neither
// written, replaced, renamed nor deleted, even where the directory would allow it.
TEST_F(DosFsTest, ReadOnlyFileIsNeitherReplacedRenamedNorRemoved) {
    put("ro.txt", "keep");
    // 0444 leaves no write permission to anyone.
    stdfs::permissions(root_ / "ro.txt", stdfs::perms(0444));
    DosFileSystem fs(root_, root_);
    using A = DosFileSystem::Access;
    EXPECT_EQ(fs.create("RO.TXT").error, DosError::access_denied);
    EXPECT_EQ(fs.open("RO.TXT", A::write).error, DosError::access_denied);
    EXPECT_EQ(fs.open("RO.TXT", A::read_write).error, DosError::access_denied);
    EXPECT_EQ(fs.rename("RO.TXT", "RO.BAK"), DosError::access_denied);
    EXPECT_EQ(fs.remove("RO.TXT"), DosError::access_denied);
    EXPECT_EQ(get("ro.txt"), "keep");
    EXPECT_EQ(names_in(""), std::set<std::string>{"ro.txt"});
    // Reading is still allowed.
    const auto h = fs.open("RO.TXT", A::read);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(fs.close(h.value), DosError::none);
    // Through a link the linked file's permission counts.
    stdfs::create_symlink("ro.txt", root_ / "link.txt");
    // The target's 0444 mode refuses the create even though the name is a link.
    EXPECT_EQ(fs.create("LINK.TXT").error, DosError::access_denied);
    EXPECT_EQ(get("ro.txt"), "keep");
}

// Replacing a file goes through a new file of our own: it must get the old owner back (as far
// as we may give it), or an administrator's save takes a user's file away from them.
TEST_F(DosFsTest, ReplacedFileKeepsItsOwner) {
    // Giving files to another owner takes privileges, so without root the test is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
    put("own.txt", "old");
    put("Gone.txt", "old");
    for (const char* name : {"own.txt", "Gone.txt"}) {
        // Both files go to an owner other than the test's own.
        ASSERT_EQ(::chown((root_ / name).c_str(), 1234, 4321), 0);
    }
    DosFileSystem fs(root_, root_);
    // GONE.TXT is renamed away, so the create below finds no file under that name, yet the check
    // expects the old owner.
    ASSERT_EQ(fs.rename("GONE.TXT", "GONE.BAK"), DosError::none);  // a save's backup step
    for (const char* name : {"OWN.TXT", "GONE.TXT"}) {
        const auto h = fs.create(name);
        ASSERT_TRUE(h.ok()) << name;
        EXPECT_EQ(fs.write(h.value, reinterpret_cast<const uint8_t*>("new"), 3).value, 3);
        EXPECT_EQ(fs.close(h.value), DosError::none);
    }
    // The host spellings "own.txt" and "Gone.txt" are checked, so the names are kept too.
    for (const char* name : {"own.txt", "Gone.txt"}) {
        struct stat st {};
        ASSERT_EQ(::stat((root_ / name).c_str(), &st), 0) << name;
        EXPECT_EQ(get(name), "new");
        EXPECT_EQ(st.st_uid, 1234u) << name;
        EXPECT_EQ(st.st_gid, 4321u) << name;
    }
}

// As in DOS, writing nothing sets the file's size to the current position: the way to take
// back a write appended to a file in place. A full disk still lets bytes already in the file
// be overwritten.
TEST_F(DosFsTest, WritingNothingCutsTheFileAtThePosition) {
    // Four bytes: "old" and a 0x1A marker.
    put("log.txt", "old\x1A");
    DosFileSystem fs(root_, root_);
    // Two bytes of space beyond what the file already holds.
    fs.set_disk_space_limit(2);
    const auto h = fs.open("LOG.TXT", DosFileSystem::Access::read_write);
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(fs.seek(h.value, 3, DosFileSystem::Seek::start).value, 3u);
    const uint8_t bytes[4] = {'a', 'b', 'c', 'd'};
    // Overwriting the marker at offset 3 costs no space, and the two bytes added use up the limit,
    // so 'd' is dropped: three written, "oldabc".
    EXPECT_EQ(fs.write(h.value, bytes, 4).value, 3);  // one byte overwritten, two added
    EXPECT_EQ(get("log.txt"), "oldabc");
    ASSERT_EQ(fs.seek(h.value, 3, DosFileSystem::Seek::start).value, 3u);
    // A zero-length write at position 3 cuts the file to "old".
    EXPECT_EQ(fs.write(h.value, bytes, 0).value, 0);
    EXPECT_EQ(get("log.txt"), "old");
    const uint8_t eof = 0x1A;
    EXPECT_EQ(fs.write(h.value, &eof, 1).value, 1);  // space freed by the cut
    EXPECT_EQ(fs.close(h.value), DosError::none);
    EXPECT_EQ(get("log.txt"), "old\x1A");
}

TEST_F(DosFsTest, FindMatchesWildcardsInTheEightDotThreeSense) {
    put("a.txt", "12345");
    put("B.TXT", "bb");
    put("b.txt", "shadowed");
    put("ab.txt", "");
    put("readme", "");
    put("notes.doc", "");
    put("long-name.text", "");  // listed by its alias
    put("Sub/x.c", "");
    stdfs::create_directory(root_ / "Sub" / "inner");
    DosFileSystem fs(root_, root_);
    using V = std::vector<std::string>;
    struct Case {
        const char* pattern;
        uint8_t attributes;
        V expected;
    };
    // Each expected list is in byte order of the DOS names. Directories appear only with
    // attr_directory, B.TXT keeps the plain name as the exact upper-case entry so "b.txt" is
    // B~1.TXT, "*" matches only names without an extension, and SUB's listing includes "." and
    // "..".
    const Case cases[] = {
        {"*.*", 0, {"A.TXT", "AB.TXT", "B.TXT", "B~1.TXT", "LONG-N~1.TEX", "NOTES.DOC", "README"}},
        {"*.*", attr_directory,
         {"A.TXT", "AB.TXT", "B.TXT", "B~1.TXT", "LONG-N~1.TEX", "NOTES.DOC", "README", "SUB/"}},
        {"*.TXT", 0, {"A.TXT", "AB.TXT", "B.TXT", "B~1.TXT"}},
        {"B~*.*", 0, {"B~1.TXT"}},
        {"LONG-N~1.TEX", 0, {"LONG-N~1.TEX"}},
        {"LONG-NAME.TEXT", 0, {}},  // DOS reads LONG-NAM.TEX
        {"?.TXT", 0, {"A.TXT", "B.TXT"}},
        {"??.txt", 0, {"A.TXT", "AB.TXT", "B.TXT"}},  // '?' also matches the end
        {"A*.*", 0, {"A.TXT", "AB.TXT"}},
        {"*", attr_directory, {"README", "SUB/"}},  // no extension
        {"*.D*", 0, {"NOTES.DOC"}},
        {"README", 0, {"README"}},
        {"C:\\SUB", attr_directory, {"SUB/"}},
        {"SUB\\*.*", attr_directory, {"./", "../", "INNER/", "X.C"}},
        {"sub\\..", attr_directory, {"../"}},
        {"SUB\\*.*", 0, {"X.C"}},
        {"Z*.*", attr_directory, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listing(fs, c.pattern, c.attributes), c.expected) << c.pattern;
    }

    // A.TXT holds "12345", so its size is 5.
    const auto first = fs.find_first("?.TXT", 0);
    EXPECT_EQ(first.value.size, 5u);
    // B.TXT holds "bb", not the eight bytes of "shadowed"; once the search is done, later calls
    // keep returning no_more_files.
    EXPECT_EQ(fs.find_next().value.size, 2u);  // B.TXT, the exact-case entry
    EXPECT_EQ(fs.find_next().error, DosError::no_more_files);
    EXPECT_EQ(fs.find_next().error, DosError::no_more_files);

    // A search with no match fails at once, and the bad character ',' is reported as
    // path_not_found.
    EXPECT_EQ(fs.find_first("Z*.*", 0).error, DosError::no_more_files);
    EXPECT_EQ(fs.find_first("NOPE\\*.*", 0).error, DosError::path_not_found);
    EXPECT_EQ(fs.find_first("D:\\*.*", 0).error, DosError::invalid_drive);
    EXPECT_EQ(fs.find_first("A,B", 0).error, DosError::path_not_found);
}

TEST_F(DosFsTest, FreeSpaceOnlyOnDriveC) {
    DosFileSystem fs(root_, root_);
    EXPECT_TRUE(fs.free_space(0).ok());
    // As with current_directory, 0 is the default drive and 3 is C; any other drive is invalid.
    EXPECT_TRUE(fs.free_space(3).ok());
    EXPECT_EQ(fs.free_space(1).error, DosError::invalid_drive);
    EXPECT_EQ(fs.free_space(4).error, DosError::invalid_drive);
}

}  // namespace
}  // namespace koz::platform
