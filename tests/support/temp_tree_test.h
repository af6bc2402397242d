// A test with a fresh folder of its own under the system's temporary directory: put files in
// it, read them back, list it. The folder goes when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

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

    void put(const std::string& rel, const std::string& bytes) {
        const std::filesystem::path p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string get(const std::string& rel) const {
        std::ifstream in(root_ / rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::set<std::string> names_in(const std::string& rel) const {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(root_ / rel)) {
            out.insert(e.path().filename().string());
        }
        return out;
    }

    std::filesystem::path root_;

private:
    std::string prefix_;
};

}  // namespace koz::test
