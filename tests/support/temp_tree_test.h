// A test with a fresh folder of its own under the system's temporary directory: put files in
// it, read them back, list it. The folder goes when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/host_files.h"

namespace koz::test {

class TempTreeTest : public ::testing::Test {
protected:
    explicit TempTreeTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root_ = std::filesystem::canonical(templ);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void put(const std::string& rel, const std::string& bytes) { write_host_file(root_ / rel, bytes); }
    std::string get(const std::string& rel) const { return read_host_file(root_ / rel); }
    std::set<std::string> names_in(const std::string& rel) const { return names_in_folder(root_ / rel); }

    std::filesystem::path root_;

private:
    std::string prefix_;
};

}  // namespace koz::test
