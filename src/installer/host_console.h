// KINSTALL's console on a Linux terminal: plain teletype output that stays in the
// scrollback (no alternate screen), and single keys read in raw mode, which is on only
// while a key is awaited and is put back on every way out, signals included.
#pragma once

#include <string>

#include "installer/console.h"

namespace koz::installer {

class HostConsole : public Console {
public:
    HostConsole(int input_fd = 0, int output_fd = 1);
    ~HostConsole() override;
    HostConsole(const HostConsole&) = delete;
    HostConsole& operator=(const HostConsole&) = delete;

    void write(std::string_view bytes) override;
    void write_attributed(uint8_t ch, uint8_t attribute) override;
    uint8_t read_key() override;
    void flush();

private:
    // The next input byte; waits at most timeout_ms (-1: for ever). -1 when none came.
    int next_byte(int timeout_ms);
    void skip_sequence();

    int in_;
    int out_;
    bool colours_;
    std::string output_;
    std::string input_;  // bytes read but not yet decoded
    bool extended_code_pending_ = false;
};

}  // namespace koz::installer
