// Texts written byte for byte into a file's buffer, with '|' for the cursor, and read back the
// same way: the shape most editing tests state their cases in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "buffer/text_buffer.h"

namespace koz::test {

// Stores the text with the cursor at '|' (at the end when there is none), each other character
// as the byte code(c) gives, so that a test can write markers as letters. Line numbers and the
// rest of the file's state are the caller's.
template <class Code>
void lay_out_coded_text(FileState& f, std::string_view with_cursor, Code code) {
    buffer_reset(f);
    TextPos cursor = 0;
    for (char c : with_cursor) {
        if (c == '|')
            cursor = f.before_end + 1;
        else
            ASSERT_TRUE(put_before(f, code(c))) << with_cursor;
    }
    if (with_cursor.find('|') != std::string_view::npos) move_back_to(f, cursor);
}

// Stores `before` ahead of the cursor and `after` behind it, byte for byte (no packing).
inline void lay_out_around_cursor(FileState& f, std::span<const uint8_t> before, std::span<const uint8_t> after) {
    buffer_reset(f);
    for (const uint8_t c : before) ASSERT_TRUE(put_before(f, c));
    for (auto it = after.rbegin(); it != after.rend(); ++it) ASSERT_TRUE(put_after(f, *it));
}
inline void lay_out_around_cursor(FileState& f, std::string_view before, std::string_view after) {
    auto bytes = [](std::string_view s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
    lay_out_around_cursor(f, bytes(before), bytes(after));
}

// Stores the bytes as given (a byte 0xA0-0xFF is a packed pair) with the cursor at '|', and
// recounts the line number. The rest of the file's state is the caller's.
inline void lay_out_text(FileState& f, std::string_view with_cursor, uint8_t page_length) {
    ASSERT_NE(with_cursor.find('|'), std::string_view::npos) << with_cursor;
    lay_out_coded_text(f, with_cursor, [](char c) { return static_cast<uint8_t>(c); });
    recount_lines(f, page_length);
}

// The stored bytes with '|' at the cursor.
inline std::string text_with_cursor(const FileState& f) {
    std::string s(reinterpret_cast<const char*>(f.text + f.text_start), f.before_end + 1 - f.text_start);
    s += '|';
    s.append(reinterpret_cast<const char*>(f.text + f.after_start), f.text_end + 1 - f.after_start);
    return s;
}

// Packed pairs written out as their character and a space.
inline std::string expand_pairs(std::string_view stored) {
    std::string s;
    for (char c : stored) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0xA0) {
            s += static_cast<char>(b & 0x7F);
            s += ' ';
        } else {
            s += c;
        }
    }
    return s;
}

}  // namespace koz::test
