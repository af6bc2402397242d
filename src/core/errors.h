// Command results: every command that fails sets one of these and returns normally.
#pragma once

#include <cstdint>

namespace koz {

enum ErrorCode : uint8_t {
    err_none = 0,
    err_out_of_memory = 1,
    err_invalid_key = 2,
    err_io = 3,
    err_not_found = 4,
    err_general_5 = 5,
    err_general_6 = 6,
    err_general = 7,  // "Error"
    err_syntax = 8,
    err_cannot_reformat = 9,
    err_silent = 10,  // abandon without a message
};

// Thrown to abandon the running command from any depth (^U at a prompt); the main loop
// catches it and carries on as if the command had never started.
struct MainLoopReenter {};

// Thrown by exit_program once the machine state is restored; the program's main catches it.
struct ProgramExit {};

}  // namespace koz
