// Any bytes from a terminal, in pieces at any times: the decoder hands out keys and ends with
// nothing pending once its deadline has passed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    koz::platform::KeyDecoder d;
    koz::platform::Millis now = 0;
    size_t i = 0;
    // Each piece: a length byte (low 4 bits), a time step (high 4 bits x 10 ms), then the bytes.
    while (i < size) {
        const size_t n = data[i] & 0x0F;
        now += (data[i] >> 4) * 10;
        ++i;
        const size_t take = std::min(n, size - i);
        d.push(std::string_view(reinterpret_cast<const char*>(data + i), take), now);
        i += take;
        while (d.next(now)) {
        }
    }
    now += 1000;
    while (d.next(now)) {
    }
    if (d.pending() && d.deadline() && *d.deadline() <= now) std::abort();
    return 0;
}
