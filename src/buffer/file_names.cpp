/*
 * Turns a name typed by the user into a full name with drive and path, and picks the file mode it
 * implies. parse_file_name upper-cases up to 64 characters and handles an option-only text. It
 * refuses control characters and certain punctuation, and checks the last path component against
 * 8.3 lengths. A dot can set the mode through the auto types, and a mode option can override it.
 * The name is then completed against the current file's drive and directory, or, for another
 * drive, that drive's current directory, which append_current_directory fetches.
 */
#include "buffer/file_names.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/chars.h"
#include "platform/dos_fs.h"

namespace koz {

namespace {

// At most this many typed characters are looked at, and the rest are ignored.
constexpr size_t max_typed = 64;
constexpr size_t max_name_part = 8;
constexpr size_t max_extension = 3;


// Rejects every byte below 0x20 and each listed punctuation mark.
bool is_illegal(char c) {
    return static_cast<uint8_t>(c) < 0x20 || std::string_view("*?<|>,;'\"+=").find(c) != std::string_view::npos;
}

// The three characters after a dot against a type; '?' matches anything, the end included.
bool type_matches(const char* after_dot, const std::array<uint8_t, 3>& type) {
    // Exactly three positions are compared, so type "TX?" matches ".TX" through its NUL. ".TXTS"
    // matches "TXT" here and is refused later by the extension length check.
    for (size_t i = 0; i < type.size(); ++i)
        if (type[i] != '?' && type[i] != static_cast<uint8_t>(after_dot[i])) return false;
    return true;
}

}  // namespace

void append_current_directory(Editor& e, char drive, std::string& out) {
    out += '\\';
    // Drive letters map to DOS numbers starting at A=1, so 'c' becomes 3.
    const auto dos_drive = static_cast<uint8_t>(ascii_upper(drive) - 'A' + 1);
    auto dir = e.platform.files().current_directory(dos_drive);
    if (dir.ok() && !dir.value.empty()) {
        out += dir.value;
        out += '\\';
    }
}

bool parse_file_name(Editor& e, const char* text) {
    FileState& f = e.file;
    if (text[0] == 0) return false;
    // The mode is reset before parsing, so a refused name can still leave its mode changed.
    f.file_mode = e.block.default_file_mode;

    // Zeros after the text: the type check looks up to three characters past a final dot.
    std::array<char, max_typed + 1 + 3> s{};
    for (size_t i = 0; i < max_typed && text[i]; ++i) s[i] = ascii_upper(text[i]);

    // An option-only text sets the mode and keeps file_name. Characters after the mode letter are
    // not looked at.
    if (s[0] == '/') {
        if (!is_file_mode(s[1])) return false;
        f.file_mode = static_cast<uint8_t>(s[1]);
        return true;
    }

    size_t end = std::strlen(s.data());
    while (end > 0 && s[end - 1] == ' ') s[--end] = 0;
    char* name = s.data();
    while (*name == ' ') ++name;
    if (*name == 0) return false;

    size_t part = 0;
    size_t extension = 0;
    bool in_extension = false;
    // part and extension count characters in the current component, and ':' or '\\' starts a new
    // one, so only the last component's lengths reach the check below.
    for (char* p = name; *p; ++p) {
        const char c = *p;
        if (is_illegal(c)) return false;
        if (c == ':' || c == '\\') {
            part = extension = 0;
            in_extension = false;
        } else if (c == '.') {
            in_extension = true;
            extension = 0;
            // A later dot can override the mode set by an earlier one, and auto_type2 wins when
            // both types match.
            if (type_matches(p + 1, e.block.auto_type1) && is_file_mode(static_cast<char>(e.block.auto_mode1)))
                f.file_mode = e.block.auto_mode1;
            if (type_matches(p + 1, e.block.auto_type2) && is_file_mode(static_cast<char>(e.block.auto_mode2)))
                f.file_mode = e.block.auto_mode2;
        } else if (c == '/' || c == ' ') {
            const char* letter = p + 1;
            if (c == ' ') {
                while (*letter == ' ') ++letter;
                if (*letter == '/') ++letter;
            }
            if (!is_file_mode(*letter)) return false;
            f.file_mode = static_cast<uint8_t>(*letter);
            *p = 0;
            break;
        } else if (in_extension) {
            ++extension;
        } else {
            ++part;
        }
    }
    if (part > max_name_part || extension > max_extension) return false;
    // Only a mode option after leading blanks (a command tail " /N"): the mode alone.
    if (*name == 0) return true;

    // Complete against the current file's drive and directory, not DOS's current directory.
    const char current_drive = f.file_name[0];
    std::string full;
    full.reserve(f.file_name.size());  // also keeps GCC 12's -O2 string warnings quiet
    // A different drive keeps a path that starts with a backslash. Otherwise the text goes after
    // that drive's current directory: "D:X.TXT" becomes "D:\" plus that directory plus "X.TXT".
    if (name[0] != 0 && name[1] == ':' && name[0] != current_drive) {
        if (name[2] == '\\') {
            full = name;
        } else {
            full.assign(name, 2);
            append_current_directory(e, name[0], full);
            full += name + 2;
        }
    } else {
        // With the same drive or none, a relative name takes the current file's directory: current
        // "C:\DOCS\A.TXT" with typed "B.TXT" gives "C:\DOCS\B.TXT". A current name with no
        // backslash uses the drive's current directory.
        const char* rest = name[0] != 0 && name[1] == ':' ? name + 2 : name;
        const char* current = f.file_name.data();
        full.assign(current, 2);
        if (rest[0] == '\\') {
            full += rest;
        } else {
            const char* last_backslash = std::strrchr(current, '\\');
            if (last_backslash)
                full.assign(current, static_cast<size_t>(last_backslash - current) + 1);
            else
                append_current_directory(e, current_drive, full);
            full += rest;
        }
    }
    // The NUL needs one byte, and file_name is left untouched when the name does not fit.
    if (full.size() >= f.file_name.size()) return false;
    f.file_name.fill(0);
    std::memcpy(f.file_name.data(), full.data(), full.size());
    return true;
}

}  // namespace koz
