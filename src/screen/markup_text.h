// Markup strings written as readable text. The menus, screens and prompts are kept as plain
// text in the source and turned into print_markup's bytes by the one builder here:
//
//   {  }      highlight on, highlight off
//   newline   end of row (the rest of the row is cleared)
//   spaces    a run of three or more becomes the run code and its count
//   ▲ ► ...   the PC glyphs of the control codes 0x01-0x1F (other than the line end), written
//             as their Unicode characters, become those codes
//
// Everything else is copied as it stands. A byte that would read as markup (0x80, 0xFF) can
// never come out of text: callers that need the graphics codes patch them in afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace koz {

namespace markup_detail {

// The glyphs of codes 0x00-0x1F in code page 437.
inline constexpr std::array<char32_t, 32> control_glyphs = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

constexpr uint8_t glyph_code(char32_t cp) {
    for (size_t code = 1; code < control_glyphs.size(); ++code) {
        if (code == 0x0D) continue;  // would end the row
        if (control_glyphs[code] == cp) return static_cast<uint8_t>(code);
    }
    return '?';
}

// Decodes one UTF-8 character at text[i]; i moves past it. Malformed bytes count as one.
constexpr char32_t next_code_point(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i++);
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = more == 3 ? (b & 0x07u) : more == 2 ? (b & 0x0Fu) : (b & 0x1Fu);
    for (int k = 0; k < more; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return U'?';
        cp = (cp << 6) | (byte(i++) & 0x3Fu);
    }
    return more == 0 ? U'?' : cp;
}

// Writes the markup of text to out (when not null) and returns its length, the end byte
// included.
constexpr size_t encode(std::string_view text, uint8_t* out) {
    size_t n = 0;
    auto put = [&](uint8_t b) {
        if (out) out[n] = b;
        ++n;
    };
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            size_t run = 0;
            while (i < text.size() && text[i] == ' ' && run < 255) ++run, ++i;
            if (run >= 3) {
                put(0x80);
                put(static_cast<uint8_t>(run));
            } else {
                for (size_t k = 0; k < run; ++k) put(' ');
            }
            continue;
        }
        if (c >= 0x80) {
            put(glyph_code(next_code_point(text, i)));
            continue;
        }
        ++i;
        if (c == '{') {
            put(0xFF);
            put(0x01);
        } else if (c == '}') {
            put(0xFF);
            put(0x02);
        } else if (c == '\n') {
            put(0x0D);
        } else if (c != 0) {
            put(c);
        }
    }
    put(0x00);
    return n;
}

template <size_t N>
struct Source {
    std::array<char, N> text{};
    consteval Source(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text.data(), N - 1}; }
};

}  // namespace markup_detail

// Markup built at compile time: markup_text<"{^E}  up\n">() is a std::array ending in 0x00.
template <markup_detail::Source S>
consteval auto markup_text() {
    std::array<uint8_t, markup_detail::encode(S.view(), nullptr)> out{};
    markup_detail::encode(S.view(), out.data());
    return out;
}

// The same for text made at run time.
inline std::vector<uint8_t> markup_from_text(std::string_view text) {
    std::vector<uint8_t> out(markup_detail::encode(text, nullptr));
    markup_detail::encode(text, out.data());
    return out;
}

}  // namespace koz
