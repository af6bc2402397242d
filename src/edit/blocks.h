// Blocks: the stretch of text between two block-marker bytes kept in the text itself, and the
// commands that mark, copy, move and delete it (^KB ^KK ^KU ^KC ^KV ^KY ^QB).
#pragma once

#include <cstdint>

#include "buffer/file_state.h"
#include "core/editor.h"

namespace koz {

// Where the markers lie relative to the cursor. The block is the bytes strictly between
// `first` and `second`; the positions are valid only when their flag is set.
struct BlockFind {
    bool one_found = false;      // a first marker exists
    bool two_found = false;      // a second marker exists
    bool after_cursor = false;   // no marker before the cursor
    bool cursor_inside = false;  // exactly one marker before the cursor
    TextPos first = 0;
    TextPos second = 0;
};

// Looks for the first two bytes equal to `marker`, from the start of the text.
BlockFind find_block(const FileState& file, uint8_t marker);

// Removes a found complete block and both its markers; the cursor keeps its place in the text
// outside the block and stands where the block was when it was inside. Sets `modified`.
void remove_block(FileState& file, const BlockFind& block);

}  // namespace koz
