// The ^K file commands: directory listing, erase, read in, save, write block, rename; and the
// file-name prompts they share.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/editor.h"

namespace koz {

// The current file's name, mode and backup flag, set aside while a prompt takes a name.
struct BorrowedName {
    std::array<char, 64> file_name{};
    uint8_t file_mode = 'A';
    bool backup_pending = false;
};

BorrowedName borrow_name(const Editor& e);
void return_name(Editor& e, const BorrowedName& saved);

struct NameAnswer {
    bool accepted = false;  // file_name and file_mode now hold the typed name
    bool append = false;    // the answer began with "+"
};

// Shows prompt and reads a file name into the current file_name and file_mode. An empty or
// refused answer sets "Error". ^U abandons the command.
NameAnswer ask_file_name(Editor& e, std::string_view prompt);
// Takes the answer in input_line: a leading "+" is skipped and reported; an accepted name
// sets backup_pending when the file it names exists and backups are on.
NameAnswer take_file_name(Editor& e);

// "New file: " after ^KD and ^KL: starts the named file, or an empty untitled text when the
// answer is empty or refused, and never returns (the main loop goes on).
[[noreturn]] void ask_new_file(Editor& e);

}  // namespace koz
