// ^KP: asks for the print options, then prints the text or its marked block into pages on the
// printer or into a file.
#include <algorithm>
#include <array>
#include <string>

#include "buffer/load_save.h"
#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "core/prompts.h"
#include "edit/blocks.h"
#include "platform/chars.h"
#include "platform/dos_fs.h"
#include "print/print_job.h"
#include "screen/number_text.h"
#include "screen/screen.h"

namespace koz {

namespace {

using platform::DosError;
using platform::DosFileSystem;
using print::PrintJob;
using namespace print::print_flag;
using namespace print::print_byte;

constexpr size_t init_string_max = 32;
constexpr size_t uninit_string_max = 18;
// A header line ends here when the file's right margin leaves no room for it.
constexpr int fallback_header_end = 70;

// Where the printed bytes go, and how to finish or take back what was written there.
class PrintOutput {
public:
    PrintOutput(PrintJob& job) : job_(job), fs_(job.e.platform.files()) {}
    ~PrintOutput() {
        // Left early (the run was cut off): nothing half-made replaces a file.
        if (open_) finish(false);
    }
    PrintOutput(const PrintOutput&) = delete;
    PrintOutput& operator=(const PrintOutput&) = delete;

    bool open() {
        const std::string& name = job_.opt.file_name;
        if (name.empty()) {
            if (!job_.e.platform.printer_open()) return false;
            job_.handle = print::printer_handle;
        } else if (job_.opt.flags & append) {
            auto opened = fs_.open(name, DosFileSystem::Access::read_write);
            if (!opened.ok()) return false;
            job_.handle = opened.value;
            if (!seek_over_eof()) {
                fs_.close(job_.handle);
                return false;
            }
        } else {
            // Replacing an existing file keeps it as its .BAK first, as saving does.
            if (backup_wanted(job_.e, name.c_str())) backup_ = keep_as_backup(fs_, name.c_str());
            auto created = fs_.create(name);
            if (!created.ok()) {
                put_back();
                return false;
            }
            job_.handle = created.value;
        }
        open_ = true;
        return true;
    }

    // Closes the output; true when everything sent reached it.
    bool finish(bool ok) {
        open_ = false;
        ok = ok && !job_.write_failed;
        const std::string& name = job_.opt.file_name;
        if (name.empty()) return job_.e.platform.printer_close() && ok;
        if (job_.opt.flags & append) {
            if (!ok) undo_append();
            return fs_.close(job_.handle) == DosError::none && ok;
        }
        if (ok && fs_.close(job_.handle) == DosError::none) return true;
        if (ok) {
            put_back();
            return false;
        }
        fs_.abandon(job_.handle);
        put_back();
        return false;
    }

private:
    // A file ending in ^Z is continued over it.
    bool seek_over_eof() {
        auto size = fs_.seek(job_.handle, 0, DosFileSystem::Seek::end);
        if (!size.ok()) return false;
        append_at_ = size.value;
        if (size.value == 0) return true;
        if (!fs_.seek(job_.handle, -1, DosFileSystem::Seek::end).ok()) return false;
        uint8_t last = 0;
        auto n = fs_.read(job_.handle, &last, 1);
        if (!n.ok()) return false;
        if (n.value == 1 && last == eof) {
            auto at = fs_.seek(job_.handle, -1, DosFileSystem::Seek::current);
            if (!at.ok()) return false;
            append_at_ = at.value;
            over_eof_ = true;
        }
        return true;
    }

    // A failed append leaves the file as it was.
    void undo_append() {
        if (!fs_.seek(job_.handle, static_cast<int32_t>(append_at_), DosFileSystem::Seek::start).ok()) return;
        fs_.write(job_.handle, nullptr, 0);
        if (over_eof_) fs_.write(job_.handle, &eof, 1);
    }

    void put_back() {
        if (!backup_.empty()) undo_backup(fs_, backup_, job_.opt.file_name.c_str());
        backup_.clear();
    }

