// Conventional memory as DOS hands it out: paragraphs, segments, first fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dos_types.h"

namespace koz::platform {

class MemoryArena {
public:
    // total_paras: paragraphs of conventional memory (0xA000 for 640 KB); dos_paras: the low part
    // DOS itself keeps. The program's own block starts just above it and, as DOS gives a program
    // all memory, first owns everything that is left.
    explicit MemoryArena(uint32_t total_paras = 0xA000, uint32_t dos_paras = 0x0700);

    uint16_t program_segment() const { return program_segment_; }

    // 48h: a segment, or insufficient_memory with the largest block available.
    struct Allocation {
        uint16_t segment = 0;
        uint16_t largest = 0;
        DosError error = DosError::none;
    };
    Allocation allocate(uint16_t paras);
    DosError free(uint16_t segment);                       // 49h
    Allocation resize(uint16_t segment, uint16_t paras);   // 4Ah: on failure, largest = the most it can grow to

    uint8_t* segment_ptr(uint16_t segment) { return bytes_.data() + uint32_t{segment} * 16; }
    uint32_t total_bytes() const { return static_cast<uint32_t>(bytes_.size()); }
    // Bytes a block may hold; 0 when the segment is not an allocated block.
    uint32_t block_bytes(uint16_t segment) const;

private:
    struct Block {
        uint32_t segment;
        uint32_t paras;
        bool used;
    };
    void merge_free();
    uint16_t largest_free() const;

    // Zero-filled memory whose pages cost nothing until they are written: most of the arena
    // is never touched.
    class ZeroPages {
    public:
        explicit ZeroPages(std::size_t size);
        ZeroPages(ZeroPages&& other) noexcept;
        ZeroPages& operator=(ZeroPages&& other) noexcept;
        ~ZeroPages();
        uint8_t* data() const { return data_; }
        std::size_t size() const { return size_; }

    private:
        uint8_t* data_ = nullptr;
        std::size_t size_ = 0;
    };

    ZeroPages bytes_;
    std::vector<Block> blocks_;  // ordered by segment, covering everything above DOS
    uint16_t program_segment_ = 0;
};

}  // namespace koz::platform
