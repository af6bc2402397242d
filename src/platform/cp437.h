// The PC character set (code page 437) and the UTF-8 the terminal speaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace koz::platform {

// The glyph of a PC character as UTF-8. Every code has a visible glyph (0x00 is a
// space), so the result never contains a control byte.
std::string_view cp437_to_utf8(uint8_t code);

// The code 0x80-0xFF whose glyph is `cp`, or nullopt. ASCII and the glyphs of the
// control codes are not looked up: typed input must not turn into control keys.
std::optional<uint8_t> utf8_to_cp437_high(char32_t cp);

// One step of UTF-8 decoding at the front of a byte string.
struct Utf8Step {
    enum class Status { ok, incomplete, invalid };
    Status status = Status::invalid;
    char32_t code_point = 0;  // valid when status is ok
    // ok: bytes of the character; invalid: bytes to discard (at least 1, never a byte
    // that could start the next character); incomplete: bytes seen so far.
    std::size_t length = 0;
};

// Decodes the first character of a non-empty `bytes`. Overlong forms, surrogates and
// values above U+10FFFF are invalid.
Utf8Step decode_utf8(std::string_view bytes);

}  // namespace koz::platform
