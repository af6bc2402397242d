// Turns the bytes a terminal sends into BIOS keyboard events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"
#include "platform/text_queue.h"

namespace koz::platform {

using Millis = int64_t;  // a monotonic time in milliseconds supplied by the caller

// One key string of the terminal's own description and the PC key it stands for.
struct KeySequence {
    std::string bytes;
    BiosKey key;
};

// What next() hands out for a bracketed paste; its text is then taken with take_paste(). No PC
// key has this scan code.
inline constexpr BiosKey paste_key{0, 0x7E};

// A keypad digit or point (character and keypad scan code, as decoded) with Num Lock off is the
// editing key under it, as on a PC: keypad 8 is Up. Other keys pass unchanged.
BiosKey with_num_lock(BiosKey key, bool num_lock_on);

// A pure state machine: no I/O and no clock of its own. The caller pushes what it
// read, takes keys with next(), and when next() has nothing while pending() is true,
// waits for more input no longer than deadline().
class KeyDecoder {
public:
    // How long an ESC waits for the rest of a sequence. Bytes arriving later do not
    // join what came before them.
    static constexpr Millis escape_timeout = 50;

    void push(std::string_view bytes, Millis now);
    // The next key, once its bytes are complete or their deadline has passed. Unknown
    // and malformed sequences are skipped silently.
    std::optional<BiosKey> next(Millis now);
    // When an incomplete sequence (or a lone ESC) has to be decided without more bytes.
    std::optional<Millis> deadline() const;
    // Bytes are buffered that next() has not handed out or dropped yet.
    bool pending() const { return head_ < buffer_.size() || in_paste_; }

    // The terminal's own key strings, looked up before the built-in xterm table. Strings that
    // do not start with ESC or are ESC alone are left out: they would take over typed keys.
    void set_terminal_keys(std::vector<KeySequence> keys);
    // Off (the default): a typed character outside ASCII is dropped. On: one whose glyph is in
    // the upper half of the PC set arrives as that code with scan code 0.
    void set_accept_pc_characters(bool on) { accept_pc_characters_ = on; }
    // The text of the oldest paste whose paste_key next() has handed out.
    std::string take_paste();

    // A paste longer than this cannot fit in a text anyway; the rest of it is dropped.
    static constexpr std::size_t max_paste = std::size_t{1} << 20;

private:
    std::optional<BiosKey> next_in_paste();

    std::string buffer_;
    std::size_t head_ = 0;    // first byte not yet decided
    std::size_t sealed_ = 0;  // bytes before this index can no longer be joined by later ones
    Millis last_arrival_ = 0;
    std::vector<KeySequence> terminal_keys_;
    bool accept_pc_characters_ = false;
    bool in_paste_ = false;
    std::string paste_;  // the paste being collected
    TextQueue pastes_;  // handed out as paste_key, not yet taken
};

}  // namespace koz::platform
