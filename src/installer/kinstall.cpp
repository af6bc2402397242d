/*
 * Drives one installer run. It reads the whole executable and locates its single installation
 * block by the key. The menus edit a copy of that block. On save, the edited bytes go back into
 * the in-memory image, and the file is replaced with that image. A quit, an abort or any failure
 * leaves the file as it was, and each failure prints one starred message.
 */
#include "installer/kinstall.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "config/installation_block.h"
#include "installer/field_editors.h"
#include "installer/host_files.h"
#include "installer/installer.h"

namespace koz::installer {

namespace {

// The layout version in the key reads as the program's version: bytes 01 22 are 1.22.
std::string version_text() {
    return std::to_string(block_key[5]) + "." + hex2(block_key[6]);
}

void banner(Console& c) {
    c.write("\r\nKOZ " + version_text() + " INSTALL (13 Dec 2026)\r\n");
    c.write("Sets up the KOZ editor by changing the settings stored in its program file.\r\n");
}

void fail(Console& c, std::string_view message) {
    c.write(message);
    c.write("\r\n");
}

}  // namespace

std::optional<size_t> find_block(std::span<const uint8_t> image) {
    if (image.size() < installation_block_size) return std::nullopt;
    const size_t positions = image.size() - installation_block_size;
    // Where the key occurs first at or after `from`, starting before `end`.
    auto find_key = [&](size_t from, size_t end) -> std::optional<size_t> {
        if (from >= end) return std::nullopt;
        // Take a 100-byte image with a 40-byte block: positions is 60, so the first search covers
        // starts 0 to 59. The span is cut so that a match can start no later than end - 1.
        const size_t span = std::min(image.size(), end - 1 + block_key.size()) - from;
        const void* hit = ::memmem(image.data() + from, span, block_key.data(), block_key.size());
        if (!hit) return std::nullopt;
        return static_cast<size_t>(static_cast<const uint8_t*>(hit) - image.data());
    };
    std::optional<size_t> at = find_key(0, positions);
    // The second search runs to the end of the image, so a later copy of the key rejects the file
    // even where no whole block would fit after it.
    if (!at || find_key(*at + 1, image.size())) return std::nullopt;
    return at;
}

void run_kinstall(Console& c, const std::optional<std::string>& path) {
    banner(c);
    if (!path || path->empty()) return fail(c, "* not found *");
    FileRead file;
    try {
        file = read_file(*path);
    } catch (const std::bad_alloc&) {
        return fail(c, "* memory error *");
    }
    if (file.status == ReadStatus::not_found) return fail(c, "* not found *");
    if (file.status != ReadStatus::ok || file.bytes.size() < installation_block_size)
        return fail(c, "* read error *");
    std::optional<size_t> at = find_block(file.bytes);
    if (!at) return fail(c, "* version error *");

    std::span<uint8_t> stored(file.bytes.data() + *at, installation_block_size);
    InstallationBlock working;
    std::memcpy(&working, stored.data(), installation_block_size);
    Installer k(c, working);
    if (run_menus(k) != MenuResult::save) return;

    auto changed = block_bytes(k.working);
    // stored points into file.bytes, so this edits the very image that replace_file writes.
    std::copy(changed.begin(), changed.end(), stored.begin());
    if (!replace_file(*path, file.bytes)) return fail(c, "* write error *");
    c.write("\r\n");
}

}  // namespace koz::installer