    PrintJob& job_;
    DosFileSystem& fs_;
    bool open_ = false;
    std::string backup_;
    uint32_t append_at_ = 0;
    bool over_eof_ = false;
};

// ---- Pages

enum class Flow : uint8_t { go_on, stop };

void send_line_end(PrintJob& job) {
    print::print_char(job, cr);
    print::print_char(job, job.e.printer_lf_code);
}

void send_header_line(PrintJob& job) {
    const int length = static_cast<int>(job.opt.header.size());
    int spaces = job.e.file.cur_right_margin - (length + 6);
    if (spaces < 0) spaces = fallback_header_end - (length + 6);
    for (int i = 0; i < spaces; ++i) print::print_char(job, ' ');
    for (char c : job.opt.header) print::print_char(job, static_cast<uint8_t>(c));
    print::print_char(job, ' ');
    std::array<char, 8> number{};
    const size_t n = format_number(static_cast<uint8_t>(job.page + job.opt.renumber), 5, number.data());
    for (size_t i = 0; i < n; ++i) print::print_char(job, static_cast<uint8_t>(number[i]));
    for (int i = 0; i < 3; ++i) send_line_end(job);
}

Flow start_page(PrintJob& job) {
    Editor& e = job.e;
    print::PrintOptions& o = job.opt;
    if (job.page != 0) print::print_char(job, form_feed);
    if (o.flags & pause) {
        print::flush_print_buffer(job);
        clear_wait(e);
        show_ready(e);
        const uint8_t k = get_key(e);
        show_wait(e);
        if (k == key::esc) return Flow::stop;
    }
    if (++job.page == 0) return Flow::stop;  // 256 pages
    if (job.page > o.start_page + o.page_count - 1) return Flow::stop;
    if (job.page >= o.start_page) {
        o.flags &= static_cast<uint16_t>(~output_off);
        for (uint8_t i = 0; i < o.left_margin; ++i) print::print_char(job, ' ');
        for (uint8_t i = 0; i < o.top_margin; ++i) send_line_end(job);
    }
    if (o.flags & header) send_header_line(job);
    job.lines_left = e.cur_page_length;
    return Flow::go_on;
}

// One stretch of stored text, on one side of the gap.
struct Span {
    TextPos from = 0, to = 0;  // to is one past the last byte
};

// The spans of [from, to) that hold text, in text order.
std::array<Span, 2> text_spans(const FileState& f, TextPos from, TextPos to) {
    auto clip = [&](TextPos lo, TextPos hi) {
        Span s{std::max(from, lo), std::min(to, hi)};
        if (s.from >= s.to) s = {};
        return s;
    };
    return {clip(f.text_start, f.before_end + 1), clip(f.after_start, f.text_end + 1)};
}

enum class CopyEnd : uint8_t { done, stopped_at_page, esc };

// Walks the range once. A stop at a page start ends the copy without its final line end.
CopyEnd print_range(PrintJob& job, const std::array<Span, 2>& spans) {
    Editor& e = job.e;
    const bool pages = e.cur_page_length != 0;
    auto count_line = [&] { return pages && --job.lines_left == 0; };
    for (const Span& span : spans) {
        TextReader reader{span.from, 0};
        while (reader.pos < span.to || reader.pending > 0) {
            // Dot-command lines are recognised by what was typed, not by what a graphics
            // character turns into on a printer without IBM characters.
            uint8_t b = print::dot_line_filter(job, next_char(e.file, reader).ch);
            if (b == dropped) continue;
            b = print::print_graphic(job, b);
            if (pages && b == form_feed) {
                if (start_page(job) == Flow::stop) return CopyEnd::stopped_at_page;
                continue;
            }
            if (b != cr) {
                print::print_char(job, print::show_control(job, b));
                continue;
            }
            print::print_char(job, cr);
            if (get_key_nowait(e) == key::esc) return CopyEnd::esc;
            if (job.opt.flags & double_spacing) {
                print::print_char(job, e.printer_lf_code);
                print::print_char(job, cr);
                if (count_line()) {
                    if (start_page(job) == Flow::stop) return CopyEnd::stopped_at_page;
                    continue;
                }
            }
            if (count_line()) {
                if (start_page(job) == Flow::stop) return CopyEnd::stopped_at_page;
            } else {
                print::print_char(job, print::show_control(job, e.printer_lf_code));
            }
        }
    }
    return CopyEnd::done;
}

// False when Esc ends the whole print.
bool print_copy(PrintJob& job, const std::array<Span, 2>& spans) {
    Editor& e = job.e;
    const bool pages = e.cur_page_length != 0;
    if (job.opt.flags & start_page_set) job.opt.flags |= output_off;
    job.page = 0;
    // A copy that ended inside a dot-command line must not drop the next copy's first line.
    job.dot_line_state = 1;
    CopyEnd end = CopyEnd::done;
    if (pages && start_page(job) == Flow::stop) end = CopyEnd::stopped_at_page;
    job.lines_left = e.cur_page_length;
    if (end == CopyEnd::done) end = print_range(job, spans);
    if (end != CopyEnd::stopped_at_page) {
        print::print_char(job, cr);
        print::print_char(job, pages ? form_feed : e.printer_lf_code);
    }
    print::toggles_off(job);
    return end != CopyEnd::esc;
}

// Prints every copy; false when the block option finds no complete block.
bool print_text(PrintJob& job) {
    FileState& f = job.e.file;
    std::array<Span, 2> spans;
    if (job.opt.flags & block_only) {
        const BlockFind b = find_block(f, job.e.block_marker);
        if (!b.two_found) return false;
        spans = text_spans(f, b.first + 1, b.second);
    } else {
        spans = text_spans(f, f.text_start, f.text_end + 1);
    }
    if (spans[0].from == spans[0].to && spans[1].from == spans[1].to) return true;

    if (job.opt.renumber != 0) job.opt.renumber = static_cast<uint8_t>(job.opt.renumber - job.opt.start_page);
    const unsigned copies = job.opt.copies == 0 ? 256 : job.opt.copies;
    for (unsigned c = 0; c < copies; ++c)
        if (!print_copy(job, spans)) break;
    print::print_string(job, job.e.block.printer_uninit.data(), uninit_string_max);
    return true;
}

}  // namespace

void cmd_print(Editor& e, uint8_t) {
    show_text_prompt(e, "Print options: ");
    const uint8_t length = read_line(e, text_line_limit);
    auto options = print::parse_print_options(std::string_view(e.input_line.data(), length),
                                              print::default_print_options(e));
    if (!options) {
        e.set_error(err_general);
        redraw_top_row(e);
        return;
    }
    PrintJob job(e, std::move(*options));
    PrintOutput output(job);
    if (!output.open()) {
        e.set_error(err_io);
        redraw_top_row(e);
        return;
    }
    show_wait(e);
    print::print_string(job, e.block.printer_init.data(), init_string_max);
    const bool found = print_text(job);
    print::flush_print_buffer(job);
    const bool written = output.finish(true);
    clear_wait(e);
    redraw_top_row(e);
    if (!found)
        e.set_error(err_general);
    else if (!written)
        e.set_error(err_io);
}

}  // namespace koz
