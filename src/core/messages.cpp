#include "core/messages.h"

#include <array>
#include <vector>

#include "core/key_input.h"
#include "screen/screen.h"

namespace koz {

namespace {
constexpr uint8_t markup_spaces = 0x80;
constexpr uint8_t markup_mark = 0xFF;
constexpr uint8_t markup_on = 0x01;
constexpr uint8_t markup_off = 0x02;

constexpr std::array<std::string_view, 10> messages{
    "", "Out of Memory", "Invalid Key", "I/O Error", "Not Found",
    "Error", "Error", "Error", "Syntax Error", "Cannot Reformat",
};
}  // namespace

std::string_view error_message(uint8_t code) { return code < messages.size() ? messages[code] : ""; }

void show_error(Editor& e) {
    if (e.screen.output_suppressed) {
        e.screen.output_suppressed = 0;
        request_redraw(e, 0xFF);
    }
    request_redraw(e, 0);
    e.keys.macro_playing = false;
    if (e.error_code >= err_silent) {
        request_redraw(e, 0xFF);
        return;
    }
    if (e.block.bell_on_error) ring_bell(e);
    std::vector<uint8_t> s{markup_spaces, 29};
    for (char c : std::string_view("[[[ ")) s.push_back(static_cast<uint8_t>(c));
    for (char c : error_message(e.error_code)) s.push_back(static_cast<uint8_t>(c));
    for (char c : std::string_view(" ]]]")) s.push_back(static_cast<uint8_t>(c));
    s.push_back(0x0D);
    s.push_back(0);
    position(e, 1 + (e.block.default_ruler ? 1 : 0), 0);
    use_highlight(e);
    e.screen.current_attribute |= 0x80;  // blinking on direct video
    print_markup_line(e, s.data());
    use_normal(e);
    wait_esc_or_space(e);
    if (e.error_code == err_out_of_memory || e.error_code == err_cannot_reformat)
        request_redraw(e, 0xFF);
    else
        redraw_top_row(e);
}

bool ask_question(Editor& e, std::string_view question) {
    std::vector<uint8_t> s;
    for (char c : question) s.push_back(static_cast<uint8_t>(c));
    for (uint8_t c : {markup_mark, markup_on}) s.push_back(c);
    for (char c : std::string_view("(Y/N)")) s.push_back(static_cast<uint8_t>(c));
    for (uint8_t c : {markup_mark, markup_off}) s.push_back(c);
    for (char c : std::string_view(": ")) s.push_back(static_cast<uint8_t>(c));
    s.push_back(0);
    show_prompt(e, s.data());
    return ask_yes_no(e);
}

}  // namespace koz
