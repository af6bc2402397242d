/*
 * Turns typed text into a full file name with a file mode, and reads the named file into the gap
 * at the cursor. parse_file_name upper-cases and trims the text, strips a trailing mode option,
 * adds a drive and the current directory when they are missing, and stores the result in
 * file_name; mode_for_name supplies the mode when no option was typed. read_file_at_cursor reads
 * through the transfer buffer, stores the converted bytes from the bottom of the gap, and then
 * moves them above it. Bytes 0x80 and up go through the installation block's graphics table, which
 * a read may add entries to.
 */
#include "buffer/file_io.h"

#include <cstring>
#include <string>

#include "buffer/text_buffer.h"
#include "platform/dos_fs.h"

namespace koz {

namespace {

bool is_mode_letter(char c) { return c == 'W' || c == 'A' || c == 'N'; }

// Only ASCII a-z change; every other byte passes through unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// A byte 0x80-0xFE becomes the graphics code of its table entry, taking the first free entry
// among 0-30 when it has none; nullopt when it has no place (0xFF, or the table is full).
std::optional<uint8_t> graphics_code(InstallationBlock& b, uint8_t byte) {
    // 0xFF marks a free table entry, so it can never be stored as a byte.
    if (byte == 0xFF) return std::nullopt;
    // Entry i stands for code 0x80+i: a byte found at entry 5 becomes 0x85.
    for (uint8_t i = 0; i < 32; ++i)
        if (b.graphics_table[i] == byte) return static_cast<uint8_t>(0x80 + i);
    // Entry 31 can match in the search above, but it is never handed out here.
    for (uint8_t i = 0; i < 31; ++i) {
        if (b.graphics_table[i] == 0xFF) {
            b.graphics_table[i] = byte;
            return static_cast<uint8_t>(0x80 + i);
        }
    }
    return std::nullopt;
}

}  // namespace

// Only a dot after the last backslash starts an extension. The extension is cut or padded to three
// characters: "A.HTML" compares "HTM" and "A.C" compares "C  ". auto_type1 is tried before
// auto_type2. With no match, default_file_mode is used if it is a mode letter, and 'A' otherwise.
uint8_t mode_for_name(const Editor& e, const char* name) {
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '\\');
    if (dot && (!slash || dot > slash)) {
        std::string type(dot + 1);
        type.resize(3, ' ');
        auto matches = [&](const std::array<uint8_t, 3>& t) {
            return std::memcmp(type.data(), t.data(), 3) == 0;
        };
        if (matches(e.block.auto_type1) && is_mode_letter(static_cast<char>(e.block.auto_mode1)))
            return e.block.auto_mode1;
        if (matches(e.block.auto_type2) && is_mode_letter(static_cast<char>(e.block.auto_mode2)))
            return e.block.auto_mode2;
    }
    return is_mode_letter(static_cast<char>(e.block.default_file_mode)) ? e.block.default_file_mode : 'A';
}

bool parse_file_name(Editor& e, const char* text) {
    std::string s;
    for (const char* p = text; *p; ++p) s.push_back(upper(*p));
    size_t first = s.find_first_not_of(' ');
    s = first == std::string::npos ? "" : s.substr(first);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    char option = 0;
    // A final mode letter after '/' or a space is an option: "NOTES.TXT /W" leaves "NOTES.TXT"
    // with option 'W', and "/N" alone leaves an empty name.
    if (s.size() >= 2 && is_mode_letter(s.back()) && (s[s.size() - 2] == '/' || s[s.size() - 2] == ' ')) {
        option = s.back();
        s.resize(s.size() - 2);
        while (!s.empty() && s.back() == ' ') s.pop_back();
    }
    std::string full;
    // A typed drive is taken as it stands, with no directory added.
    if (s.size() >= 2 && s[1] == ':') {
        full = s;
    } else {
        // Otherwise the drive comes from the current file's name, or 'C' when that is empty. A
        // relative path gets the current directory of drive number 0, which is not the number of
        // that drive letter.
        full = std::string(1, e.file.file_name[0] ? e.file.file_name[0] : 'C') + ":";
        if (!s.empty() && s[0] != '\\') {
            auto cwd = e.platform.files().current_directory(0);
            if (cwd.ok()) full += "\\" + cwd.value + (cwd.value.empty() ? "" : "\\");
        }
        full += s;
    }
    if (s.empty()) full.resize(2);
    // One byte must stay free for the terminating NUL, so at most 63 characters fit in the 64-byte
    // field.
    if (full.size() >= e.file.file_name.size()) return false;
    e.file.file_name.fill(0);
    std::memcpy(e.file.file_name.data(), full.data(), full.size());
    // A typed option overrides the mode that the extension chooses.
    e.file.file_mode = option ? static_cast<uint8_t>(option) : mode_for_name(e, full.c_str());
    return true;
}

uint8_t read_file_at_cursor(Editor& e) {
    FileState& f = e.file;
    platform::DosFileSystem& fs = e.platform.files();
    compress_text(f);
    auto h = fs.open(f.file_name.data(), platform::DosFileSystem::Access::read);
    if (!h.ok()) return err_io;
    const TextPos start = f.before_end + 1;
    // The gap bounds are taken only after compress_text has run.
    uint32_t room = f.after_start - start;  // the whole gap
    TextPos out = start;
    uint8_t error = err_none;
    bool complete = false;
    uint8_t* chunk = e.xfer();
    // The cap keeps the chunk length within the 16-bit count that read takes.
    const uint16_t chunk_size = static_cast<uint16_t>(std::min<uint32_t>(e.xfer_size, 0xFF00));
    while (!complete && error == err_none) {
        if (chunk_size == 0) {
            error = err_out_of_memory;
            break;
        }
        auto n = fs.read(h.value, chunk, chunk_size);
        if (!n.ok()) {
            error = err_io;
            break;
        }
        if (n.value == 0) complete = true;
        for (uint16_t i = 0; i < n.value && !complete; ++i) {
            uint8_t b = chunk[i];
            // ^Z ends the file, and nothing after it is read.
            if (b == 0x1A) {
                complete = true;
                break;
            }
            // Line feeds are dropped, so a CR alone marks each line end.
            if (b == 0x0A) continue;
            if (b >= 0x80) {
                auto code = graphics_code(e.block, b);
                // A byte the text cannot hold must not be altered silently: refuse the file.
                if (!code) {
                    error = err_out_of_memory;
                    break;
                }
                b = *code;
            }
            // At most room-1 bytes are stored, so one gap byte always remains. With room 10,
            // storing stops before a tenth byte.
            if (out - start + 1 >= room) {
                error = err_out_of_memory;
                break;
            }
            f.text[out++] = b;
        }
    }
    fs.close(h.value);
    // On error before_end is left unchanged, so the bytes already copied stay in the gap and are
    // not part of the text.
    if (error != err_none) return error;
    // The new bytes sit at the bottom of the gap; move them above it so the cursor stays
    // before the text read in.
    f.before_end = out - 1;
    if (out > start) {
        f.modified = 0xFF;
        move_back_to(f, start);
    }
    // Set on any successful read, an empty file included.
    f.file_complete = 0xFF;
    return err_none;
}

}  // namespace koz
