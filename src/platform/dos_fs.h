// Drive C: of a DOS machine, carried out on a host directory tree.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_names.h"
#include "platform/dos_types.h"

namespace koz::platform {

// The DOS file functions the editor uses (create, open, read, write, seek, close, delete,
// rename, find first/next, current directory, free space), answered from the host file
// system below `root`, which is the root of drive C:. No other drive exists.
//
// DOS names are 8.3 and case-insensitive; host names are looked up one component at a
// time. Of host names that differ only in case, the upper-case spelling answers to the
// 8.3 name, then the lower-case one, then the first in byte order; every other entry (names
// longer than 8.3, with spaces, leading or several dots, characters DOS forbids, the other
// case twins) answers to a short alias such as MYNOTE~1.TXT (see dos_names.h). Nothing here
// throws: every failure is a DOS error value.
class DosFileSystem {
public:
    // root: the host directory that is the root of drive C:. cwd_host: the host directory
    // that is C:'s current directory, named through aliases where its folders need them. When
    // cwd_host lies outside root (or runs through a link leading outside), the current
    // directory is its deepest ancestor that can be named (at worst the root).
    DosFileSystem(std::filesystem::path root, std::filesystem::path cwd_host);
    ~DosFileSystem();  // closes all handles; files still being created are abandoned

    DosFileSystem(const DosFileSystem&) = delete;
    DosFileSystem& operator=(const DosFileSystem&) = delete;

    static constexpr uint16_t first_handle = 5;  // 0-4 are DOS's standard devices
    static constexpr uint16_t handle_limit = 20;  // DOS's default FILES=20

    uint8_t current_drive() const { return 2; }  // C:
    // drive: 0 = default, 3 = C:. Upper case, without drive and leading backslash
    // ("HOME\\ANN"); "" at the root.
    DosResult<std::string> current_directory(uint8_t drive) const;
    DosError change_directory(std::string_view dos_path);
    // The host directory that C:'s current directory maps to (for starting programs there).
    std::filesystem::path current_host_directory() const;

    // A DOS path: optional "C:", '\\' separators ('/' is an illegal character, as in DOS),
    // absolute or relative to the current directory, "." and ".." (never above the root).
    // A missing last component is allowed when last_may_be_missing and maps to its
    // lower-case name.
    DosResult<std::filesystem::path> to_host(std::string_view dos_path,
                                             bool last_may_be_missing) const;
    // "C:\\HOME\\ANN\\NOTES.TXT" for an absolute host path, with aliases for existing
    // entries that need them ("C:\\HOME\\ANN\\MYNOTE~1.TXT"). nullopt when the path lies
    // outside root, or a part that does not exist yet is not a valid DOS name or would look up
    // another existing entry.
    std::optional<std::string> to_dos(const std::filesystem::path& host_path) const;
    // 8.3 (1-8 characters, optionally a dot and 1-3 more), printable ASCII without the
    // characters DOS reserves; any case.
    static bool is_valid_dos_name(std::string_view name);
    // For tests and the benchmark: how many times a host directory was read.
    uint64_t directories_read() const { return names_.directories_read(); }

    enum class Access : uint8_t { read = 0, write = 1, read_write = 2 };
    enum class Seek : uint8_t { start = 0, current = 1, end = 2 };

    DosResult<uint16_t> open(std::string_view dos_path, Access access);
    // The handle writes to a temporary file beside the target; close() puts it in place
    // only when every write on the handle was complete, so the old file survives failure.
    DosResult<uint16_t> create(std::string_view dos_path);
    // A created file that saw a short or failed write is discarded: write_fault.
    DosError close(uint16_t handle);
    // Closes a created file without putting it in place (the old file stays).
    void abandon(uint16_t handle);
    // Fewer bytes than asked: end of file.
    DosResult<uint16_t> read(uint16_t handle, uint8_t* buf, uint16_t count);
    // Fewer bytes than asked: the disk is full. A count of 0 sets the file's size to the
    // current position, as in DOS.
    DosResult<uint16_t> write(uint16_t handle, const uint8_t* buf, uint16_t count);
    DosResult<uint32_t> seek(uint16_t handle, int32_t offset, Seek from);
    DosError remove(std::string_view dos_path);  // files only
    // The target must not exist (access_denied), whatever its case; a name freed by this run's
    // own remove is taken under the spelling it had. Read-only files (no write permission)
    // can be neither renamed nor removed, as in DOS.
    DosError rename(std::string_view from, std::string_view to);

