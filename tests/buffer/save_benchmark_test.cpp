// A benchmark to run by hand, not a timed test:
//   build/test/koz_tests --gtest_also_run_disabled_tests --gtest_filter='*SaveInABigFolder*'
// It saves a 60 KB file with ^KS in an empty folder and in one of 5,000 entries (half of them
// with long names, reached through aliases), both a file with an 8.3 name and one reached
// through its alias, and prints the time per save and the number of directories read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_fs.h"
#include "support/editor_harness.h"

namespace koz {
namespace {

namespace fs = std::filesystem;

struct SaveTiming {
    double median_ms = 0;
    double directories_read_per_save = 0;
};

SaveTiming time_saves(test::EditorHarness& h, const std::string& folder, const std::string& file, int saves) {
    h.e.file.file_name.fill(0);
    const std::string name = "C:\\" + folder + "\\" + file;
    std::copy(name.begin(), name.end(), h.e.file.file_name.begin());
    std::vector<double> ms;
    const uint64_t read_before = h.platform.files().directories_read();
    for (int i = 0; i < saves; ++i) {
        // The pause of a user between two saves: the folder's last change has settled.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        h.e.file.modified = 0xFF;
        h.press(0x0B);  // ^KS
        h.type("S");
        const auto start = std::chrono::steady_clock::now();
        h.run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        EXPECT_EQ(h.e.error_code, 0);
    }
    std::sort(ms.begin(), ms.end());
    const uint64_t read = h.platform.files().directories_read() - read_before;
    return {ms[ms.size() / 2], static_cast<double>(read) / saves};
}

TEST(SaveBenchmark, DISABLED_SaveInABigFolder) {
    test::EditorHarness h;
    const fs::path root = h.platform.root();
    fs::create_directories(root / "empty");
    fs::create_directories(root / "full");
    char name[64];
    for (int i = 0; i < 2500; ++i) {
        std::snprintf(name, sizeof name, "f%05d.txt", i);
        std::ofstream(root / "full" / name) << "x";
        std::snprintf(name, sizeof name, "A long file name %05d.markdown", i);
        std::ofstream(root / "full" / name) << "x";
    }
    std::string text;
    while (text.size() < 60 * 1024) text += "A line of some sixty characters of text, to fill the file.\r\n";
    for (const char* folder : {"empty", "full"}) {
        std::ofstream(root / folder / "notes.txt", std::ios::binary) << text;
        std::ofstream(root / folder / "My Notes.txt", std::ios::binary) << text;
    }

    ASSERT_TRUE(h.start("EMPTY\\NOTES.TXT"));
    constexpr int saves = 25;
    for (const char* file : {"NOTES.TXT", "MYNOTE~1.TXT", "NOTES.TXT", "MYNOTE~1.TXT"}) {
        const SaveTiming empty = time_saves(h, "EMPTY", file, saves);
        const SaveTiming full = time_saves(h, "FULL", file, saves);
        std::cout << "[ bench    ] ^KS of " << file << ", " << text.size() << " bytes, median of " << saves
                  << ": empty folder " << empty.median_ms << " ms (" << empty.directories_read_per_save
                  << " directory reads per save), 5,000 entries " << full.median_ms << " ms ("
                  << full.directories_read_per_save << " directory reads per save), ratio "
                  << full.median_ms / empty.median_ms << "\n";
    }
    EXPECT_EQ(fs::file_size(root / "full" / "notes.txt"), text.size());
}

}  // namespace
}  // namespace koz
