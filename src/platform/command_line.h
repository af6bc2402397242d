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
// path and becomes its absolute DOS name (the mode option stays); two file names are joined
// by a comma unless the second is a lone mode letter; everything else passes as typed.
// Refused: a file that exists under a name DOS cannot reach, a host path without a DOS
// form (or one too long for a file name), a relative name while the current directory
// has no DOS form, and a tail longer than DOS allows.
CommandTail make_command_tail(const std::vector<std::string>& args, const DosFileSystem& fs,
                              const std::filesystem::path& cwd_host);

}  // namespace koz::platform
