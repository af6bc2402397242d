// The host's argv turned into the command tail a DOS program finds after its name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_fs.h"

namespace koz::platform {

struct CommandTail {
    // The bytes DOS keeps from offset 0x81 of the program segment prefix: the separator
    // (one space) before the first word, then the words; empty when there are none. The
    // closing carriage return is not included.
    std::string tail;
    // When refused: one line for standard error, without the program's name.
    std::string error;
    bool refused = false;
};

// args: argv[1..]. A word with '/' before its end (a trailing /W, /A or /N aside) is a host
// path and becomes its absolute DOS name, through aliases where names need them (the mode
// option stays); so does a file of the current directory named as the host spells it when
// its DOS name is another ("My Notes.txt", ".bashrc"). Two file names are joined by a comma
// unless the second is a lone mode letter; everything else passes as typed.
// Refused: a name whose completed DOS form would be longer than 63 characters (in a deep
// current directory too), a new file whose name is not 8.3, a relative name while the
// current directory lies outside drive C:, and a tail longer than DOS allows.
CommandTail make_command_tail(const std::vector<std::string>& args, const DosFileSystem& fs,
                              const std::filesystem::path& cwd_host);

}  // namespace koz::platform
