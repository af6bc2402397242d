// What find and replace remember between commands. It belongs to the editor, not to a file,
// so a search can be repeated after switching files.
#pragma once

#include <array>
#include <cstdint>

namespace koz {

struct FindState {
    static constexpr uint8_t max_length = 65;

    uint8_t find_length = 0;  // 0: no search string, Repeat does nothing
    // Upper case when entered with case folding on.
    std::array<uint8_t, max_length> find_string{};
    uint8_t replace_length = 0;
    std::array<uint8_t, max_length> replace_string{};
    bool replace_mode = false;  // what Repeat repeats
    bool ignore_case = false;
    bool search_backward = false;
    bool ask_each = true;  // cleared by the answer "*"
};

}  // namespace koz
