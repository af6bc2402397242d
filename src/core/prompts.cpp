#include "core/prompts.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/chars.h"
#include "core/key_input.h"
#include "core/startup.h"
#include "screen/markup_text.h"
#include "screen/screen.h"

namespace koz {

namespace {

constexpr uint8_t ctrl_p = 0x10;
constexpr uint8_t ctrl_s = 0x13;
constexpr uint8_t ctrl_x = 0x18;

bool is_control(uint8_t k) { return k < 0x20; }

// What a paste gives an answer line: its characters up to the first line end; characters
// outside ASCII and NUL are left out.
std::string paste_for_line(std::string_view pasted) {
    std::string line;
    for (const char c : pasted) {
        if (c == '\r' || c == '\n') break;
        if (c != '\0' && static_cast<unsigned char>(c) < 0x80) line += c;
    }
    return line;
}

// A paste into keys must play back as the pasted text, whole: only characters that type
// themselves qualify. A control character or line end would run as a command, a character
// outside ASCII cannot be a key, and a paste cut short would lose the rest unseen.
bool pastes_as_keys(std::string_view pasted, size_t room) {
    if (pasted.size() > room) return false;
    return std::all_of(pasted.begin(), pasted.end(), [](char c) { return c >= ' ' && c < '\x7F'; });
}

// Removes the answer's last character from input_line and from the screen.
void erase_last(Editor& e, uint8_t& length) {
    if (length == 0) return;
    e.input_line[--length] = 0;
    put_char(e, key::bs);
    put_char(e, ' ');
    put_char(e, key::bs);
}

void echo(Editor& e, uint8_t ch) {
    if (is_control(ch)) {
        use_highlight(e);
        put_char(e, static_cast<uint8_t>(ch + 0x40));
        use_normal(e);
    } else {
        put_char(e, ch);
    }
}

// The key after ^P, taken literally; nullopt when a space cancels the ^P.
std::optional<uint8_t> literal_key(Editor& e) {
    uint8_t k = get_key(e);
    while (k >= 0x80 && k != key::del) {
        // A paste is not one key: it goes nowhere, and the bell (if wanted) says so.
        if (k == key::paste) {
            e.keys.paste.clear();
            if (e.block.bell_on_error) ring_bell(e);
        }
        k = get_key(e);
    }
    if (k == key::del) return key::del_char;
    if (k == ' ') return std::nullopt;
    return control_key(k);
}

}  // namespace

void show_text_prompt(Editor& e, std::string_view prompt) {
    show_prompt(e, markup_from_text(prompt).data());
}

uint8_t read_line(Editor& e, uint8_t limit, AnswerKind kind) {
    // input_line holds 65 characters and the NUL.
    if (limit > e.input_line.size()) limit = static_cast<uint8_t>(e.input_line.size());
    uint8_t length = 0;
    e.input_line[0] = 0;
    // On a narrow screen a long answer runs on into the rows below the prompt, which the
    // redraw of the top row afterwards does not reach.
    const uint32_t row_bytes = std::max<uint32_t>(2u * e.block.screen_columns, 2u);
    // The row of the prompt's last cell: a prompt that fills its row leaves the output at
    // the start of the next.
    const uint32_t prompt_row = e.screen.output_offset < 2 ? 0 : (e.screen.output_offset - 2) / row_bytes;
    struct WindowOwed {
        Editor& e;
        uint32_t row_bytes, prompt_row;
        bool owed = false;
        void note() {
            if (e.ibm() && e.screen.output_offset / row_bytes != prompt_row) owed = true;
        }
        // Owed like a window redraw put off while keys wait, so that an error shown next
        // (which resets the redraw level) does not cancel it.
        ~WindowOwed() {
            if (owed) e.display.pending_window_redraw = 0xFF;
        }
    } window_owed{e, row_bytes, prompt_row};
    for (;;) {
        if (e.ibm()) set_hw_cursor_to_output(e);
        uint8_t k = get_key(e);
        std::optional<uint8_t> ch;
        if (k == key::bs || k == ctrl_s || k == key::del_char || k == key::del) {
            erase_last(e, length);
        } else if (k == key::paste && kind == AnswerKind::keys) {
            // Refused whole (with the bell, if wanted) rather than kept in part or as commands.
            if (pastes_as_keys(e.keys.paste, limit > length ? limit - 1u - length : 0)) {
                for (const char c : e.keys.paste) {
                    e.input_line[length++] = c;
                    echo(e, static_cast<uint8_t>(c));
                }
                e.input_line[length] = 0;
                window_owed.note();
            } else if (e.block.bell_on_error) {
                ring_bell(e);
            }
            e.keys.paste.clear();
        } else if (k == key::paste) {
            // As far as the answer has room, up to the first line end.
            for (const char c : paste_for_line(e.keys.paste)) {
                if (length + 1 >= limit) break;
                e.input_line[length++] = c;
                e.input_line[length] = 0;
                echo(e, static_cast<uint8_t>(c));
            }
            e.keys.paste.clear();
        } else if (k >= 0x80) {
            // other extended keys mean nothing here
        } else if (k == ctrl_p) {
            ch = literal_key(e);
        } else if (k == ctrl_x) {
            while (length > 0) erase_last(e, length);
        } else if (k == key::ctrl_u) {
            main_loop_reenter();
        } else if (k == key::enter) {
            e.input_line[length] = 0;
            return length;
        } else {
            ch = k;
        }
        if (!ch) continue;
        e.input_line[length++] = static_cast<char>(*ch);
        e.input_line[length] = 0;
        echo(e, *ch);
        window_owed.note();
        if (length >= limit) erase_last(e, length);
    }
}

std::optional<ParsedNumber> parse_number(const char* text) {
    size_t digits = 0;
    while (digits < 6 && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits == 6) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < digits; ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    if (value > 0xFFFF) return std::nullopt;
    return ParsedNumber{static_cast<uint16_t>(value), text + digits};
}

std::optional<uint16_t> read_number(Editor& e, uint16_t default_value) {
    if (read_line(e, number_line_limit) == 0) return default_value;
    auto n = parse_number(e.input_line.data());
    if (!n) return std::nullopt;
    return n->value;
}

}  // namespace koz
