// Reading a file into the text and writing a range of the text to a file, converting by the
// file mode: W documents, A and N plain text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/editor.h"

namespace koz {

enum class ReadStatus : uint8_t {
    done,         // end of file or ^Z reached; file_complete set
    buffer_full,  // the capacity ran out; file_complete clear
    failed,       // cannot open or read
    // A byte the text cannot hold: 0xFF, a high byte with no graphics table entry left, or
    // one that would read as the block marker. Taking the file in would change it on the next
    // save, so it is refused.
    unstorable,
};

struct ReadOutcome {
    ReadStatus status;
    TextPos last;  // the last stored byte; before_end when nothing was stored
    bool lf_line_ends = false;  // the file's line ends were all LF alone
    bool any_line_ends = false;  // the file had a line end at all
};

// Converts file_name, by file_mode, into the gap just above before_end, storing at most
// capacity - 1 bytes (storing the capacity-th is buffer_full). The text pointers are not
// changed. Graphics entries taken for new high bytes stay only when the read is done.
ReadOutcome read_file(Editor& e, uint32_t capacity);

// Start-up and ^KR: reads file_name in just after the cursor and returns 0, or the error code
// for the caller to set: err_out_of_memory when the file does not fit or holds a byte the text
// cannot keep, err_io when it cannot be opened or read. On failure nothing is inserted.
// modified is set in every case; the screen is not touched (read_file_shown shows "Wait..." and
// asks for the redraw), and putting back a borrowed name is the caller's.
uint8_t read_file_at_cursor(Editor& e);

// Writes count stored codes from first to file_name by file_mode, appending when append is
// set, else through a .BAK backup when backup_pending. False on any failure, a count of 0
// included; the caller reports it. A failure leaves the file as it was: an append is cut off
// again and a backup rename undone.
bool write_range(Editor& e, TextPos first, uint32_t count, bool append);

// "C:\DIR\NAME.TXT" -> "C:\DIR\NAME.BAK".
std::string backup_name(const char* file_name);

// Whether a save that replaces the file `name`, taken as a new name for the text (^KN, an
// untitled ^KS or ^KX, ^KW, a piece of a file), keeps it as its .BAK first: with backups on,
// an existing file is kept exactly as a save of the text's own file would keep it.
bool backup_wanted(Editor& e, const char* name);
// The backup step of every save that replaces a file: renames an existing `name` to its .BAK
// name (an older .BAK goes) and returns that name, or "" when nothing was renamed. A save that
// then fails calls undo_backup, which gives the file its name back.
std::string keep_as_backup(platform::DosFileSystem& fs, const char* name);
void undo_backup(platform::DosFileSystem& fs, const std::string& backup, const char* name);

// The emergency copy of a text (hang-up, a signal that ends the program): writes the whole of
// f, converted as a save would, to a new file beside its host file named like it plus ".save"
// (untitled: "koz.save" in the current directory; ".save.1"... when taken). Never touches the
// file itself. The host path written, or nullopt on failure (nothing is left behind).
std::optional<std::string> write_recovery(Editor& e, const FileState& f);

}  // namespace koz
