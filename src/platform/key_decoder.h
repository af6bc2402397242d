// Turns the bytes a terminal sends into BIOS keyboard events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_types.h"

namespace koz::platform {

using Millis = int64_t;  // a monotonic time in milliseconds supplied by the caller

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
    bool pending() const { return head_ < buffer_.size(); }

private:
    std::string buffer_;
    std::size_t head_ = 0;    // first byte not yet decided
    std::size_t sealed_ = 0;  // bytes before this index can no longer be joined by later ones
    Millis last_arrival_ = 0;
};

}  // namespace koz::platform
