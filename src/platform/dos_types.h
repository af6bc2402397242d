// Plain DOS-shaped value types shared by the platform layer and the editor.
#pragma once

#include <cstdint>
#include <string>

namespace koz::platform {

// DOS extended error codes, as the INT 21h functions return them with carry set.
enum class DosError : uint16_t {
    none = 0,
    invalid_function = 1,
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    invalid_handle = 6,
    insufficient_memory = 8,
    invalid_block = 9,
    invalid_drive = 15,
    no_more_files = 18,
    write_fault = 29,
    read_fault = 30,
};

inline constexpr uint8_t attr_directory = 0x10;

// The result of a DOS call: a value, or the error the call returned with carry set.
template <typename T>
struct DosResult {
    T value{};
    DosError error = DosError::none;
    bool ok() const { return error == DosError::none; }
    static DosResult fail(DosError e) { return DosResult{T{}, e}; }
};

// One directory-search result, as find first / find next leave it in the DTA.
struct FindRecord {
    std::string name;  // 8.3 DOS name in upper case, e.g. "NOTES.TXT"
    uint32_t size = 0;
    uint8_t attributes = 0;
};

// A BIOS keyboard event: character code and scan code (character 0 = extended key).
struct BiosKey {
    uint8_t ch = 0;
    uint8_t scan = 0;
    friend bool operator==(const BiosKey&, const BiosKey&) = default;
};

}  // namespace koz::platform
