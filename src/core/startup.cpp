#include "core/startup.h"

#include <cstring>

#include "buffer/file_names.h"
#include "buffer/load_save.h"
#include "buffer/text_buffer.h"
#include "config/definition_list.h"
#include "core/command_tables.h"
#include "core/commands.h"
#include "core/help.h"
#include "core/key_input.h"
#include "core/messages.h"
#include "platform/chars.h"
#include "platform/dos_fs.h"
#include "screen/screen.h"
#include "screen/split_screen.h"

namespace koz {

namespace {

constexpr uint16_t program_paras = 0x7EE;
constexpr uint16_t screen_save_paras = 0x2D6;
constexpr uint16_t text_buffer_paras = 0x1000;
constexpr uint16_t xfer_paras_wanted = 0xFFF;

// Copies the command tail into input_line and moves the text after the first comma into the
// second file's name.
void split_command_tail(Editor& e, std::string_view tail) {
    e.input_line.fill(0);
    for (size_t i = 0; i < 64 && i < tail.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(tail[i]);
        if (c == 0x0D || (i == 0 && c == 0)) break;
        e.input_line[i] = static_cast<char>(ascii_upper(c));
    }
    e.other_file.file_name.fill(0);
    char* comma = std::strchr(e.input_line.data(), ',');
    if (!comma) return;
    *comma = 0;
    char* rest = comma + 1;
    size_t n = std::strlen(rest);
    std::memcpy(e.other_file.file_name.data(), rest, std::min(n, e.other_file.file_name.size() - 1));
    std::memset(rest, 0, n);
    e.second_file_pending = true;
}

void empty_text(Editor& e) {
    buffer_reset(e.file);
    e.display.page_shown = 1;
    e.display.line_shown = 1;
    apply_file_start_settings(e);
    draw_header(e);
    e.error_code = err_none;
}

}  // namespace

void apply_file_start_settings(Editor& e) {
    FileState& f = e.file;
    f.insert_mode = e.block.default_insert;
    f.saved_left_margin = f.saved_right_margin = 1;
    if (f.file_mode == 'N') {
        f.cur_left_margin = f.cur_right_margin = 1;
        f.variable_tabs_on = 0;
        f.hcr_display = 0;
    } else {
        f.variable_tabs_on = 0xFF;
        f.hcr_display = e.block.default_hcr_display ? 0xFF : 0x00;
        if (f.cur_right_margin == 1) {
            f.cur_left_margin = e.block.left_margin;
            f.cur_right_margin = e.block.right_margin;
        }
    }
}

bool start_up(Editor& e, std::string_view command_tail) {
    platform::Platform& p = e.platform;
    platform::MemoryArena& mem = p.memory();
    if (p.dos_major_version() == 0) return false;
    // Critical errors need no handler here: every failing call simply returns its error.
    mem.resize(mem.program_segment(), program_paras);
    split_command_tail(e, command_tail);

    if (e.block.not_installed) {
        p.console_write("\r\nThis copy of KOZ has not been installed.\r\n"
                        "Are you using a 100% IBM PC compatible computer?  (Y/N)\r\n");
        uint8_t answer = ascii_upper(p.console_input());
        if (answer == 'N')
            e.block.ibm_compatible = 0x00;
        else if (answer != 'Y')
            return false;
    }

    if (e.ibm()) {
        auto a = mem.allocate(screen_save_paras);
        if (a.error != platform::DosError::none) return false;
        e.screen_save_seg = a.segment;
    }
    if (!open_text_buffer(e, e.file, false)) return false;
    auto xfer = mem.allocate(xfer_paras_wanted);
    if (xfer.error != platform::DosError::none && xfer.largest > 0) xfer = mem.allocate(xfer.largest);
    if (xfer.error == platform::DosError::none) {
        e.xfer_seg = xfer.segment;
        e.xfer_paras = static_cast<uint16_t>(mem.block_bytes(xfer.segment) / 16);
    }
    e.xfer_size = std::min<uint32_t>(uint32_t{e.xfer_paras} * 16, 0xFF00);

    e.file.file_name[0] = static_cast<char>('A' + p.files().current_drive());
    e.file.file_name[1] = ':';

    e.break_state = p.ctrl_break() ? 0xFF : 0x00;
    p.set_ctrl_break(false);

    if (e.ibm()) video_init(e);
    e.command_drive_letter = e.block.command_drive == '@' ? e.file.file_name[0]
                                                          : static_cast<char>(e.block.command_drive);
    e.screen.screen_rows = e.block.screen_lines;
    compute_window_geometry(e);
    e.cur_page_length = e.block.page_length;
    e.file.cur_left_margin = e.block.left_margin;
    e.file.cur_right_margin = e.block.right_margin;
    e.block_marker = e.block.block_marker_code;
    e.printer_lf_code = e.block.lf_after_cr ? 0x0A : 0xFF;
    bind_start_up_keys(e);
    clear_key_queue(e);
    clear_find_strings(e);

    if (!parse_file_name(e, e.input_line.data())) e.file.file_name[2] = 0;
    recompute_free(e.block, KeyArea::macro_keys);
    recompute_free(e.block, KeyArea::function_keys);

    if (e.ibm()) save_dos_screen(e);
    use_normal(e);
    clear_screen(e);
    if (!e.block.fast_scroll) {
        e.terminal.insert_line.length = 0;
        e.terminal.delete_line.length = 0;
    }
    if (e.block.not_installed) show_sign_on(e);
    return true;
}

bool open_text_buffer(Editor& e, FileState& f, bool take_largest) {
    platform::MemoryArena& mem = e.platform.memory();
    auto text = mem.allocate(text_buffer_paras);
    if (text.error != platform::DosError::none && take_largest && text.largest > 0)
        text = mem.allocate(text.largest);
    if (text.error != platform::DosError::none) return false;
    f.text_seg = text.segment;
    f.text_paras = static_cast<uint16_t>(std::min<uint32_t>(mem.block_bytes(text.segment) / 16, text_buffer_paras));
    f.text = mem.segment_ptr(text.segment);
    return true;
}

void clear_find_strings(Editor& e) {
    e.find.find_length = 0;
    e.find.replace_length = 0;
}

uint8_t read_file_shown(Editor& e) {
    show_wait(e);
    const uint8_t err = read_file_at_cursor(e);
    if (!e.block.suppress_header) clear_wait(e);
    request_redraw(e, level_window);
    return err;
}

void start_file(Editor& e) {
    for (;;) {
        empty_text(e);
        if (!has_file_name(e.file)) break;
        uint8_t err = read_file_shown(e);
        // A missing file is a new file. One that exists but cannot be read must not keep its
        // name: saving the empty text would replace it.
        // (Anything of that name counts: a FIFO or a device is refused, not taken as new.)
        bool unreadable = err == err_io && e.platform.files().to_host(e.file.file_name.data(), false).ok();
        if (err != err_out_of_memory && !unreadable) break;
        // Too large for the buffer (or unreadable): say so and give an empty untitled text.
        e.error_code = err;
        show_error(e);
        e.file.file_name[2] = 0;
    }
    e.error_code = err_none;
    e.backup_pending = e.file.file_complete && e.block.make_backups;
    e.file.modified = 0;
    // The window shows the new text whole, also when nothing was read (an untitled text).
    request_redraw(e, level_window);
    if (e.second_file_pending) {
        // The second name of the command line, opened as Alt-F opens it: it ends up the
        // current file.
        cmd_second_file(e, 0);
        if (e.error_code != err_none) show_error(e);
    }
}

void main_loop_pass(Editor& e) {
    fit_window(e);
    update_display(e);
    clear_prefix_field(e);
    ruler_mark_cursor(e);
    show_cursor(e);
    uint8_t k = get_main_key(e);
    ruler_unmark_cursor(e);
    e.error_code = err_none;
    request_redraw(e, level_none);
    k = translate_main(k);
    if (k < 0x20 && k != key::enter && k != key::tab && k != key::bs) {
        char echo[5] = {' ', '^', static_cast<char>(k + 0x40), ' ', 0};
        echo_prefix(e, echo);
    }
    dispatch(e, main_table(), k);
    if (e.error_code != err_none) show_error(e);
}

void main_loop(Editor& e) {
    for (;;) {
        try {
            for (;;) main_loop_pass(e);
        } catch (const MainLoopReenter&) {
            draw_header(e);
            redraw_top_row(e);
        }
    }
}

void main_loop_reenter() { throw MainLoopReenter{}; }

void run_editor(Editor& e, std::string_view command_tail) {
    try {
        if (!start_up(e, command_tail)) return;
        start_file(e);
        main_loop(e);
    } catch (const ProgramExit&) {
    }
}

void exit_program(Editor& e) {
    e.platform.set_ctrl_break(e.break_state != 0);
    undo_screen_modes(e);
    if (e.ibm())
        restore_dos_screen(e);
    else
        send_terminal_entry(e, terminal_entry::clear_at_exit);
    throw ProgramExit{};
}

void close_file(Editor& e) {
    if (!e.two_files) exit_program(e);
    e.screen.window_split = 0;
    e.screen.files_split = 0;
    // The lower window may have been the current one: drawing goes to the whole screen again.
    e.screen.lower_window_active = 0;
    e.platform.memory().free(e.file.text_seg);
    e.file.file_name[2] = 0;
    std::swap(e.file, e.other_file);
    e.two_files = false;
    compute_window_geometry(e);
    draw_header(e);
    redraw_all(e);
}

bool may_abandon(Editor& e) {
    if (!e.file.modified || ask_question(e, "Abandon changes? ")) return true;
    redraw_top_row(e);
    return false;
}

void cmd_quit_file(Editor& e, uint8_t) {
    if (may_abandon(e)) close_file(e);
}

void cmd_save_and_quit(Editor& e, uint8_t key) {
    cmd_save_file(e, key);
    if (e.error_code == err_none) close_file(e);
}

void cmd_quit_both(Editor& e, uint8_t key) {
    cmd_quit_file(e, key);
    cmd_quit_file(e, key);
}

void cmd_save_and_exit_both(Editor& e, uint8_t key) {
    cmd_save_and_quit(e, key);
    // A first save that failed is retried; if the retry succeeds, the first failure must not
    // keep the file open and be reported as if nothing had been saved.
    e.error_code = err_none;
    cmd_save_and_quit(e, key);
}

}  // namespace koz
