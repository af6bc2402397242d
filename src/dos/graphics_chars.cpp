// Alt-G: the table of graphics characters. Text code 0x80 + i stands for the PC character in
// entry i; the screen shows the table, a key inserts its entry, "=" changes one, "-" frees them.
#include <algorithm>
#include <string>
#include <vector>

#include "buffer/text_buffer.h"
#include "platform/chars.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "core/prompts.h"
#include "edit/insert_delete.h"
#include "screen/markup_text.h"
#include "screen/screen.h"
#include "screen/split_screen.h"

namespace koz {

namespace {

constexpr uint8_t last_changeable = 30;  // entry 31 ("6") is not offered for change
constexpr char slot = '\x01';            // where an entry's character goes in the screen

// A-Z are entries 0-25, 1-6 entries 26-31; nothing else names an entry.
int entry_of_key(uint8_t k) {
    k = ascii_upper(k);
    if (k >= 'A' && k <= 'Z') return k - 'A';
    if (k >= '1' && k <= '6') return 26 + (k - '1');
    return -1;
}

bool text_uses(const FileState& f, uint8_t code) {
    if (f.text == nullptr) return false;
    for (TextPos p = f.text_start; p <= f.before_end && p >= f.text_start; ++p)
        if (f.text[p] == code) return true;
    for (TextPos p = f.after_start; p <= f.text_end; ++p)
        if (f.text[p] == code) return true;
    return false;
}

// An entry the text still uses keeps its character: freed, the text would show and be saved
// with the stand-in character instead of its own.
bool may_free(const Editor& e, size_t index) {
    const auto code = static_cast<uint8_t>(first_graphics_code + index);
    return !text_uses(e.file, code) && !(e.two_files && text_uses(e.other_file, code));
}

std::string graphics_screen_text() {
    std::string s = "             = {change graphic}                        - {clear all}\n";
    const char* rows[] = {"ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "YZ12345"};
    for (const char* keys : rows) {
        s += "  ";
        for (const char* k = keys; *k; ++k) {
            s += k == keys ? " " : "     ";
            s += *k;
            s += "  ";
            s += slot;
        }
        if (keys[0] == 'Y') s += std::string("     (6  ") + slot + ")";
        s += "\n";
    }
    return s;
}

// Shows the table at the first text row; returns the rows it fills.
int show_graphics_screen(Editor& e) {
    static const std::string text = graphics_screen_text();
    std::vector<uint8_t> screen = markup_from_text(text);
    size_t next = 0;
    for (size_t i = 0; i < screen.size() && next < e.block.graphics_table.size(); ++i) {
        uint8_t& b = screen[i];
        if (b == markup::spaces || b == markup::mark) {
            ++i;  // the count or the mark's kind
            continue;
        }
        if (b != static_cast<uint8_t>(slot)) continue;
        const uint8_t c = e.block.graphics_table[next++];
        // The markup's own control bytes never appear as characters.
        b = c == graphics_entry_free ? ' ' : c == first_graphics_code ? 'C' : c;
    }
    show_top_text(e, screen.data());
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// On a short split screen the table ran on into the lower window, which is drawn again.
void leave_graphics_screen(Editor& e, int rows) {
    redraw_lower_if_covered(e, rows);
    request_redraw(e, level_window);
}

// While the new character is awaited a terminal gives typed PC characters (such as ╬) as their
// codes; the switch is undone on every way out.
class PcCharacters {
public:
    explicit PcCharacters(Editor& e) : e_(e) { e_.platform.accept_pc_characters(true); }
    ~PcCharacters() { e_.platform.accept_pc_characters(false); }
    PcCharacters(const PcCharacters&) = delete;
    PcCharacters& operator=(const PcCharacters&) = delete;

private:
    Editor& e_;
};

// "=": which entry, then its new character (CR frees it).
void change_entry(Editor& e) {
    PcCharacters pc(e);
    for (;;) {
        show_text_prompt(e, "Change graphic {(A-5,128-254)}: ");
        const uint8_t k = ascii_upper(get_key(e));
        if (leaves_prompt(k)) return;
        if (k >= 0x20 && k < 0x7F) put_char(e, k);
        put_char(e, '=');
        const int index = entry_of_key(k);
        if (index < 0 || index > last_changeable) continue;
        for (;;) {
            const uint8_t c = get_key(e);
            if (leaves_prompt(c)) return;
            if (c == key::enter) {
                if (may_free(e, static_cast<size_t>(index))) e.block.graphics_table[static_cast<size_t>(index)] = graphics_entry_free;
                return;
            }
            if (c >= 0x80) {
                e.block.graphics_table[static_cast<size_t>(index)] = c;
                return;
            }
        }
    }
}

}  // namespace

void cmd_graphics_char(Editor& e, uint8_t) {
    auto& table = e.block.graphics_table;
    for (uint8_t entry : table) {
        if (entry < first_graphics_code) {
            e.set_error(err_general);  // a damaged table
            return;
        }
    }
    for (;;) {
        const int rows = show_graphics_screen(e);
        for (;;) {
            const uint8_t k = get_key(e);
            if (k == key::esc || k == ' ') {
                leave_graphics_screen(e, rows);
                return;
            }
            if (k == '-') {
                for (size_t i = 0; i <= last_changeable; ++i)
                    if (may_free(e, i)) table[i] = graphics_entry_free;
                leave_graphics_screen(e, rows);
                return;
            }
            if (k == '=') {
                change_entry(e);
                break;
            }
            const int index = entry_of_key(k);
            if (index < 0 || table[static_cast<size_t>(index)] == graphics_entry_free) continue;
            type_char(e, static_cast<uint8_t>(first_graphics_code + index));
            leave_graphics_screen(e, rows);
            return;
        }
    }
}

}  // namespace koz
