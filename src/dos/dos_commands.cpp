// Alt-R runs a command through the command processor (or an interactive shell) on a cleared
// screen and comes back to the screen as it was; Alt-T and Alt-D type the time and the date.
#include "dos/dos_commands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "platform/chars.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "core/prompts.h"
#include "edit/insert_delete.h"
#include "platform/dos_fs.h"
#include "screen/markup_text.h"
#include "screen/screen.h"

namespace koz {

namespace {

enum class Keyword { none, shell, command };

struct KeywordEntry {
    std::string_view word;
    Keyword action;
};
constexpr std::array keywords{
    KeywordEntry{"SHELL", Keyword::shell},
    KeywordEntry{"COMMAND", Keyword::command},
};

constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

constexpr auto command_title = markup_text<"               (Type command, or {SHELL} to enter DOS shell)\n">();

// The first word, up to a blank, "/" or "\", compared in upper case.
Keyword keyword_of(std::string_view line) {
    size_t end = line.find_first_of(" /\\\r");
    std::string word(line.substr(0, end));
    for (char& c : word) c = ascii_upper(c);
    for (const KeywordEntry& k : keywords)
        if (word == k.word) return k.action;
    return Keyword::none;
}

// "C:\HOME\ANN>" for the current drive and directory.
std::string dos_prompt(Editor& e) {
    platform::DosFileSystem& fs = e.platform.files();
    std::string prompt{static_cast<char>('A' + fs.current_drive()), ':', '\\'};
    auto dir = fs.current_directory(0);
    if (dir.ok()) prompt += dir.value;
    return prompt + ">";
}

// The split windows go first: the screen is given back whole.
void leave_split_windows(Editor& e) {
    if (e.screen.window_split) cmd_split_window(e, 0);
    if (e.screen.files_split) cmd_split_window_files(e, 0);
}

// ^U at the command line abandons Alt-R; the screen comes back first.
uint8_t read_command_line(Editor& e) {
    try {
        return read_line(e, text_line_limit);
    } catch (const MainLoopReenter&) {
        restore_screen(e);
        throw;
    }
}

void type_stamp(Editor& e, std::string_view text) {
    e.file.modified = 0xFF;
    place_text_cursor(e);
    for (char c : text) {
        type_char(e, static_cast<uint8_t>(c));
        if (e.error_code != err_none) break;  // what fitted stays
    }
    request_redraw(e, level_cursor_line);
}

}  // namespace

std::string time_stamp_text(const platform::DosTime& t, bool ampm) {
    unsigned hour = t.hour;
    const char* suffix = "";
    if (ampm) {
        suffix = hour >= 12 ? " PM" : " AM";
        if (hour == 0) hour = 12;
        if (hour > 12) hour -= 12;
    }
    std::array<char, 16> s{};
    std::snprintf(s.data(), s.size(), "%u:%02u%s", hour, static_cast<unsigned>(t.minute % 100), suffix);
    return s.data();
}

std::string date_stamp_text(const platform::DosDate& d, bool day_first) {
    std::string_view month = d.month >= 1 && d.month <= 12 ? month_names[d.month - 1u] : "?";
    std::string day = std::to_string(d.day), year = std::to_string(d.year);
    if (day_first) return day + " " + std::string(month) + " " + year;
    return std::string(month) + " " + day + ", " + year;
}

void cmd_dos_command(Editor& e, uint8_t) {
    platform::Platform& p = e.platform;
    leave_split_windows(e);
    save_screen(e);
    position(e, 0, 0);
    print_header_text(e, command_title.data());
    use_normal(e);
    put_text(e, dos_prompt(e));
    request_redraw(e, level_window);
    const uint8_t length = read_command_line(e);
    auto refuse = [&] {
        restore_screen(e);
        e.set_error(err_general);
    };
    if (length == 0) {
        restore_screen(e);
        return;
    }
    p.console_write("\r\n");
    std::string_view line(e.input_line.data(), length);
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (line.empty()) return refuse();
    // The command processor's path names the drive it lives on.
    std::string program{e.command_drive_letter, ':', '\\'};
    program += "COMMAND.COM";
    const Keyword keyword = keyword_of(line);
    if (keyword == Keyword::command) return refuse();
    std::string tail;
    if (keyword == Keyword::shell)
        p.console_write("\r\n(Type EXIT to return to KOZ)\r\n");
    else
        tail = " /C " + std::string(line);
    const platform::DosError result = p.exec(program, tail);
    // The program may have changed what start-up set.
    p.set_ctrl_break(false);
    if (result != platform::DosError::none) return refuse();
    if (keyword != Keyword::shell) {
        p.console_write("\r\n[Press ESC to continue] ");
        wait_esc_or_space(e);
    }
    restore_screen(e);
}

void cmd_time_stamp(Editor& e, uint8_t) {
    type_stamp(e, time_stamp_text(e.platform.time(), e.block.time_ampm != 0));
}

void cmd_date_stamp(Editor& e, uint8_t) {
    type_stamp(e, date_stamp_text(e.platform.date(), e.block.date_day_month != 0));
}

}  // namespace koz
