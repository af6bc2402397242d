// Editing across the two files: Alt-C copies the block marked in the other file to the cursor
// (and deletes the original on request); ^PgDn and ^PgUp page both windows together.
#include "buffer/text_buffer.h"
#include "core/commands.h"
#include "core/key_input.h"
#include "core/prompts.h"
#include "edit/blocks.h"
#include "edit/movement.h"
#include "platform/chars.h"
#include "screen/screen.h"
#include "screen/split_screen.h"

namespace koz {

namespace {

// The other file's block into the transfer buffer. False (error set, or an empty block with
// nothing to copy) leaves the transfer buffer unused.
bool copy_from_other(Editor& e, const XferBuffer& xfer) {
    exchange_file_states(e);
    const BlockFind b = find_block(e.file, e.block_marker);
    bool copied = false;
    if (!b.two_found || b.cursor_inside)
        e.set_error(err_general);
    else if (b.second != b.first + 1 && !copy_block_out(e.file, b.first + 1, b.second - b.first - 1, xfer))
        e.set_error(err_general);
    else
        copied = b.second != b.first + 1;
    exchange_file_states(e);
    return copied;
}

// With both files on the screen the other window pages first, then this one; otherwise it is
// plain paging.
void page_both(Editor& e, void (*page)(Editor&)) {
    if (e.screen.files_split) {
        switch_files(e);
        page(e);
        redraw_all(e);
        switch_files(e);
    }
    page(e);
}

}  // namespace

void cmd_both_page_forward(Editor& e, uint8_t) { page_both(e, page_forward); }
void cmd_both_page_back(Editor& e, uint8_t) { page_both(e, page_back); }

void cmd_copy_other_block(Editor& e, uint8_t key) {
    if (!e.two_files) {
        e.set_error(err_general);
        return;
    }
    const XferBuffer xfer{e.xfer(), e.xfer_size};
    if (!copy_from_other(e, xfer)) return;
    if (!insert_block_in(e.file, xfer)) {
        e.set_error(err_out_of_memory);
        return;
    }
    e.file.modified = 0xFF;
    show_text_prompt(e, "Delete original? {(Y/N)}: ");
    uint8_t answer = 0;
    while (answer != 'Y' && answer != 'N') answer = ascii_upper(get_key(e));
    if (answer == 'Y') {
        if (e.screen.files_split) {
            switch_files(e);
            cmd_delete_block(e, key);
            redraw_all(e);
            switch_files(e);
        } else {
            exchange_file_states(e);
            cmd_delete_block(e, key);
            exchange_file_states(e);
        }
    }
    request_redraw(e, level_window);
}

}  // namespace koz
