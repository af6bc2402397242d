#include "platform/command_line.h"

#include <string_view>
#include <system_error>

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

bool is_relative_dos_name(std::string_view word) {
    if (word.size() >= 2 && word[1] == ':') word.remove_prefix(2);
    return word.empty() || word.front() != '\\';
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
    const bool cwd_has_dos_name = fs.to_dos(cwd).has_value();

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
                return refuse(cannot_name(
                    arg, "every part of its path must be an 8.3 name, distinct regardless of case"));
            }
            if (dos->size() > max_file_name) {
                return refuse(cannot_name(arg, "its full name is longer than 63 characters"));
            }
            word = *dos + arg.substr(arg.size() - option);
        } else {
            word = arg;
            is_name = arg.front() != '/' && arg.front() != ',' && arg.back() != ',' &&
                      !(seen_name && arg.size() == 1 && is_mode_letter(arg[0]));
            if (is_name) {
                // The editor would complete the name in another directory.
                if (!cwd_has_dos_name && is_relative_dos_name(body)) {
                    return refuse(cannot_name(arg, "the current directory has no DOS name"));
                }
                const stdfs::path host = cwd / body;
                if (stdfs::exists(stdfs::symlink_status(host, ec)) && !fs.to_dos(host)) {
                    return refuse(cannot_name(arg, "it is not an 8.3 name distinct regardless of case"));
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
