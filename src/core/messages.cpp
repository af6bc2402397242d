/*
 * Reports editor errors and asks yes/no questions on the prompt row. show_error looks up the
 * message for error_code, builds a markup string from it, prints it highlighted, then waits for
 * Esc or space before asking for a redraw. ask_question reads its answer through ask_yes_no.
 */
#include "core/messages.h"

#include <array>
#include <string>

#include "core/key_input.h"
#include "core/macro_keys.h"
#include "core/prompts.h"
#include "screen/screen.h"

namespace koz {

namespace {

constexpr std::array<std::string_view, 10> messages{
    "", "Out of Memory", "Invalid Key", "I/O Error", "Not Found",
    "Error", "Error", "Error", "Syntax Error", "Cannot Reformat",
};

constexpr uint8_t blink = 0x80;
constexpr int blanks_before_message = 29;

}  // namespace

// Codes past the table, such as 12, give "" just as code 0 does.
std::string_view error_message(uint8_t code) { return code < messages.size() ? messages[code] : ""; }

void show_error(Editor& e) {
    // Every error ends a running macro.
    stop_macro_on_error(e);
    // Clears the pending redraw level first, so silent codes end up owing only the window and
    // print nothing.
    request_redraw(e, level_none);
    if (e.error_code >= err_silent) {
        request_redraw(e, level_window);
        return;
    }
    if (e.block.bell_on_error) ring_bell(e);

    // Message text is plain ASCII, so it never collides with the markup bytes.
    std::array<uint8_t, 64> s{};
    // The longest message, "Cannot Reformat", needs 2 + 4 + 15 + 4 + 1 + 1 = 27 bytes, well inside
    // the 64.
    size_t n = 0;
    s[n++] = markup::spaces;
    s[n++] = blanks_before_message;
    auto add = [&](std::string_view text) {
        for (char c : text) s[n++] = static_cast<uint8_t>(c);
    };
    add("[[[ ");
    add(error_message(e.error_code));
    add(" ]]]");
    s[n++] = markup::line_end;
    s[n] = markup::end;

    position(e, first_text_row(e), 0);
    use_highlight(e);  // on the terminal this is reverse video, its form of blinking
    if (e.ibm()) e.screen.current_attribute |= blink;
    print_markup(e, s.data());
    use_normal(e);
    wait_esc_or_space(e);
    // These two errors may have left the text out of step with the screen, so they owe the whole
    // window; the others repaint only the top row.
    if (e.error_code == err_out_of_memory || e.error_code == err_cannot_reformat)
        request_redraw(e, level_window);
    else
        redraw_top_row(e);
}

bool ask_question(Editor& e, std::string_view question) {
    show_text_prompt(e, std::string(question) + "{(Y/N)}: ");
    return ask_yes_no(e);
}

}  // namespace koz
