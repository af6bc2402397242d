#include "dos/file_commands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "buffer/file_names.h"
#include "buffer/load_save.h"
#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "core/messages.h"
#include "core/prompts.h"
#include "core/startup.h"
#include "edit/blocks.h"
#include "platform/chars.h"
#include "platform/dos_fs.h"
#include "screen/screen.h"

namespace koz {

namespace {

using platform::DosError;
using platform::FindRecord;

constexpr int free_space_col = 65;
constexpr int listing_col = 1;
constexpr int entry_cells = 16;  // per entry when dividing the row
constexpr int field_cells = 15;  // name, dot, extension, three blanks

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

std::string current_name(const Editor& e) {
    const auto& n = e.file.file_name;
    return std::string(n.data(), strnlen(n.data(), n.size()));
}


// ^KN, and ^KS of an untitled text. True when a new name was taken.
bool rename_work_file(Editor& e) {
    const uint8_t old_mode = e.file.file_mode;
    const BorrowedName saved = borrow_name(e);
    const NameAnswer answer = ask_file_name(e, "New name: ");
    if (!answer.accepted) return_name(e, saved);
    // Nothing has been written under the new name yet.
    e.file.modified = 0xFF;
    if (e.file.file_mode == old_mode) {
        draw_file_field(e);
        redraw_top_row(e);
    } else {
        apply_file_start_settings(e);
        recount_lines(e.file, e.cur_page_length);
        draw_header(e);
        request_redraw(e, level_window);
    }
    return answer.accepted;
}

// Saving and writing a block want the whole text after the gap in one piece; the cursor is put
// back afterwards by its byte count, which the moves do not change.
uint32_t park_cursor_at_start(FileState& f) {
    const uint32_t before = f.before_end + 1 - f.text_start;
    move_back_to(f, f.text_start);
    return before;
}

void unpark_cursor(FileState& f, uint32_t before) {
    if (before > 0) move_forward_past(f, f.after_start + before - 1);
}

// ---- Directory listing

// "NAME    .EXT   ": directories in lower case, files in upper case.
std::string entry_field(const FindRecord& r) {
    const bool directory = (r.attributes & platform::attr_directory) != 0;
    const size_t dot = r.name.find('.');
    std::string name = r.name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : r.name.substr(dot + 1);
    name.resize(std::max<size_t>(name.size(), 8), ' ');
    ext.resize(std::max<size_t>(ext.size(), 3), ' ');
    std::string field = name + "." + ext + "   ";
    for (char& c : field) c = directory ? lower(c) : ascii_upper(c);
    return field;
}

// The answer to the ">dir " prompt made into a search pattern on the current file's drive,
// unless it names another drive.
std::string directory_pattern(std::string answer, const std::string& dir, char drive) {
    for (char& c : answer) c = ascii_upper(c);
    if (answer.empty() || answer.back() == ':' || answer.back() == '\\') answer += "*.*";
    const bool has_drive = answer.size() >= 2 && answer[1] == ':';
    if (has_drive && answer[0] != drive) return answer;
    std::string rest = has_drive ? answer.substr(2) : answer;
    if (!rest.empty() && rest[0] == '\\') return std::string{drive, ':'} + rest;
    return dir + rest;
}

// "(NNNNNK free)" from column 65 of the prompt row; a longer number is moved left to fit.
void show_free_space(Editor& e, uint64_t bytes) {
    std::string number = std::to_string((bytes + 1023) / 1024);
    number.resize(std::max<size_t>(number.size(), 5), ' ');
    std::string text = "(" + number + "K free)";
    // A screen narrower than the field shows what fits: the rest would run on into the window.
    if (static_cast<int>(text.size()) > e.block.screen_columns) text.resize(e.block.screen_columns);
    const int width = static_cast<int>(text.size());
    const int col = std::max(0, std::min(free_space_col, e.block.screen_columns - width));
    position(e, first_text_row(e), col);
    use_header(e);
    put_text(e, text);
    use_normal(e);
}

// Clears a listing row from the output position (at column col) to the row's end.
void finish_row(Editor& e, int col) {
    erase_to_eol(e, std::max(0, e.block.screen_columns - col) + 1);
}

}  // namespace

BorrowedName borrow_name(const Editor& e) {
    return BorrowedName{e.file.file_name, e.file.file_mode, e.backup_pending};
}

void return_name(Editor& e, const BorrowedName& saved) {
    e.file.file_name = saved.file_name;
    e.file.file_mode = saved.file_mode;
    e.backup_pending = saved.backup_pending;
}

NameAnswer take_file_name(Editor& e) {
    NameAnswer answer;
    const char* text = e.input_line.data();
    if (*text == '+') {
        answer.append = true;
        ++text;
    }
    if (!parse_file_name(e, text)) {
        e.set_error(err_general);
        return answer;
    }
    // Replacing a file other than the text's own keeps it as a backup just the same.
    e.backup_pending = backup_wanted(e, e.file.file_name.data());
    answer.accepted = true;
    return answer;
}

NameAnswer ask_file_name(Editor& e, std::string_view prompt) {
    show_text_prompt(e, prompt);
    if (read_line(e, text_line_limit) == 0) {
        e.set_error(err_general);
        return {};
    }
    return take_file_name(e);
}

void ask_new_file(Editor& e) {
    show_text_prompt(e, "New file: ");
    if (read_line(e, text_line_limit) == 0) {
        e.file.file_name[2] = 0;
    } else if (!take_file_name(e).accepted) {
        show_error(e);
        e.file.file_name[2] = 0;
    }
    start_file(e);
    main_loop_reenter();
}

void cmd_file_directory(Editor& e, uint8_t) {
    const std::string name = current_name(e);
    const size_t cut = name.find_last_of("\\:");
    const std::string dir = cut == std::string::npos ? name : name.substr(0, cut + 1);

    // "C:\LETTERS\" is shown as "C:\LETTERS>dir ".
    std::vector<uint8_t> prompt(dir.begin(), dir.end());
    if (!prompt.empty()) prompt.pop_back();
    for (char c : std::string_view(">dir ")) prompt.push_back(static_cast<uint8_t>(c));
    prompt.push_back(markup::end);
    show_prompt(e, prompt.data());
    read_line(e, text_line_limit);

    std::string pattern = directory_pattern(e.input_line.data(), dir, e.file.file_name[0]);
    const bool wildcard = pattern.find_first_of("?*") != std::string::npos;

    platform::DosFileSystem& fs = e.platform.files();
    const char drive = pattern[0];
    if (pattern.size() < 2 || pattern[1] != ':' || drive < 'A' || drive > 'Z') {
        e.set_error(err_general);
        return;
    }
    const auto space = fs.free_space(static_cast<uint8_t>(drive - 'A' + 1));
    if (!space.ok()) {
        e.set_error(err_general);
        return;
    }
    show_free_space(e, space.value);

    auto found = fs.find_first(pattern, platform::attr_directory);
    if (found.ok() && !wildcard && (found.value.attributes & platform::attr_directory)) {
        // A directory named alone: list what is in it.
        pattern += "\\*.*";
        found = fs.find_first(pattern, platform::attr_directory);
    }
    if (!found.ok() && found.error != DosError::no_more_files) {
        e.set_error(err_general);
        return;
    }

    const int per_row = std::max(1, e.block.screen_columns / entry_cells);
    int rows_left = e.screen.window_rows - 1;
    int row = first_text_row(e) + 1;
    int in_row = 0;
    int listed = 0;
    bool cut_short = false;
    use_normal(e);
    for (; found.ok(); found = fs.find_next()) {
        const FindRecord& r = found.value;
        if (r.name.empty() || r.name[0] == '.') continue;
        if (rows_left <= 0) {
            cut_short = true;  // one more entry than the window holds
            break;
        }
        if (in_row == 0) {
            position(e, row, 0);
            put_spaces(e, listing_col);
        }
        put_text(e, entry_field(r));
        ++listed;
        if (++in_row == per_row) {
            in_row = 0;
            --rows_left;
            ++row;
        }
    }
    if (cut_short) {
        // The last row is full; the mark follows its last entry.
        position(e, row - 1, listing_col + per_row * field_cells);
        put_text(e, "...");
        finish_row(e, listing_col + per_row * field_cells + 3);
    } else if (listed == 0 && rows_left > 0) {
        position(e, row, 0);
        put_spaces(e, listing_col);
        put_text(e, "No File");
        finish_row(e, listing_col + 7);
        ++row;
    } else if (in_row > 0) {
        finish_row(e, listing_col + in_row * field_cells);
        ++row;
    }
    if (row <= first_text_row(e) + e.screen.window_rows - 1) {
        position(e, row, 0);
        draw_rule_if_mono(e);
    }
    wait_esc_or_space(e);
    request_redraw(e, level_window);
}

void cmd_erase_file(Editor& e, uint8_t) {
    const BorrowedName saved = borrow_name(e);
    if (ask_file_name(e, "Erase file: ").accepted &&
        e.platform.files().remove(e.file.file_name.data()) != DosError::none) {
        e.set_error(err_general);
    }
    return_name(e, saved);
    redraw_top_row(e);
}

void cmd_read_file_in(Editor& e, uint8_t) {
    const BorrowedName saved = borrow_name(e);
    if (ask_file_name(e, "Read in file: ").accepted) {
        if (const uint8_t err = read_file_shown(e); err != err_none) e.set_error(err);
    }
    return_name(e, saved);
    e.file.modified = 0xFF;
    request_redraw(e, level_window);
}

void cmd_save_file(Editor& e, uint8_t) {
    // A mode option alone names nothing, so the question comes again.
    while (!has_file_name(e.file))
        if (!rename_work_file(e)) return;
    FileState& f = e.file;
    if (!f.modified) {
        const bool anyway = ask_question(e, "Unchanged; save anyway? ");
        redraw_top_row(e);
        if (!anyway) return;
    }
    show_wait(e);
    const uint32_t before = park_cursor_at_start(f);
    // An empty text is refused here too: it would replace the file with nothing.
    if (write_range(e, f.after_start, f.text_end + 1 - f.after_start, false))
        f.modified = 0;
    else
        e.set_error(err_io);
    unpark_cursor(f, before);
    clear_wait(e);
}

void cmd_write_block(Editor& e, uint8_t) {
    const BorrowedName saved = borrow_name(e);
    const NameAnswer answer = ask_file_name(e, "Write to file: ");
    FileState& f = e.file;
    const uint32_t before = park_cursor_at_start(f);
    if (answer.accepted) {
        show_wait(e);
        // With the cursor at the start, a complete block always has its begin before its end.
        const BlockFind b = find_block(f, e.block_marker);
        if (!b.two_found || !write_range(e, b.first + 1, b.second - b.first - 1, answer.append))
            e.set_error(err_general);
    }
    unpark_cursor(f, before);
    return_name(e, saved);
    clear_wait(e);
    redraw_top_row(e);
}

void cmd_rename_file(Editor& e, uint8_t) { rename_work_file(e); }

void cmd_save_and_new(Editor& e, uint8_t key) {
    cmd_save_file(e, key);
    if (e.error_code != err_none) return;
    ask_new_file(e);
}

void cmd_abandon_and_new(Editor& e, uint8_t) {
    if (may_abandon(e)) ask_new_file(e);
}

}  // namespace koz
