// Whole files read and replaced with host file I/O. Replacing never destroys the old
// file: the new bytes go to a temporary file beside it, which is renamed over it only
// when complete and carries the old file's permission bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace koz::installer {

enum class ReadStatus { ok, not_found, read_error };

struct FileRead {
    ReadStatus status = ReadStatus::not_found;
    std::vector<uint8_t> bytes;
};

// Reads up to `limit` bytes. Only a regular file is opened (a FIFO or device would
// block or never end): anything else counts as not found.
FileRead read_file(const std::string& path, size_t limit = SIZE_MAX);

// False on any failure, with the old file (if any) as it was. A symbolic link is
// followed, so the file it names is replaced and the link stays.
bool replace_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace koz::installer
