// cmake --install puts the programs and their manual pages where a Linux system looks for them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace koz::e2e {
namespace {

TEST(Install, ProgramsAndManualPagesUnderThePrefix) {
    // The process id keeps this prefix apart from other test runs.
    const std::filesystem::path prefix =
        std::filesystem::temp_directory_path() / ("koz-install-" + std::to_string(getpid()));
    // "echo rc=$?" puts the exit status into the captured text.
    const std::string out = run_capture(quote(KOZ_CMAKE) + " --install " + quote(KOZ_BUILD_DIR) + " --prefix " +
                                        quote(prefix.string()) + " 2>&1; echo rc=$?");
    ASSERT_NE(out.find("rc=0"), std::string::npos) << out;
    std::vector<std::string> programs = {"koz"};
    // kinstall is checked only when the build installs it.
    if (KOZ_INSTALLS_KINSTALL) programs.push_back("kinstall");
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const auto binary = prefix / "bin" / program;
        // access returns 0 only if the file exists and is executable.
        EXPECT_EQ(access(binary.c_str(), X_OK), 0);
        const auto page = prefix / "share/man/man1" / (program + ".1");
        ASSERT_TRUE(std::filesystem::exists(page));
        // Rendered without a single warning from the formatter.
        const std::string warnings =
            run_capture("MANWIDTH=80 man --warnings -E UTF-8 -l " + quote(page.string()) + " 2>&1 >/dev/null");
        // Standard error goes into the capture and standard output is discarded, so any text here
        // is a warning.
        EXPECT_EQ(warnings, "");
        const std::string text = run_capture("MANWIDTH=80 man -E UTF-8 -l " + quote(page.string()) + " 2>/dev/null");
        for (const char* section : {"SYNOPSIS", "KEYS", "FILES AND DOS NAMES", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES"})
            EXPECT_NE(text.find(section), std::string::npos) << section;
    }
    // An earlier failed ASSERT returns before this line and leaves the prefix behind.
    std::filesystem::remove_all(prefix);
}

}  // namespace
}  // namespace koz::e2e
