// A scratch directory with a stand-in editor executable: filler bytes around one copy of
// the installation block, so the installer can be run headless against a real file.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/installation_block.h"
#include "installer/console.h"
#include "installer/installer.h"
#include "installer/kinstall.h"
#include "support/host_files.h"

namespace koz::installer {

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kinstXXXXXX").string();
        dir_ = mkdtemp(tmpl.data()) ? tmpl : "";
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& dir() const { return dir_; }

    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> read(const std::string& name) const {
        const std::string bytes = test::read_host_file(path(name));
        return {bytes.begin(), bytes.end()};
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }

private:
    std::filesystem::path dir_;
};

inline constexpr size_t image_block_at = 70000;  // well past the 48 KB a DOS buffer held

// Filler, the block, then more filler (the editor's data goes on after its block).
inline std::vector<uint8_t> editor_image(const InstallationBlock& block, size_t size = 100000) {
    std::vector<uint8_t> image(size);
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
    std::memcpy(image.data() + image_block_at, &block, sizeof block);
    return image;
}

inline InstallationBlock installed_block() {
    InstallationBlock b = default_block;
    b.not_installed = logical_false;
    return b;
}

inline InstallationBlock block_in(const std::vector<uint8_t>& image) {
    InstallationBlock b;
    std::memcpy(&b, image.data() + image_block_at, sizeof b);
    return b;
}

// Runs the whole program on `file` with the given keys; returns what it printed.
inline std::string run_with_keys(const std::string& file, const std::string& keys,
                                 bool* keys_used_up = nullptr) {
    ScriptedConsole con(keys);
    run_kinstall(con, file);
    if (keys_used_up) *keys_used_up = con.keys_left() == 0 && !con.exhausted();
    return con.output();
}

}  // namespace koz::installer