    // pattern: a DOS path whose last component may hold '*' and '?' (8.3 matching).
    // Directories are listed only when attributes has attr_directory. Results come in
    // byte order of their upper-case DOS names; no match is no_more_files.
    DosResult<FindRecord> find_first(std::string_view pattern, uint8_t attributes);
    DosResult<FindRecord> find_next();
    // Bytes free on the drive (0 = default, 3 = C:).
    DosResult<uint64_t> free_space(uint8_t drive) const;

    // A new file beside host_base for a recovery copy: host_base + ".save", or ".save.1",
    // ".save.2"... when the name is taken; never over an existing entry. Only the owner may
    // read it. `written` gets the host path. A failed write or close removes it again.
    DosResult<uint16_t> create_recovery(const std::filesystem::path& host_base, std::string& written);

    // Test seam: the bytes by which files may still grow before the disk counts as full
    // (nullopt: only the host's limits); cutting a file gives its bytes back. Also caps
    // free_space.
    void set_disk_space_limit(std::optional<uint64_t> bytes) { space_left_ = bytes; }
    // Test seam: every read fails as a damaged disk would make it.
    void set_read_fault(bool on) { read_fault_ = on; }
    // Test seam: the next `count` creates fail as a full directory would make them.
    void fail_next_creates(int count) { create_faults_ = count; }

private:
    bool read_fault_ = false;
    int create_faults_ = 0;
    struct OpenFile {
        int fd = -1;
        Access access = Access::read;
        bool failed = false;  // a write on this handle was short or failed
        // Set for a file being created: bytes go to temp_path, which replaces target_path
        // on a successful close.
        std::filesystem::path temp_path;
        std::filesystem::path target_path;
    };
    // Files renamed away during this run (a save's backup step), by their old host path, with
    // their permission bits and owner: created again under the same DOS name, a file gets its
    // old host spelling, mode and owner back instead of a new lower-case name with defaults.
    struct Kept {
        unsigned mode = 0;
        unsigned uid = 0;
        unsigned gid = 0;
        std::string dos_name;  // the name it was renamed away from
    };
    std::map<std::filesystem::path, Kept> renamed_away_;
    // A new file at target that was renamed away: what it kept is returned (once).
    std::optional<Kept> reclaim_renamed(std::filesystem::path& target);
    // The host name of a file renamed away from dos_name in dir and not there since.
    std::optional<std::string> renamed_host(const std::filesystem::path& dir,
                                            std::string_view dos_name) const;
    // Files removed during this run: host directory / DOS name -> the host name it had.
    std::map<std::string, std::string> removed_;
    // The host name of a file removed from dos_name in dir and not there since.
    std::optional<std::string> removed_host(const std::filesystem::path& dir,
                                            std::string_view dos_name) const;

    struct Resolved {
        std::vector<std::string> components;  // host names below root_
        std::vector<std::string> dos;         // the DOS name of each component
        bool exists = false;
    };

    DosResult<Resolved> resolve(std::string_view dos_path, bool last_may_be_missing) const;
    bool leaves_root(const std::filesystem::path& link) const;
    std::filesystem::path host_path(const std::vector<std::string>& components) const;
    OpenFile* slot(uint16_t handle);
    DosResult<uint16_t> take_slot(OpenFile file);
    DosError close_slot(OpenFile& file);

    std::filesystem::path root_;
    bool root_is_host_root_ = false;  // no symlink can lead outside "/"
    // Lookups change no DOS-visible state; what they learn about host names is kept here.
    mutable DirectoryNames names_;
    std::vector<std::string> cwd_;
    std::vector<std::string> cwd_dos_;  // the DOS name of each part of cwd_
    std::array<OpenFile, handle_limit - first_handle> slots_{};
    std::vector<FindRecord> found_;
    size_t next_found_ = 0;
    std::optional<uint64_t> space_left_;
    uint32_t temp_counter_ = 0;
};

}  // namespace koz::platform
