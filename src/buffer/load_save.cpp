#include "buffer/load_save.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "buffer/text_buffer.h"
#include "platform/dos_fs.h"

namespace koz {

namespace {

using platform::DosError;
using platform::DosFileSystem;

namespace byte {
inline constexpr uint8_t lf = 0x0A;
inline constexpr uint8_t cr = 0x0D;
inline constexpr uint8_t eof = 0x1A;
inline constexpr uint8_t esc = 0x1B;       // W: a graphics character follows
inline constexpr uint8_t fs = 0x1C;        // W: end of graphics characters
inline constexpr uint8_t dropped = 0x1E;   // W: means nothing
inline constexpr uint8_t soft_hyphen = 0x1F;
inline constexpr uint8_t soft_space = 0xA0;
inline constexpr uint8_t soft_cr = 0x8D;
}  // namespace byte

constexpr uint16_t max_chunk = 0xFF00;
// Room kept free at the end of the output buffer: one text code produces at most four bytes.
constexpr uint32_t output_margin = 16;
constexpr uint32_t min_output_buffer = 2 * output_margin;

// Converts file bytes into text codes stored upwards from `start`. Nothing below `start` is
// looked at or changed: the text before the cursor is not the reader's to pack or trim, and a
// failed read must leave it as it was.
class Reader {
public:
    enum class Step : uint8_t { more, end, full, unstorable };

    Reader(FileState& f, InstallationBlock& block, uint8_t block_marker, uint32_t capacity)
        : text_(f.text), start_(f.before_end + 1), out_(start_), capacity_(capacity), block_(block),
          block_marker_(block_marker), w_mode_(f.file_mode == 'W') {}

    Step take(uint8_t b) {
        // A line feed after no CR ends a line by itself, as in a Linux file; dropping it as
        // DOS text would run every line of such a file into one.
        const bool after_cr = prev_ == byte::cr;
        const bool lone_lf = b == byte::lf && !after_cr && !(w_mode_ && prev_ == byte::soft_cr);
        prev_ = b;
        // A soft line end's LF says nothing about how the hard ones are written.
        if (lone_lf) ++lone_lfs_;
        if (b == byte::lf && after_cr) ++paired_lfs_;
        if (lone_lf) {
            if (Step s = convert(byte::cr); s != Step::more) return s;
        }
        return convert(b);
    }
    TextPos last_stored() const { return out_ - 1; }
    bool lf_line_ends() const { return lone_lfs_ > 0 && paired_lfs_ == 0; }
    bool any_line_ends() const { return lone_lfs_ > 0 || paired_lfs_ > 0; }

private:
    Step convert(uint8_t b) { return w_mode_ ? document_byte(b) : common(b); }

    // At the start of the read the previous code counts as a line end.
    uint8_t last() const { return out_ > start_ ? text_[out_ - 1] : text_code::cr; }

    Step store(uint8_t code) {
        // It would read as a block marker, and markers are never written back.
        if (code == block_marker_) return Step::unstorable;
        text_[out_++] = code;
        return out_ - start_ >= capacity_ ? Step::full : Step::more;
    }

    Step common(uint8_t b) {
        if (b == byte::eof) return Step::end;
        if (b == byte::lf) return Step::more;
        if (b == text_code::space) {
            if (out_ > start_ && can_pack(text_[out_ - 1])) {
                text_[out_ - 1] |= 0x80;
                return Step::more;
            }
            return store(b);
        }
        if (b & 0x80) {
            auto code = graphics_code_for(block_.graphics_table, b);
            if (!code) return Step::unstorable;
            return store(*code);
        }
        return store(b);
    }

    // A hard line end drops the spaces before it, packed ones included.
    void drop_trailing_spaces() {
        while (out_ > start_) {
            uint8_t& c = text_[out_ - 1];
            if (c == text_code::space)
                --out_;
            else if (is_packed_pair(c))
                c &= 0x7F;
            else
                break;
        }
    }

    Step document_byte(uint8_t b) {
        // Inside ESC..FS, 0xA0 is a graphics character, not a soft space.
        if (b == byte::soft_space && high_mask_ == 0x7F) {
            if (!soft_allowed_) return Step::more;
            return common(text_code::space);
        }
        if (b < 0x20) {
            soft_allowed_ = b == byte::lf;
            switch (b) {
            case byte::dropped: return Step::more;
            case byte::esc: high_mask_ = 0xFF; return Step::more;
            case byte::fs: high_mask_ = 0x7F; return Step::more;
            case byte::cr: drop_trailing_spaces(); return common(b);
            case byte::soft_hyphen: b = '-'; break;
            default: break;
            }
        }
        if (high_mask_ == 0xFF) return b < 0x80 ? Step::more : common(b);
        if (b == byte::soft_cr) {
            // The soft line end keeps a space before its CR.
            const uint8_t l = last();
            if (can_pack(l) && l != text_code::space) {
                text_[out_ - 1] |= 0x80;
            } else if (l != text_code::space && !is_packed_pair(l)) {
                // After a control code or a graphics character the space must be stored.
                if (Step s = store(text_code::space); s != Step::more) return s;
            }
            return common(byte::cr);
        }
        return common(static_cast<uint8_t>(b & 0x7F));
    }

