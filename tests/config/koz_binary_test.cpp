#include "config/installation_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/host_files.h"

namespace koz {
namespace {

std::vector<uint8_t> read_file(const char* path) {
    const std::string bytes = test::read_host_file(path);
    return {bytes.begin(), bytes.end()};
}

// The installer finds the block by its key, so the key must be unique in the program.
TEST(KozBinary, HoldsTheKeyOnceFollowedByTheDefaults) {
    const std::vector<uint8_t> file = read_file(KOZ_BINARY);
    ASSERT_FALSE(file.empty()) << KOZ_BINARY;

    std::vector<size_t> found;
    for (auto it = file.begin();
         (it = std::search(it, file.end(), block_key.begin(), block_key.end())) != file.end();
         ++it) {
        found.push_back(static_cast<size_t>(it - file.begin()));
    }
    ASSERT_EQ(found.size(), 1u);

    const KozData defaults = default_koz_data();
    ASSERT_LE(found[0] + sizeof(KozData), file.size());
    EXPECT_EQ(0, std::memcmp(file.data() + found[0], &defaults, sizeof(KozData)));
}

}  // namespace
}  // namespace koz
