/*
 * Turns PC text attribute bytes into SGR escape sequences for four depths of terminal colour.
 * rendition_of splits an attribute into colour parameters and bold, underline, reverse and blink
 * flags; append_attribute_change compares the renditions of the old and new attribute and writes
 * only what differs, or the full reset sequence from append_attribute_sgr when that is no longer.
 * The 256-colour choices in nearest_indexes are worked out at compile time from the VGA palette.
 */
#include "platform/colour_map.h"

#include <array>
#include <string>
#include <string_view>

namespace koz::platform {

namespace {

struct Rgb {
    int r, g, b;
};

// The VGA text-mode palette: the colours a PC shows.
constexpr std::array<Rgb, 16> vga_palette{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// Index 16-231 is a 6x6x6 cube, 232-255 a grey ramp. For example, 21 gives i = 5, so {0, 0, 255},
// and 255 gives grey 238. Below 16, i would be negative.
constexpr Rgb indexed_colour(int index) {
    if (index >= 232) {
        const int grey = 8 + 10 * (index - 232);
        return {grey, grey, grey};
    }
    constexpr std::array<int, 6> levels{0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return {levels[i / 36], levels[i / 6 % 6], levels[i % 6]};
}

// Squared distance, which is enough for comparing and needs no root; at most 3 x 255 x 255 fits an
// int.
constexpr int distance(Rgb a, Rgb b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The nearest of the fixed colours 16-255 (the first 16 follow the terminal's theme).
constexpr std::array<int, 16> nearest_indexes = [] {
    std::array<int, 16> result{};
    for (std::size_t c = 0; c < vga_palette.size(); ++c) {
        // The strict < keeps the lowest index on a tie. VGA blue {0, 0, 0xAA} ends at 19 {0, 0,
        // 175}, distance 25.
        int best = 16;
        for (int i = 17; i < 256; ++i) {
            if (distance(indexed_colour(i), vga_palette[c]) < distance(indexed_colour(best), vga_palette[c]))
                best = i;
        }
        result[c] = best;
    }
    return result;
}();


// PC colours run blue-green-red in their low bits, ANSI colours red-green-blue.
int ansi_colour(unsigned pc) { return static_cast<int>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2)); }

// `layer` is "38" for the foreground, "48" for the background.
void append_palette_colour(std::string& out, std::string_view layer, unsigned pc, ColourMode mode) {
    // The leading ';' follows the "0" that append_attribute_sgr has already written; rendition_of
    // strips it again.
    out += ';';
    out += layer;
    if (mode == ColourMode::direct) {
        const Rgb c = vga_palette[pc];
        out += ";2;";
        append_number(out, c.r);
        out += ';';
        append_number(out, c.g);
        out += ';';
        append_number(out, c.b);
    } else {
        out += ";5;";
        append_number(out, nearest_indexes[pc]);
    }
}

// The parts of an attribute a terminal draws, each with the SGR parameters that set it.
struct Rendition {
    std::string fg, bg;  // colour parameters ("" in monochrome)
    bool bold = false, underline = false, reverse = false, blink = false;
};

Rendition rendition_of(uint8_t attribute, ColourMode mode) {
    const unsigned fg = attribute & 0x0Fu;
    // Bit 7 is blink, so only three bits make the background.
    const unsigned bg = (attribute >> 4) & 7u;
    Rendition r;
    r.blink = (attribute & 0x80) != 0;
    switch (mode) {
        case ColourMode::monochrome:
            // These rules must match the monochrome case of append_attribute_sgr, or a change
            // would be judged against the wrong look.
            r.reverse = bg != 0;
            r.bold = (fg & 8u) != 0;
            r.underline = bg == 0 && (fg & 7u) == 1;
            break;
        case ColourMode::ansi16:
            // Bright colours use 90-97. For example, 0x0C gives 90 + ansi_colour(4) = 91, and 0x01
            // gives 34.
            r.fg = std::to_string((fg & 8u) != 0 ? 90 + ansi_colour(fg & 7u) : 30 + ansi_colour(fg));
            r.bg = std::to_string(40 + ansi_colour(bg));
            break;
        case ColourMode::indexed256:
        case ColourMode::direct:
            append_palette_colour(r.fg, "38", fg, mode);
            append_palette_colour(r.bg, "48", bg, mode);
            // Without the ';' the strings join like the ansi16 numbers in append_attribute_change.
            r.fg.erase(0, 1);  // the leading ';'
            r.bg.erase(0, 1);
            break;
    }
    return r;
}

void append_flag(std::string& params, bool from, bool to, std::string_view on, std::string_view off) {
    // A parameter is written only when the flag flips, as its on or off code.
    if (from == to) return;
    params += ';';
    params += to ? on : off;
}

}  // namespace

int erase_colour(uint8_t attribute, ColourMode mode) {
    // Bold alone does not change how an erased cell looks, so every plain monochrome attribute
    // gets key 0.
    if (mode == ColourMode::monochrome) {
        const Rendition r = rendition_of(attribute, mode);
        return r.reverse || r.underline ? -1 : 0;
    }
    // In colour modes an erased cell shows the background, so the key is that colour, 0-7.
    return (attribute >> 4) & 7;
}

void append_attribute_change(std::string& out, int from, uint8_t to, ColourMode mode) {
    // When the terminal's state is not known, only a full reset sequence is sure to be right.
    if (from < 0) {
        append_attribute_sgr(out, to, mode);
        return;
    }
    const Rendition a = rendition_of(static_cast<uint8_t>(from), mode);
    const Rendition b = rendition_of(to, mode);
    std::string params;
    if (a.fg != b.fg) params += ';' + b.fg;
    if (a.bg != b.bg) params += ';' + b.bg;
    // Turning bold off also ends faint; nothing here sets faint.
    append_flag(params, a.bold, b.bold, "1", "22");
    append_flag(params, a.underline, b.underline, "4", "24");
    append_flag(params, a.reverse, b.reverse, "7", "27");
    append_flag(params, a.blink, b.blink, "5", "25");
    if (params.empty()) return;
    std::string fresh;
    append_attribute_sgr(fresh, to, mode);
    // The change sequence is "\x1B[" plus params without its first ';' plus 'm', which is
    // params.size() + 2. For example, "\x1B[0;7m" (6) loses to "\x1B[27m" (5).
    if (fresh.size() <= params.size() + 2) {
        out += fresh;
        return;
    }
    out += "\x1B[";
    out.append(params, 1);
    out += 'm';
}

void append_attribute_sgr(std::string& out, uint8_t attribute, ColourMode mode) {
    const unsigned fg = attribute & 0x0Fu;
    const unsigned bg = (attribute >> 4) & 7u;
    // The leading 0 clears everything first; a plain monochrome attribute yields just "\x1B[0m".
    out += "\x1B[0";
    switch (mode) {
        case ColourMode::monochrome:
            // A monochrome PC shows any background as reverse video, the bright bit as bold and
            // blue on black underlined.
            if (bg != 0) out += ";7";
            if ((fg & 8u) != 0) out += ";1";
            // For example, 0x01 gets ";4", and 0x09 gets ";1;4".
            if (bg == 0 && (fg & 7u) == 1) out += ";4";
            break;
        case ColourMode::ansi16:
            out += ';';
            append_number(out, (fg & 8u) != 0 ? 90 + ansi_colour(fg & 7u) : 30 + ansi_colour(fg));
            out += ';';
            append_number(out, 40 + ansi_colour(bg));
            break;
        case ColourMode::indexed256:
        case ColourMode::direct:
            append_palette_colour(out, "38", fg, mode);
            append_palette_colour(out, "48", bg, mode);
            break;
    }
    if ((attribute & 0x80) != 0) out += ";5";
    out += 'm';
}

void append_number(std::string& out, int n) {
    char digits[12];
    int len = 0;
    auto u = static_cast<unsigned>(n);
    // Digits are collected lowest first and then copied out in reverse: 238 is stored "832" and
    // written "238". Twelve places hold any 32-bit value.
    do {
        digits[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (len > 0) out += digits[--len];
}

}  // namespace koz::platform
