#include "platform/command_line.h"

#include <string_view>
#include <system_error>

#include "platform/dos_names.h"

namespace koz::platform {

namespace stdfs = std::filesystem;

namespace {

// 127 bytes follow the length byte: the tail and its carriage return.
constexpr size_t max_tail = 126;
// The editor keeps a file name in 64 bytes, NUL included.
constexpr size_t max_file_name = 63;

bool is_mode_letter(char c) {
    return c == 'W' || c == 'A' || c == 'N' || c == 'w' || c == 'a' || c == 'n';
}

// 2 for a trailing "/W", "/A" or "/N" (any case), else 0.
size_t mode_option_length(std::string_view word) {
    const size_t n = word.size();
    return n >= 2 && word[n - 2] == '/' && is_mode_letter(word[n - 1]) ? 2 : 0;
}

bool is_host_path(std::string_view word) {
    const size_t option = mode_option_length(word);
    // Every slash of the part before a mode option is before the end; without an option,
    // a lone trailing slash does not count.
    const std::string_view head = word.substr(0, word.size() - (option ? option : 1));
    return head.find('/') != std::string_view::npos;
}

// Directories resolve as the host resolves them (links, ".."); the last name is kept, so
// a link to a file is edited through the link.
stdfs::path host_form(stdfs::path path, const stdfs::path& cwd) {
    if (path.is_relative()) path = cwd / path;
    std::error_code ec;
    const stdfs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") {
        stdfs::path whole = stdfs::weakly_canonical(path, ec);
        return ec ? path.lexically_normal() : whole;
    }
    stdfs::path dir = stdfs::weakly_canonical(path.parent_path(), ec);
    return (ec ? path.parent_path().lexically_normal() : dir) / name;
}

std::string_view without_drive(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    return name;
}

bool is_relative_dos_name(std::string_view name) {
    name = without_drive(name);
    return name.empty() || name.front() != '\\';
}

// The names in one word as the editor reads them: several separated by commas, each perhaps
// followed by a space and a mode option ("A.TXT W", "A.TXT /N").
std::vector<std::string_view> names_in(std::string_view word) {
    std::vector<std::string_view> out;
    for (size_t start = 0;;) {
        const size_t comma = word.find(',', start);
        out.push_back(word.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// The name before a mode option; nullopt when what follows a space is no mode option, as in
// "My New.txt", which the editor would take for MY in mode N.
std::optional<std::string_view> name_before_option(std::string_view piece) {
    const size_t space = piece.find(' ');
    if (space == std::string_view::npos) return piece;
    std::string_view option = piece.substr(space);
    while (!option.empty() && option.front() == ' ') option.remove_prefix(1);
    if (!option.empty() && option.front() == '/') option.remove_prefix(1);
    if (option.size() != 1 || !is_mode_letter(option[0])) return std::nullopt;
    return piece.substr(0, space);
}

// A name the editor can create: its last part fits 8.3 ("." and ".." name folders).
bool can_be_new_dos_name(std::string_view name) {
    name = without_drive(name);
    const size_t sep = name.rfind('\\');
    const std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
    return last.empty() || last == "." || last == ".." || is_valid_dos_name(last);
}

std::string cannot_name(const std::string& arg, std::string_view why) {
    return "cannot name '" + arg + "' in DOS: " + std::string(why);
}

}  // namespace

CommandTail make_command_tail(const std::vector<std::string>& args, const DosFileSystem& fs,
                              const stdfs::path& cwd_host) {
    CommandTail out;
    const auto refuse = [&out](std::string message) {
        out.tail.clear();
        out.error = std::move(message);
        out.refused = true;
        return out;
    };
    std::error_code ec;
    stdfs::path cwd = stdfs::weakly_canonical(cwd_host, ec);
    if (ec) cwd = cwd_host.lexically_normal();
    const std::optional<std::string> cwd_dos = fs.to_dos(cwd);

    std::string words;
    bool seen_name = false;
    bool has_comma = false;
    for (const std::string& arg : args) {
        if (arg.empty()) continue;
        const size_t option = mode_option_length(arg);
        const std::string_view body = std::string_view(arg).substr(0, arg.size() - option);
        std::string word;
        bool is_name = true;
        if (is_host_path(arg)) {
            const std::optional<std::string> dos = fs.to_dos(host_form(stdfs::path(body), cwd));
            if (!dos) {
                return refuse(cannot_name(arg, "a new file or folder needs an 8.3 name"));
            }
            if (dos->size() > max_file_name) {
                return refuse(cannot_name(arg, "its DOS name " + *dos + " is longer than 63 characters"));
            }
            word = *dos + arg.substr(arg.size() - option);
        } else {
            word = arg;
            is_name = arg.front() != '/' && arg.front() != ',' && arg.back() != ',' &&
                      !(seen_name && arg.size() == 1 && is_mode_letter(arg[0]));
            // A file of the current folder named as the host spells it: by its DOS name when
            // that is another (an alias, or the 8.3 name belongs to a case twin).
            const stdfs::path host = cwd / body;
            if (is_name && stdfs::exists(stdfs::symlink_status(host, ec))) {
                const std::optional<std::string> dos = fs.to_dos(host);
                if (!dos) return refuse(cannot_name(arg, "it has no DOS name"));
                if (dos->substr(dos->rfind('\\') + 1) != upper_case(body)) {
                    if (dos->size() > max_file_name) {
                        return refuse(cannot_name(arg, "its DOS name " + *dos + " is longer than 63 characters"));
                    }
                    word = *dos + arg.substr(arg.size() - option);
                }
            }
            for (std::string_view piece : is_name && word == arg ? names_in(body) : std::vector<std::string_view>{}) {
                const std::optional<std::string_view> name = name_before_option(piece);
                if (!name || !can_be_new_dos_name(*name)) {
                    return refuse(cannot_name(arg, "a new file needs an 8.3 name"));
                }
                if (name->empty()) continue;
                if (!is_relative_dos_name(*name)) {
                    if (without_drive(*name).size() + 2 > max_file_name) {
                        return refuse(cannot_name(arg, "its DOS name is longer than 63 characters"));
                    }
                    continue;
                }
                // The editor would complete the name in another directory.
                if (!cwd_dos) return refuse(cannot_name(arg, "the current directory has no DOS name"));
                const std::string completed = *cwd_dos + (cwd_dos->back() == '\\' ? "" : "\\") +
                                              std::string(without_drive(*name));
                if (completed.size() > max_file_name) {
                    return refuse(cannot_name(arg, "the DOS path of the current folder, " + *cwd_dos +
                                                       ", is too long for its files' names"));
                }
            }
        }
        char separator = ' ';
        if (is_name && seen_name && !has_comma) {
            separator = ',';
            has_comma = true;
        }
        if (word.find(',') != std::string::npos) has_comma = true;
        seen_name = seen_name || is_name;
        if (!words.empty()) words += separator;
        words += word;
    }
    if (!words.empty()) out.tail = " " + words;
    if (out.tail.size() > max_tail) {
        return refuse("the command line is too long for DOS (126 characters at most)");
    }
    return out;
}

}  // namespace koz::platform