    uint8_t* text_;
    TextPos start_;
    TextPos out_;
    uint32_t capacity_;
    InstallationBlock& block_;
    uint8_t block_marker_;
    bool w_mode_;
    bool soft_allowed_ = true;  // set at the start and after every line feed
    uint8_t high_mask_ = 0x7F;  // 0xFF between ESC and FS
    uint8_t prev_ = 0;          // the file byte before this one
    uint32_t lone_lfs_ = 0, paired_lfs_ = 0;
};

// Collects converted bytes in the transfer buffer and writes them out in large pieces. The
// last byte produced stays in the buffer across a write-out, because the W rules may still set
// its bit 7.
class Writer {
public:
    Writer(DosFileSystem& fs, uint16_t handle, uint8_t* buf, uint32_t size, bool w_mode, bool lf_only)
        : fs_(fs), handle_(handle), buf_(buf), limit_(size - output_margin), w_mode_(w_mode),
          lf_only_(lf_only) {}

    // One character of the text (a space is also the second half of a packed pair).
    bool put(uint8_t b) {
        if (!w_mode_)
            append(b);
        else if (b == text_code::space)
            document_space();
        else if (b != byte::lf)
            document_other(b);
        else
            append(b);
        if (b == byte::cr) {
            // A hard line end of a Linux file is its LF alone; a soft one keeps its 0x8D.
            if (lf_only_ && n_ > 0 && buf_[n_ - 1] == byte::cr)
                buf_[n_ - 1] = byte::lf;
            else
                append(byte::lf);
        }
        return n_ < limit_ || write_out(n_ - 1);
    }

    bool finish(bool eof_marker) {
        if (eof_marker) append(byte::eof);
        return write_out(n_);
    }

private:
    void append(uint8_t b) { buf_[n_++] = b; }
    uint8_t* previous() { return n_ > 0 ? &buf_[n_ - 1] : nullptr; }

    void document_space() {
        if (uint8_t* p = previous(); p && *p > 0x20) *p |= 0x80;
        append(soft_line_ ? byte::soft_space : text_code::space);
    }

    void document_other(uint8_t b) {
        soft_line_ = false;
        if (b == byte::cr) {
            const uint8_t* p = previous();
            if (p && (*p & 0x7F) == text_code::space) {
                append(byte::soft_cr);
                soft_line_ = true;
                return;
            }
            append(b);
        } else if (b & 0x80) {
            append(byte::esc);
            append(b);
            append(byte::fs);
        } else {
            append(b);
        }
    }

    // Writes the first count bytes and keeps the rest. A short write is a failed write.
    bool write_out(uint32_t count) {
        if (count == 0) return true;
        auto r = fs_.write(handle_, buf_, static_cast<uint16_t>(count));
        if (!r.ok() || r.value != count) return false;
        std::memmove(buf_, buf_ + count, n_ - count);
        n_ -= count;
        return true;
    }

