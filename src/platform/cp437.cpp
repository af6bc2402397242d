/*
 * Maps each byte of the PC character set to a UTF-8 glyph through one 256-entry table, and maps a
 * typed code point back to a high code by decoding that same table's upper half, so both
 * directions always agree. decode_utf8 reads only the first character of its input and reports how
 * many bytes it took, so a caller can walk a buffer that may end in the middle of a character: it
 * waits for more bytes on incomplete, drops length bytes on invalid and carries on.
 */
#include "platform/cp437.h"

#include <array>

namespace koz::platform {

namespace {

// clang-format off
constexpr std::array<std::string_view, 256> glyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 00
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 10
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  // 20
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  // 30
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  // 40
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 50
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",  // 60
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",  // 70
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 80
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 90
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // A0
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // B0
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // C0
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // D0
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // E0
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\xC2\xA0",  // F0
};
// clang-format on

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// Any uint8_t indexes one of the 256 entries, so no range check is needed.
std::string_view cp437_to_utf8(uint8_t code) { return glyphs[code]; }

std::optional<uint8_t> utf8_to_cp437_high(char32_t cp) {
    // Codes below 0x80 are never searched, so ASCII input never reaches the table and the glyphs
    // of 0x00-0x7F never become control codes.
    if (cp < 0x80) return std::nullopt;
    // Only typed input comes here, one key at a time, so a scan of 128 entries is cheap.
    for (unsigned code = 0x80; code <= 0xFF; ++code) {
        // Each entry is decoded from the table itself, so no second table can drift out of step;
        // the first code whose glyph matches is returned.
        Utf8Step step = decode_utf8(glyphs[code]);
        if (step.code_point == cp) return static_cast<uint8_t>(code);
    }
    return std::nullopt;
}

Utf8Step decode_utf8(std::string_view bytes) {
    using Status = Utf8Step::Status;
    // front() requires a non-empty view; the header makes that the caller's duty.
    const auto lead = static_cast<unsigned char>(bytes.front());
    if (lead < 0x80) return {Status::ok, lead, 1};

    std::size_t need = 0;
    char32_t cp = 0;
    char32_t min_cp = 0;
    // Leads 0xC0 and 0xC1 are absent because every two-byte form they start is overlong; leads
    // above 0xF4 could only give values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2, cp = lead & 0x1Fu, min_cp = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3, cp = lead & 0x0Fu, min_cp = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4, cp = lead & 0x07u, min_cp = 0x10000;
    } else {
        return {Status::invalid, 0, 1};  // stray continuation byte or a lead never used
    }

    std::size_t i = 1;
    // The loop also stops at the end of bytes: for the two bytes E2 82, i ends at 2 with need 3,
    // so the result is incomplete with length 2.
    for (; i < need && i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The byte that breaks the sequence may start the next character; keep it.
        if (!is_continuation(c)) return {Status::invalid, 0, i};
        cp = (cp << 6) | (c & 0x3Fu);
    }
    if (i < need) return {Status::incomplete, 0, i};
    // Overlong longer forms pass the lead test and are caught here, such as E0 80 80, which gives
    // 0, below min_cp 0x800; the whole need bytes are then discarded.
    if (cp < min_cp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {Status::invalid, 0, need};
    }
    return {Status::ok, cp, need};
}

}  // namespace koz::platform
