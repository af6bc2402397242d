#include "config/installation_block.h"

namespace koz {

// The block is a trivially copyable record of bytes, so viewing its object
// representation as bytes is well defined.
std::span<uint8_t, installation_block_size> block_bytes(InstallationBlock& block) {
    return std::span<uint8_t, installation_block_size>(reinterpret_cast<uint8_t*>(&block),
                                                        installation_block_size);
}

std::span<const uint8_t, installation_block_size> block_bytes(const InstallationBlock& block) {
    return std::span<const uint8_t, installation_block_size>(
        reinterpret_cast<const uint8_t*>(&block), installation_block_size);
}

}  // namespace koz
