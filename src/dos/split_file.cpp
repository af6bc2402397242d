// Alt-S: cuts a file on disk into numbered pieces small enough to be edited. The pieces are
// exact byte ranges of the file, cut without regard to lines; the text being edited is never
// touched.
#include <algorithm>
#include <cstring>
#include <string>

#include "buffer/file_names.h"
#include "buffer/load_save.h"
#include "core/commands.h"
#include "core/prompts.h"
#include "dos/file_commands.h"
#include "platform/dos_fs.h"
#include "screen/screen.h"

namespace koz {

namespace {

using platform::DosError;
using platform::DosFileSystem;

// Bytes per piece for every 16 bytes of buffer: 7/8, so that a piece fits into a text buffer
// with room left to edit it.
constexpr uint32_t piece_bytes_per_para = 14;

// The typed name completed into a full name; the current file's name serves as scratch and is
// put back by the caller.
bool full_name(Editor& e, const std::string& typed, std::string& out) {
    if (!parse_file_name(e, typed.c_str())) return false;
    out.assign(e.file.file_name.data(), strnlen(e.file.file_name.data(), e.file.file_name.size()));
    return true;
}

// With backups on, a file the piece replaces is kept under its .BAK name first, as a save
// keeps it. False when the piece could not be written whole; the old file is then in place.
bool write_piece(Editor& e, const std::string& name, uint16_t count) {
    DosFileSystem& fs = e.platform.files();
    std::string backup;
    if (backup_wanted(e, name.c_str())) backup = keep_as_backup(fs, name.c_str());
    auto put_back = [&] {
        if (!backup.empty()) undo_backup(fs, backup, name.c_str());
    };
    auto created = fs.create(name);
    if (!created.ok()) {
        put_back();
        return false;
    }
    const uint16_t h = created.value;
    auto written = fs.write(h, e.xfer(), count);
    if (!written.ok() || written.value != count) {
        fs.abandon(h);
        put_back();
        return false;
    }
    if (fs.close(h) != DosError::none) {
        put_back();
        return false;
    }
    return true;
}

void write_pieces(Editor& e, const std::string& source, const std::string& pattern) {
    DosFileSystem& fs = e.platform.files();
    const auto piece_size = static_cast<uint16_t>(
        piece_bytes_per_para * std::min<uint32_t>(e.xfer_paras, e.file.text_paras));
    char piece_counter = '0';
    auto opened = fs.open(source, DosFileSystem::Access::read);
    if (!opened.ok()) {
        e.set_error(err_general);
        return;
    }
    const uint16_t h = opened.value;
    for (;;) {
        std::string name = pattern;
        const size_t hash = name.find('#');
        if (hash == std::string::npos) {
            e.set_error(err_io);
            break;
        }
        // One character: "1" to "9", then what follows "9" in ASCII, until DOS refuses it.
        name[hash] = ++piece_counter;
        auto n = fs.read(h, e.xfer(), piece_size);
        if (!n.ok()) {
            e.set_error(err_io);
            break;
        }
        if (n.value == 0) break;
        if (!write_piece(e, name, n.value)) {
            e.set_error(err_io);
            break;
        }
    }
    fs.close(h);
}

}  // namespace

void cmd_split_file(Editor& e, uint8_t) {
    show_text_prompt(e, "Split file, output name {(w/}#{)}: ");
    if (read_line(e, text_line_limit) == 0) {
        e.set_error(err_general);
        return;
    }
    const std::string answer = e.input_line.data();
    const size_t comma = answer.find(',');
    if (comma == std::string::npos) {
        e.set_error(err_general);
        return;
    }
    const BorrowedName saved = borrow_name(e);
    show_wait(e);
    std::string source, pattern;
    const bool source_ok = full_name(e, answer.substr(0, comma), source);
    return_name(e, saved);
    if (source_ok && full_name(e, answer.substr(comma + 1), pattern)) {
        return_name(e, saved);
        write_pieces(e, source, pattern);
    } else {
        e.set_error(err_general);
    }
    return_name(e, saved);
    clear_wait(e);
    redraw_top_row(e);
}

}  // namespace koz