    DosFileSystem& fs_;
    uint16_t handle_;
    uint8_t* buf_;
    uint32_t limit_;
    uint32_t n_ = 0;
    bool w_mode_;
    bool lf_only_;
    bool soft_line_ = false;  // the last line end written was soft
};

std::string upper_case(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return s;
}

// A file written after its old self was renamed to the backup would get default permissions.
void copy_permissions(DosFileSystem& fs, const std::string& from, const char* to) {
    auto source = fs.to_host(from, false);
    auto target = fs.to_host(to, false);
    if (!source.ok() || !target.ok()) return;
    std::error_code ec;
    auto st = std::filesystem::status(source.value, ec);
    if (ec) return;
    std::filesystem::permissions(target.value, st.permissions(),
                                 std::filesystem::perm_options::replace, ec);
}

// A save that failed after its backup rename gives the file its name back: the old contents
// stay where the user looks for them, not only under the backup name.
void put_back(DosFileSystem& fs, const std::string& backup, const char* name) {
    if (!backup.empty()) fs.rename(backup, name);
}

// Where appending starts: the file's end, or its final ^Z, which the new text overwrites.
struct AppendPoint {
    uint32_t offset = 0;
    bool over_eof = false;
};

// Positions an appending handle at the file's end, over a final ^Z.
std::optional<AppendPoint> seek_to_append(DosFileSystem& fs, uint16_t h) {
    auto size = fs.seek(h, 0, DosFileSystem::Seek::end);
    if (!size.ok()) return std::nullopt;
    if (size.value == 0) return AppendPoint{};
    if (!fs.seek(h, -1, DosFileSystem::Seek::end).ok()) return std::nullopt;
    uint8_t last = 0;
    auto n = fs.read(h, &last, 1);
    if (!n.ok()) return std::nullopt;
    if (n.value == 1 && last == byte::eof) {
        auto at = fs.seek(h, -1, DosFileSystem::Seek::current);
        if (!at.ok()) return std::nullopt;
        return AppendPoint{at.value, true};
    }
    return AppendPoint{size.value, false};
}

// Takes back a failed append: the file is cut where the new text began and gets its ^Z back.
void undo_append(DosFileSystem& fs, uint16_t h, const AppendPoint& at) {
    if (!fs.seek(h, static_cast<int32_t>(at.offset), DosFileSystem::Seek::start).ok()) return;
    fs.write(h, nullptr, 0);
    if (at.over_eof) fs.write(h, &byte::eof, 1);
}

// Converts the stored codes from first up to end into the writer.
bool put_codes(const Editor& e, const FileState& f, Writer& out, TextPos first, TextPos end) {
    bool ok = true;
    for (TextPos p = first; p < end && ok; ++p) {
        uint8_t c = f.text[p];
        const bool pair = is_packed_pair(c);
        if (pair) c &= 0x7F;
        if (c != text_code::place_marker && c != e.block_marker) {
            if (c >= first_graphics_code && !pair) {
                const uint8_t entry = e.block.graphics_table[c - first_graphics_code];
                c = entry == graphics_entry_free ? graphics_free_stand_in : entry;
            }
            ok = out.put(c);
        }
        if (ok && pair) ok = out.put(text_code::space);
    }
    return ok;
}

}  // namespace

bool backup_wanted(Editor& e, const char* name) {
    return e.block.make_backups && e.platform.files().find_first(name, 0).ok();
}

std::string keep_as_backup(platform::DosFileSystem& fs, const char* name) {
    std::string backup = backup_name(name);
    // A file already named like its backup is not deleted to make one: the platform's
    // write-then-rename keeps it safe instead.
    // Nor is the backup rotated when the file is gone: a save that failed earlier has
    // already moved it there, and the backup is then the only copy of the original.
    if (upper_case(backup) == upper_case(name) || !fs.find_first(name, 0).ok()) return {};
    fs.remove(backup);
    if (fs.rename(name, backup) != DosError::none) return {};
    return backup;
}

void undo_backup(platform::DosFileSystem& fs, const std::string& backup, const char* name) {
    put_back(fs, backup, name);
}

std::optional<std::string> write_recovery(Editor& e, const FileState& f) {
    DosFileSystem& fs = e.platform.files();
    std::filesystem::path base = fs.current_host_directory() / "koz";
    if (f.file_name[2] != 0) {
        if (auto host = fs.to_host(f.file_name.data(), true); host.ok()) base = host.value;
    }
    std::string written;
    auto created = fs.create_recovery(base, written);
    if (!created.ok()) return std::nullopt;
    // Its own buffer: the transfer buffer may hold something of the command that was cut off.
    std::vector<uint8_t> buffer(max_chunk);
    Writer out(fs, created.value, buffer.data(), static_cast<uint32_t>(buffer.size()), f.file_mode == 'W',
               f.lf_line_ends != 0);
    bool ok = put_codes(e, f, out, f.text_start, f.before_end + 1) &&
              put_codes(e, f, out, f.after_start, f.text_end + 1) && out.finish(e.block.use_eof_marker != 0);
    if (!ok) {
        fs.abandon(created.value);
        return std::nullopt;
    }
    if (fs.close(created.value) != DosError::none) return std::nullopt;
    return written;
}

std::string backup_name(const char* file_name) {
    std::string name(file_name, strnlen(file_name, 64));
    // The extension is the last component's: a dot in a directory name is not it.
    const size_t component = name.find_last_of("\\:");
    const size_t dot = name.find('.', component == std::string::npos ? 0 : component + 1);
    if (dot != std::string::npos) name.resize(dot);
    return name + ".BAK";
}

ReadOutcome read_file(Editor& e, uint32_t capacity) {
    FileState& f = e.file;
    DosFileSystem& fs = e.platform.files();
    f.file_complete = 0;
    capacity = std::min(capacity, gap_size(f).value_or(0));
    const uint16_t chunk_size = static_cast<uint16_t>(std::min<uint32_t>(e.xfer_size, max_chunk));
    // Without a transfer buffer nothing can be read: the same as having no room.
    if (capacity == 0 || chunk_size == 0) return {ReadStatus::buffer_full, f.before_end};

    auto opened = fs.open(f.file_name.data(), DosFileSystem::Access::read);
    if (!opened.ok()) return {ReadStatus::failed, f.before_end};
    const uint16_t h = opened.value;

    // A file not taken in must leave no trace in the graphics table either.
    const auto table_before = e.block.graphics_table;
    Reader reader(f, e.block, e.block_marker, capacity);
    uint8_t* chunk = e.xfer();
    ReadStatus status = ReadStatus::done;
    for (bool reading = true; reading;) {
        auto n = fs.read(h, chunk, chunk_size);
        if (!n.ok()) {
            status = ReadStatus::failed;
            break;
        }
        if (n.value == 0) break;
        for (uint16_t i = 0; i < n.value && reading; ++i) {
            switch (reader.take(chunk[i])) {
            case Reader::Step::more: break;
            case Reader::Step::end: reading = false; break;
            case Reader::Step::full: status = ReadStatus::buffer_full; reading = false; break;
            case Reader::Step::unstorable: status = ReadStatus::unstorable; reading = false; break;
            }
        }
    }
    fs.close(h);
    if (status != ReadStatus::done) e.block.graphics_table = table_before;
    if (status == ReadStatus::done) f.file_complete = 0xFF;
    return {status, reader.last_stored(), reader.lf_line_ends(), reader.any_line_ends()};
}

uint8_t read_file_at_cursor(Editor& e) {
    FileState& f = e.file;
    compress_text(f);
    uint8_t error = err_none;
    if (auto gap = gap_size(f)) {
        const ReadOutcome r = read_file(e, *gap);
        switch (r.status) {
        case ReadStatus::done: {
            const TextPos first = f.before_end + 1;
            // A whole file read into an empty text decides how its lines are saved; one without
            // any line end keeps the convention of a new text of its mode.
            const bool whole_text = !count_before(f) && !count_after(f);
            if (whole_text && r.any_line_ends) f.lf_line_ends = r.lf_line_ends ? 0xFF : 0x00;
            if (r.last >= first) {
                f.before_end = r.last;
                move_back_to(f, first);
            }
            break;
        }
        case ReadStatus::buffer_full:
        case ReadStatus::unstorable: error = err_out_of_memory; break;
        case ReadStatus::failed: error = err_io; break;
        }
    } else {
        error = err_out_of_memory;
    }
    f.modified = 0xFF;
    return error;
}

bool write_range(Editor& e, TextPos first, uint32_t count, bool append) {
    FileState& f = e.file;
    DosFileSystem& fs = e.platform.files();
    if (count == 0) return false;
    // The range must lie wholly on one side of the gap.
    const TextPos end = first + count;
    const bool before_gap = first >= f.text_start && end <= f.before_end + 1;
    const bool after_gap = first >= f.after_start && end <= f.text_end + 1;
    if (!before_gap && !after_gap) return false;
    if (e.xfer_size < min_output_buffer) return false;
    const char* name = f.file_name.data();

    uint16_t h = 0;
    std::string backup;
    AppendPoint append_at;
    if (append) {
        auto opened = fs.open(name, DosFileSystem::Access::read_write);
        if (!opened.ok()) return false;
        h = opened.value;
        auto at = seek_to_append(fs, h);
        if (!at) {
            fs.close(h);
            return false;
        }
        append_at = *at;
    } else {
        if (e.backup_pending) backup = keep_as_backup(fs, name);
        auto created = fs.create(name);
        if (!created.ok()) {
            put_back(fs, backup, name);
            return false;
        }
        h = created.value;
    }

    Writer out(fs, h, e.xfer(), std::min<uint32_t>(e.xfer_size, max_chunk), f.file_mode == 'W',
               f.lf_line_ends != 0);
    bool ok = put_codes(e, f, out, first, end);
    if (ok) ok = out.finish(e.block.use_eof_marker != 0);
    if (!ok) {
        if (append) {
            undo_append(fs, h, append_at);
            fs.close(h);
        } else {
            fs.abandon(h);
            put_back(fs, backup, name);
        }
        return false;
    }
    if (fs.close(h) != DosError::none) {
        if (!append) put_back(fs, backup, name);
        return false;
    }
    if (!backup.empty()) copy_permissions(fs, backup, name);
    return true;
}

}  // namespace koz
