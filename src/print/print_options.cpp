#include <string>

#include "core/prompts.h"
#include "platform/chars.h"
#include "print/print_job.h"

namespace koz::print {

namespace {

using namespace print_flag;

constexpr uint16_t page_options_refused = no_pages;

// The number right after an option letter, 0-255; nullopt when there is none or it is larger.
// `at` moves past the digits.
std::optional<uint8_t> option_number(std::string_view answer, size_t& at) {
    // parse_number wants a terminated string and reads at most six digits' worth.
    std::string rest(answer.substr(at, 8));
    auto n = parse_number(rest.c_str());
    if (!n || n->value > 255) return std::nullopt;
    at += static_cast<size_t>(n->next - rest.c_str());
    return static_cast<uint8_t>(n->value);
}

// The number of a page option (@, #, =): 1-255, and only where page options are allowed.
std::optional<uint8_t> page_option_number(const PrintOptions& o, std::string_view answer, size_t& at) {
    if (o.flags & page_options_refused) return std::nullopt;
    auto n = option_number(answer, at);
    if (!n || *n == 0) return std::nullopt;
    return n;
}

}  // namespace

PrintOptions default_print_options(const Editor& e) {
    PrintOptions o;
    o.flags = e.cur_page_length == 0 ? no_pages : 0;
    o.left_margin = e.block.left_margin_print;
    o.top_margin = e.block.top_margin;
    return o;
}

std::optional<PrintOptions> parse_print_options(std::string_view answer, PrintOptions o) {
    size_t at = 0;
    while (at < answer.size()) {
        const char c = ascii_upper(answer[at++]);
        switch (c) {
        case ' ': break;
        case 'B':
            if (o.flags & (header | start_page_set)) return std::nullopt;
            // D and P given before B do not apply to the block.
            o.flags = static_cast<uint16_t>((o.flags & (show_controls | append)) | block_only | no_pages);
            break;
        case 'D': o.flags |= double_spacing; break;
        case 'P': o.flags |= pause; break;
        case '^': o.flags |= show_controls; break;
        case 'T':
        case 'L':
        case '*': {
            auto n = option_number(answer, at);
            if (!n) return std::nullopt;
            (c == 'T' ? o.top_margin : c == 'L' ? o.left_margin : o.copies) = *n;
            break;
        }
        case '@': {
            auto n = page_option_number(o, answer, at);
            if (!n) return std::nullopt;
            o.start_page = *n;
            o.flags |= start_page_set | output_off;
            o.page_count = std::min<uint8_t>(o.page_count, static_cast<uint8_t>(255 - *n));
            break;
        }
        case '#': {
            auto n = page_option_number(o, answer, at);
            // Checked against the start page in force now: "#250@10" passes, "@10#250" does not.
            if (!n || *n + o.start_page > 255) return std::nullopt;
            o.page_count = *n;
            break;
        }
        case '=': {
            auto n = page_option_number(o, answer, at);
            if (!n) return std::nullopt;
            o.renumber = *n;
            break;
        }
        case '"': {
            if (o.flags & page_options_refused) return std::nullopt;
            const size_t close = answer.find('"', at);
            if (close == std::string_view::npos || close - at > max_header_length) return std::nullopt;
            o.header = std::string(answer.substr(at, close - at));
            o.flags |= header;
            at = close + 1;
            break;
        }
        case '(': {
            if (at < answer.size() && answer[at] == '+') {
                o.flags |= append;
                ++at;
            }
            size_t close = answer.find(')', at);
            if (close == std::string_view::npos) close = answer.size();
            o.file_name = std::string(answer.substr(at, std::min(close - at, max_print_file_name)));
            at = std::min(close + 1, answer.size());
            break;
        }
        default: return std::nullopt;
        }
    }
    return o;
}

}  // namespace koz::print
