// The DOS names of host directories' entries, looked up with as few system calls as possible.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos_names.h"

namespace koz::platform {

// A directory changed within one tick of the file system's clock keeps its times, so a
// listing read at listed_at can be reused while the times stay the same only when the
// directory's last change lies clearly before the reading: by more than a clock tick where
// times carry nanoseconds, by two seconds where they are whole seconds (as on FAT).
bool settled_before(const timespec& mtime, const timespec& ctime, const timespec& listed_at);

// Names of one run. A DOS name found or handed out once keeps naming the same host entry while
// that entry exists, whatever else appears beside it, so that a file open under an alias is
// never saved over a neighbour. Directories are read only when a name is not found under its
// upper- or lower-case spelling, and a directory's listing is reused while the directory is
// unchanged.
class DirectoryNames {
public:
    // Entries that are symbolic links leading outside root do not exist for DOS (unless root is
    // the host's root, where no link can lead outside).
    explicit DirectoryNames(std::filesystem::path root);

    // The host name that dos_name (one component, any case) names in dir.
    std::optional<std::string> find(const std::filesystem::path& dir, std::string_view dos_name);
    // Only a name already bound to an existing entry; never reads the directory.
    std::optional<std::string> find_bound(const std::filesystem::path& dir,
                                          std::string_view dos_name);
    // A bound name, or one that exists in upper or lower case; never reads the directory.
    std::optional<std::string> find_spelled(const std::filesystem::path& dir,
                                            std::string_view dos_name);
    // What find() adds to find_spelled(): other spellings and aliases, read from the directory.
    std::optional<std::string> find_by_reading(const std::filesystem::path& dir,
                                               std::string_view dos_name);
    // The DOS name of the existing entry host in dir (its 8.3 name, else its alias).
    std::optional<std::string> dos_name_of(const std::filesystem::path& dir,
                                           const std::string& host);
    // Makes dos_name name host in dir from now on (a file just created or renamed there).
    void bind(const std::filesystem::path& dir, std::string_view dos_name, std::string host);

    struct Entry {
        std::string host;
        std::string dos;
    };
    // Every entry of dir with its DOS name, in byte order of host names; nullopt when dir is
    // not a readable directory.
    std::optional<std::vector<Entry>> entries(const std::filesystem::path& dir);

    bool leaves_root(const std::filesystem::path& link) const;
    bool root_is_host_root() const { return root_is_host_root_; }
    // For tests and the benchmark: how many times a directory was read.
    uint64_t directories_read() const { return directories_read_; }

private:
    struct Listing {
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{};
        timespec ctime{};
        // No change to the directory after the listing could leave its times as they were.
        bool settled = false;
        std::vector<Entry> entries;  // by host name
    };
    struct Directory {
        DosNameMap names;
        std::optional<Listing> listing;
    };

    Directory& directory(const std::filesystem::path& dir);
    // The directory's current listing: reused when still valid, else read again.
    const Listing* listing(const std::filesystem::path& dir, Directory& d);
    // The kept listing when the directory has not changed since; else nullptr.
    const Listing* cached_listing(const std::filesystem::path& dir, Directory& d);
    // The entry of dir that keeps the 8.3 name `upper` among its case twins.
    std::optional<std::string> scan_for_twin(const std::filesystem::path& dir, std::string_view upper);
    bool visible(const std::filesystem::path& entry) const;

    std::filesystem::path root_;
    bool root_is_host_root_ = false;
    std::unordered_map<std::string, Directory> directories_;
    uint64_t directories_read_ = 0;
};

}  // namespace koz::platform
