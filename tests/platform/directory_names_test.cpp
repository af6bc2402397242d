// Files reached through their aliases, and the cost of finding them.
#include "platform/directory_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_fs.h"
#include "support/temp_tree_test.h"

namespace koz::platform {
namespace {

namespace stdfs = std::filesystem;

class AliasFsTest : public test::TempTreeTest {
protected:
    AliasFsTest() : TempTreeTest("koz-alias") {}

    static std::vector<std::string> listing(DosFileSystem& fs, std::string_view pattern) {
        std::vector<std::string> out;
        for (auto r = fs.find_first(pattern, attr_directory); r.ok(); r = fs.find_next()) {
            out.push_back(r.value.name);
        }
        return out;
    }
    static std::string read_all(DosFileSystem& fs, std::string_view name) {
        const auto h = fs.open(name, DosFileSystem::Access::read);
        if (!h.ok()) return "<error>";
        std::string out;
        uint8_t buf[256];
        for (auto n = fs.read(h.value, buf, sizeof buf); n.ok() && n.value > 0; n = fs.read(h.value, buf, sizeof buf)) {
            out.append(reinterpret_cast<const char*>(buf), n.value);
        }
        fs.close(h.value);
        return out;
    }
    // A save as the editor makes it: the old file renamed to its backup, a new one created.
    static bool save(DosFileSystem& fs, const std::string& name, const std::string& backup,
                     const std::string& bytes) {
        fs.remove(backup);
        if (fs.rename(name, backup) != DosError::none) return false;
        const auto h = fs.create(name);
        if (!h.ok()) return false;
        fs.write(h.value, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
        return fs.close(h.value) == DosError::none;
    }
};

TEST_F(AliasFsTest, AliasesAreStableAcrossRunsWhateverTheOrderOnDisk) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 12; ++i) hosts.push_back("Report " + std::to_string(100 + i) + ".markdown");
    // Created newest-first: the order a directory read returns must not matter.
    for (auto it = hosts.rbegin(); it != hosts.rend(); ++it) put("docs/" + *it, *it);
    for (int run = 0; run < 2; ++run) {
        DosFileSystem fs(root_, root_);
        const std::vector<std::string> listed = listing(fs, "DOCS\\*.*");
        ASSERT_EQ(listed.size(), 14u);  // with "." and ".."
        EXPECT_EQ(listed[2], "REPORT~1.MAR");
        EXPECT_EQ(listed[11], "REPOR~10.MAR");
        EXPECT_EQ(read_all(fs, "DOCS\\REPORT~1.MAR"), "Report 100.markdown");
        EXPECT_EQ(read_all(fs, "DOCS\\REPORT~9.MAR"), "Report 108.markdown");
        EXPECT_EQ(read_all(fs, "docs\\repor~12.mar"), "Report 111.markdown");
    }
}

// A save through an alias writes the host file under its own long name, keeping its mode; the
// backup takes the alias's 8.3 form in lower case.
TEST_F(AliasFsTest, SaveThroughAnAliasKeepsTheLongNameAndMode) {
    put("My Documents/My Notes.txt", "old");
    put("My Documents/My Notebook.txt", "neighbour");
    stdfs::permissions(root_ / "My Documents/My Notes.txt", stdfs::perms(0640));
    DosFileSystem fs(root_, root_ / "My Documents");
    EXPECT_EQ(fs.current_directory(0).value, "MYDOCU~1");
    ASSERT_EQ(read_all(fs, "MYNOTE~2.TXT"), "old");
    ASSERT_TRUE(save(fs, "MYNOTE~2.TXT", "MYNOTE~2.BAK", "new"));
    EXPECT_EQ(names_in("My Documents"),
              (std::set<std::string>{"My Notebook.txt", "My Notes.txt", "mynote~2.bak"}));
    EXPECT_EQ(get("My Documents/My Notes.txt"), "new");
    EXPECT_EQ(get("My Documents/mynote~2.bak"), "old");
    EXPECT_EQ(get("My Documents/My Notebook.txt"), "neighbour");
    EXPECT_EQ(stdfs::status(root_ / "My Documents/My Notes.txt").permissions(), stdfs::perms(0640));
    // Saved again, the backup is replaced and the names stay.
    ASSERT_TRUE(save(fs, "C:\\MYDOCU~1\\MYNOTE~2.TXT", "C:\\MYDOCU~1\\MYNOTE~2.BAK", "newer"));
    EXPECT_EQ(names_in("My Documents"),
              (std::set<std::string>{"My Notebook.txt", "My Notes.txt", "mynote~2.bak"}));
    EXPECT_EQ(get("My Documents/My Notes.txt"), "newer");
    EXPECT_EQ(get("My Documents/mynote~2.bak"), "new");
}

// The editor holds a file by its DOS name. When a file appears beside it that would take its
// alias on a fresh start, the name still leads to the file it named: a save never lands on
// another host file.
TEST_F(AliasFsTest, ANameKeepsItsFileWhenNeighboursComeAndGo) {
    put("My Notes b.txt", "b");
    put("notes.txt", "lower");
    DosFileSystem fs(root_, root_);
    ASSERT_EQ(read_all(fs, "MYNOTE~1.TXT"), "b");
    ASSERT_EQ(read_all(fs, "NOTES.TXT"), "lower");
    put("My Notes a.txt", "a");  // first in byte order: a fresh start would call it MYNOTE~1
    put("NOTES.TXT", "upper");   // the upper-case twin would take NOTES.TXT
    EXPECT_EQ(read_all(fs, "MYNOTE~1.TXT"), "b");
    EXPECT_EQ(read_all(fs, "NOTES.TXT"), "lower");
    EXPECT_EQ(listing(fs, "*.*"),
              (std::vector<std::string>{"MYNOTE~1.TXT", "MYNOTE~2.TXT", "NOTES.TXT", "NOTES~1.TXT"}));
    ASSERT_TRUE(save(fs, "MYNOTE~1.TXT", "MYNOTE~1.BAK", "b2"));
    ASSERT_TRUE(save(fs, "NOTES.TXT", "NOTES.BAK", "lower2"));
    EXPECT_EQ(get("My Notes b.txt"), "b2");
    EXPECT_EQ(get("My Notes a.txt"), "a");
    EXPECT_EQ(get("notes.txt"), "lower2");
    EXPECT_EQ(get("NOTES.TXT"), "upper");

    DosFileSystem fresh(root_, root_);
    EXPECT_EQ(read_all(fresh, "MYNOTE~1.TXT"), "a");
    EXPECT_EQ(read_all(fresh, "NOTES.TXT"), "upper");
}

// Saved again and again, as a user saves, a file costs no directory reading after the first
// save, even in a folder of thousands: every name is found under a spelling known to be its.
TEST_F(AliasFsTest, RepeatedSavesReadNoDirectory) {
    put("big/notes.txt", "0");
    put("big/My Notes.txt", "0");
    for (int i = 0; i < 50; ++i) put("big/Other File " + std::to_string(i) + ".txt", "");
    DosFileSystem fs(root_, root_ / "big");
    for (const char* name : {"NOTES", "MYNOTE~1"}) {
        const std::string file = std::string(name) + ".TXT";
        const std::string backup = std::string(name) + ".BAK";
        ASSERT_TRUE(fs.find_first(file, 0).ok());
        ASSERT_TRUE(save(fs, file, backup, "1"));
        const uint64_t read_before = fs.directories_read();
        for (int i = 2; i < 5; ++i) {
            ASSERT_TRUE(fs.find_first(file, 0).ok());
            ASSERT_TRUE(save(fs, file, backup, std::to_string(i)));
        }
        EXPECT_EQ(fs.directories_read(), read_before) << name;
    }
    EXPECT_EQ(get("big/notes.txt"), "4");
    EXPECT_EQ(get("big/notes.bak"), "3");
    EXPECT_EQ(get("big/My Notes.txt"), "4");
    EXPECT_EQ(get("big/mynote~1.bak"), "3");
}

TEST_F(AliasFsTest, EraseAndRenameThroughAliases) {
    put("Old Name.txt", "x");
    put("two words.txt", "y");
    DosFileSystem fs(root_, root_);
    EXPECT_EQ(fs.rename("OLDNAM~1.TXT", "NEW.TXT"), DosError::none);
    EXPECT_EQ(fs.remove("TWOWOR~1.TXT"), DosError::none);
    EXPECT_EQ(names_in(""), std::set<std::string>{"new.txt"});
    EXPECT_EQ(fs.open("OLDNAM~1.TXT", DosFileSystem::Access::read).error, DosError::file_not_found);
}

// Names found under their own upper- or lower-case spelling cost a lookup each; only other
// spellings and aliases read the directory.
TEST_F(AliasFsTest, ExactSpellingsAreFoundWithoutReadingDirectories) {
    put("home/ann/notes.txt", "n");
    put("home/ann/README", "r");
    put("home/ann/Mixed.txt", "m");
    put("home/ann/Long Name.txt", "l");
    DosFileSystem fs(root_, root_ / "home/ann");
    const uint64_t at_start = fs.directories_read();
    EXPECT_EQ(read_all(fs, "C:\\HOME\\ANN\\NOTES.TXT"), "n");
    EXPECT_EQ(read_all(fs, "README"), "r");
    EXPECT_TRUE(fs.find_first("NOTES.TXT", 0).ok());
    EXPECT_EQ(fs.directories_read(), at_start);
    EXPECT_EQ(read_all(fs, "MIXED.TXT"), "m");
    EXPECT_EQ(fs.directories_read(), at_start + 1);
    EXPECT_EQ(read_all(fs, "LONGNA~1.TXT"), "l");
    EXPECT_EQ(fs.directories_read(), at_start + 2);
    // Once found, a name is looked up under the spelling it was found with.
    EXPECT_EQ(read_all(fs, "MIXED.TXT"), "m");
    EXPECT_EQ(read_all(fs, "LONGNA~1.TXT"), "l");
    EXPECT_EQ(fs.directories_read(), at_start + 2);
}

// A directory that has not changed is read once; one that changed is read again, even when
// the change comes within the same tick of the file system's clock as the last reading.
TEST_F(AliasFsTest, ListingsAreReusedOnlyWhileTheDirectoryIsUnchanged) {
    put("dir/a.txt", "a");
    DosFileSystem fs(root_, root_);
    for (int i = 0; i < 200; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        put("dir/" + name, "");
        const std::vector<std::string> listed = listing(fs, "DIR\\F*.*");
        ASSERT_EQ(listed.size(), static_cast<size_t>(i + 1)) << "a new file was missed";
        const std::string dos = "DIR\\Z" + std::to_string(i) + ".TXT";
        ASSERT_FALSE(fs.find_first(dos, 0).ok());
        put("dir/Z" + std::to_string(i) + ".txt", "");  // mixed case: found only by reading
        ASSERT_TRUE(fs.find_first(dos, 0).ok()) << "a new file was missed";
    }
    // Settled, the directory is read once for any number of searches.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    listing(fs, "DIR\\*.*");
    const uint64_t read_before = fs.directories_read();
    for (int i = 0; i < 5; ++i) listing(fs, "DIR\\*.*");
    EXPECT_EQ(fs.directories_read(), read_before);
    put("dir/late.txt", "");
    EXPECT_EQ(listing(fs, "DIR\\L*.*"), std::vector<std::string>{"LATE.TXT"});
}

TEST(DirectoryListing, OnlyAListingReadWellAfterTheLastChangeIsReused) {
    struct Case {
        timespec mtime;
        timespec ctime;
        timespec listed_at;
        bool settled;
    };
    const Case cases[] = {
        {{100, 5}, {100, 5}, {100, 6}, false},                  // the same tick
        {{100, 5}, {100, 5}, {100, 90'000'000}, false},         // within a coarse clock's tick
        {{100, 5}, {100, 5}, {100, 200'000'000}, true},
        {{100, 5}, {101, 5}, {101, 50'000'000}, false},         // the last change counts
        {{100, 0}, {100, 0}, {101, 500'000'000}, false},        // whole seconds: two seconds
        {{100, 0}, {100, 0}, {102, 100'000'000}, true},
        {{100, 5}, {100, 5}, {99, 0}, false},                   // a clock behind the disk's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settled_before(c.mtime, c.ctime, c.listed_at), c.settled)
            << c.ctime.tv_sec << "." << c.ctime.tv_nsec << " listed at " << c.listed_at.tv_sec << "."
            << c.listed_at.tv_nsec;
    }
}

}  // namespace
}  // namespace koz::platform
