/*
 * Hands out DOS conventional memory in paragraphs over a zero-filled anonymous mapping. An ordered
 * list of blocks covers everything above the DOS area. allocate takes the first free block that
 * fits and splits off the rest. free releases a block and joins it with free neighbours. resize
 * shrinks by splitting off a free tail, or grows only into the free block right after it.
 * ZeroPages owns the mapping: a moved-from object holds null and size 0, so only one owner ever
 * unmaps it.
 */
#include "platform/memory_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

namespace koz::platform {

namespace {
// DOS reports paragraph counts in 16 bits, so anything larger reads as 0xFFFF; for example,
// 0x10000 paragraphs is reported as 0xFFFF.
uint16_t clamp16(uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); }
}  // namespace

MemoryArena::ZeroPages::ZeroPages(std::size_t size) : size_(size) {
    // A zero size maps nothing, and data_ stays null, so the destructor skips munmap.
    if (size == 0) return;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(p);
}

MemoryArena::ZeroPages::ZeroPages(ZeroPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MemoryArena::ZeroPages& MemoryArena::ZeroPages::operator=(ZeroPages&& other) noexcept {
    if (this != &other) {
        if (data_ != nullptr) munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MemoryArena::ZeroPages::~ZeroPages() {
    if (data_ != nullptr) munmap(data_, size_);
}

MemoryArena::MemoryArena(uint32_t total_paras, uint32_t dos_paras)
    : bytes_(size_t{total_paras} * 16) {
    // Clamping keeps total_paras - dos_paras from wrapping. With the defaults, one block at 0x0700
    // of 0x9900 paragraphs is created, marked used because the program owns it.
    dos_paras = std::min(dos_paras, total_paras);
    program_segment_ = static_cast<uint16_t>(dos_paras);
    if (total_paras > dos_paras) blocks_.push_back({dos_paras, total_paras - dos_paras, true});
}

MemoryArena::Allocation MemoryArena::allocate(uint16_t paras) {
    for (size_t i = 0; i < blocks_.size(); ++i) {
        Block& b = blocks_[i];
        if (b.used || b.paras < paras) continue;
        // Splitting leaves the remainder as a free block just after; taking 0x100 from a 0x400
        // block leaves 0x300 free at segment + 0x100.
        if (b.paras > paras) {
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           Block{b.segment + paras, blocks_[i].paras - paras, false});
            blocks_[i].paras = paras;
        }
        blocks_[i].used = true;
        return {static_cast<uint16_t>(blocks_[i].segment), 0, DosError::none};
    }
    // Failure reports the largest free block so the caller can retry with that size.
    return {0, largest_free(), DosError::insufficient_memory};
}

DosError MemoryArena::free(uint16_t segment) {
    for (Block& b : blocks_) {
        if (b.segment == segment && b.used) {
            b.used = false;
            // Without merging, adjacent free blocks would stay split, and a later request spanning
            // both would fail.
            merge_free();
            return DosError::none;
        }
    }
    return DosError::invalid_block;
}

MemoryArena::Allocation MemoryArena::resize(uint16_t segment, uint16_t paras) {
    auto it = std::find_if(blocks_.begin(), blocks_.end(),
                           [&](const Block& b) { return b.segment == segment && b.used; });
    if (it == blocks_.end()) return {0, 0, DosError::invalid_block};
    size_t i = static_cast<size_t>(it - blocks_.begin());
    // Shrinking never moves the block; the freed tail becomes a free block and joins any free
    // block after it.
    if (paras <= blocks_[i].paras) {
        uint32_t rest = blocks_[i].paras - paras;
        blocks_[i].paras = paras;
        if (rest > 0) {
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           Block{segment + uint32_t{paras}, rest, false});
            merge_free();
        }
        return {segment, 0, DosError::none};
    }
    uint32_t room = blocks_[i].paras;
    // Only the next block, and only if free, can add room: a block is never moved to grow.
    if (i + 1 < blocks_.size() && !blocks_[i + 1].used) room += blocks_[i + 1].paras;
    if (room < paras) return {0, clamp16(room), DosError::insufficient_memory};
    uint32_t grow = paras - blocks_[i].paras;
    blocks_[i].paras = paras;
    // Grow is above zero here, so room came partly from the next free block and i + 1 exists. For
    // example, a block of 0x100 with 0x300 free after, asked for 0x200, leaves 0x200 free starting
    // 0x100 later.
    blocks_[i + 1].segment += grow;
    blocks_[i + 1].paras -= grow;
    if (blocks_[i + 1].paras == 0) blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return {segment, 0, DosError::none};
}

uint32_t MemoryArena::block_bytes(uint16_t segment) const {
    for (const Block& b : blocks_)
        if (b.segment == segment && b.used) return b.paras * 16;
    return 0;
}

void MemoryArena::merge_free() {
    // i stays put after a merge, so a run of three free blocks collapses into one.
    for (size_t i = 0; i + 1 < blocks_.size();) {
        if (!blocks_[i].used && !blocks_[i + 1].used) {
            blocks_[i].paras += blocks_[i + 1].paras;
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
}

uint16_t MemoryArena::largest_free() const {
    uint32_t best = 0;
    for (const Block& b : blocks_)
        if (!b.used) best = std::max(best, b.paras);
    return clamp16(best);
}

}  // namespace koz::platform
