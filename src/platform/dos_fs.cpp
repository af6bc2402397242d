/*
 * Presents a host directory tree as DOS drive C:. Backslash paths are resolved through
 * DirectoryNames into host components, the current directory is kept as parallel lists of host and
 * DOS components, and open files are handed out as numbered handles over a fixed slot array.
 * create() writes into a hidden temporary file beside its target, and close renames it over the
 * target after fsync, so a failed or abandoned save leaves the old file as it was. rename() and
 * remove() record what they moved or deleted, so a later create under the same DOS name gets back
 * the old host spelling and, after a rename, the old mode and owner. find_first builds the whole
 * result list in found_ and find_next hands it out in order.
 */
#include "platform/dos_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/dos_names.h"

namespace koz::platform {

namespace stdfs = std::filesystem;

namespace {

// A directory entry's name as DOS stores it: name padded to 8, extension padded to 3.
using Fcb = std::array<char, 11>;

// Example: "README.TXT" becomes "README  TXT"; a base past 8 or an extension past 3 characters is
// cut off.
Fcb fcb_form(std::string_view dos_name) {
    Fcb out;
    out.fill(' ');
    // "." and ".." are stored as they are, not as a name and an extension.
    const size_t dot = dos_name.front() == '.' ? std::string_view::npos : dos_name.find('.');
    const std::string_view base = dos_name.substr(0, dot);
    std::copy_n(base.begin(), std::min<size_t>(base.size(), 8), out.begin());
    if (dot != std::string_view::npos) {
        const std::string_view ext = dos_name.substr(dot + 1);
        std::copy_n(ext.begin(), std::min<size_t>(ext.size(), 3), out.begin() + 8);
    }
    return out;
}

// A search pattern in the same form, '?' for any character. As in DOS, '*' fills the rest
// of its part with '?' and characters beyond a part's length are ignored.
std::optional<Fcb> parse_pattern(std::string_view pattern) {
    Fcb out;
    out.fill(' ');
    size_t pos = 0;
    size_t limit = 8;
    bool in_ext = false;
    for (char c : pattern) {
        if (c == '.') {
            // A second dot makes the pattern invalid.
            if (in_ext) return std::nullopt;
            in_ext = true;
            // After the dot, characters go to positions 8-10 of the extension.
            pos = 8;
            limit = 11;
            continue;
        }
        // Example: "AB*C" gives "AB" then six '?' up to the limit, and the 'C' is dropped because
        // pos has reached 8; "*.TXT" gives eight '?' then "TXT".
        if (c != '*' && c != '?' && !is_dos_name_char(c)) return std::nullopt;
        if (c == '*') {
            while (pos < limit) out[pos++] = '?';
        } else if (pos < limit) {
            // Upper-cased here; matches() then compares bytes exactly.
            out[pos++] = ascii_upper(c);
        }
    }
    return out;
}

// '?' also matches the blanks past a part's end, so "A?.TXT" finds A.TXT.
bool matches(const Fcb& pattern, const Fcb& name) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

// DOS's read-only attribute on a host file: no write permission for anyone, or none for us.
// DOS refuses to write, replace, rename or delete such a file; so do we, although the
// directory's permissions would let a rename or an unlink through.
bool is_read_only(const char* host, const struct stat& st) {
    // Directories and other non-regular files are never read-only for DOS.
    if (!S_ISREG(st.st_mode)) return false;
    // AT_EACCESS checks with the effective user and group, the ids that a later open or rename by
    // this process would use.
    return (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, host, W_OK, AT_EACCESS) != 0;
}

// EEXIST and EISDIR also become access_denied, the error DOS gives when a name cannot be used; an
// unlisted errno takes the caller's fallback.
DosError error_from_errno(int e, DosError fallback) {
    switch (e) {
    case ENOENT: return DosError::file_not_found;
    case ENOTDIR: return DosError::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY: return DosError::access_denied;
    case EMFILE:
    case ENFILE: return DosError::too_many_open_files;
    default: return fallback;
    }
}

stdfs::path canonical_root(const stdfs::path& root) {
    std::error_code ec;
    stdfs::path out = stdfs::weakly_canonical(root, ec);
    // When canonicalisation fails, the lexical form is used, so root_ is always set.
    return ec ? root.lexically_normal() : out;
}

}  // namespace

DosFileSystem::DosFileSystem(stdfs::path root, stdfs::path cwd_host)
    : root_(canonical_root(root)),
      root_is_host_root_(root_ == root_.root_path()),
      names_(root_) {
    std::error_code ec;
    const stdfs::path cwd = stdfs::weakly_canonical(cwd_host, ec);
    if (ec) return;
    const stdfs::path rel = cwd.lexically_relative(root_);
    // A current directory outside root, or one that cannot be resolved, leaves cwd_ empty, that is
    // C:\.
    if (rel.empty() || *rel.begin() == "..") return;
    stdfs::path dir = root_;
    for (const auto& part : rel) {
        std::string name = part.string();
        if (name.empty() || name == ".") continue;
        std::optional<std::string> dos = names_.dos_name_of(dir, name);
        // The walk stops at the first component that has no DOS name, so the current directory
        // becomes the deepest ancestor DOS can name.
        if (!dos) break;
        dir /= name;
        cwd_.push_back(std::move(name));
        cwd_dos_.push_back(std::move(*dos));
    }
}

DosFileSystem::~DosFileSystem() {
    for (OpenFile& file : slots_) {
        if (file.fd < 0) continue;
        ::close(file.fd);
        // A save still open at the end is discarded: its temporary file is removed and its target
        // is never replaced.
        if (!file.temp_path.empty()) ::unlink(file.temp_path.c_str());
    }
}

bool DosFileSystem::is_valid_dos_name(std::string_view name) {
    return platform::is_valid_dos_name(name);
}

stdfs::path DosFileSystem::host_path(const std::vector<std::string>& components) const {
    stdfs::path out = root_;
    for (const std::string& c : components) out /= c;
    return out;
}

bool DosFileSystem::leaves_root(const stdfs::path& link) const { return names_.leaves_root(link); }

std::optional<std::string> DosFileSystem::renamed_host(const stdfs::path& dir,
                                                       std::string_view dos_name) const {
    const std::string wanted = upper_case(dos_name);
    // A linear scan; an entry counts only when it is in dir and its old host name is now free.
    for (const auto& [path, kept] : renamed_away_) {
        if (kept.dos_name != wanted || path.parent_path() != dir) continue;
        std::error_code ec;
        if (stdfs::exists(stdfs::symlink_status(path, ec))) continue;
        return path.filename().string();
    }
    return std::nullopt;
}

std::optional<std::string> DosFileSystem::removed_host(const stdfs::path& dir,
                                                       std::string_view dos_name) const {
    // The key is the host directory joined with the upper-case DOS name, built the same way in
    // remove().
    const auto it = removed_.find((dir / upper_case(dos_name)).native());
    if (it == removed_.end()) return std::nullopt;
    std::error_code ec;
    // If the old host name exists again, it is not offered as a free spelling.
    if (stdfs::exists(stdfs::symlink_status(dir / it->second, ec))) return std::nullopt;
    return it->second;
}

DosResult<DosFileSystem::Resolved> DosFileSystem::resolve(std::string_view path,
                                                          bool last_may_be_missing) const {
    using Result = DosResult<Resolved>;
    // Only drive C: is accepted, in either case; "c:FOO" stays relative to the current directory.
    if (path.size() >= 2 && path[1] == ':') {
        if (ascii_upper(path[0]) != 'C') return Result::fail(DosError::invalid_drive);
        path.remove_prefix(2);
    }
    Resolved out;
    out.exists = true;
    // A leading backslash starts at the root; otherwise the walk starts from a copy of the current
    // directory.
    if (!path.empty() && path.front() == '\\') {
        path.remove_prefix(1);
    } else {
        out.components = cwd_;
        out.dos = cwd_dos_;
    }
    // An empty rest, as in "C:" or "", resolves to the starting directory itself.
    if (path.empty()) return Result{std::move(out)};

    stdfs::path dir = host_path(out.components);
    size_t start = 0;
    for (;;) {
        const size_t sep = path.find('\\', start);
        const bool last = sep == std::string_view::npos;
        // Example: "A\B": start 0, sep 1, part "A"; then start 2, sep npos, part "B" is the last.
        const std::string_view part = path.substr(start, last ? sep : sep - start);
        if (part == "..") {
            // ".." above the root fails with path_not_found.
            if (out.components.empty()) return Result::fail(DosError::path_not_found);
            out.components.pop_back();
            out.dos.pop_back();
            dir = host_path(out.components);
        } else if (part != ".") {
            if (!is_valid_dos_name(part)) return Result::fail(DosError::path_not_found);
            std::optional<std::string> found;
            if (last && last_may_be_missing) {
                // A file being written again after its backup rename goes back under the
                // host name it had, even where a neighbour now answers to its DOS name; one
                // this run removed comes back under its old spelling (a save's backup) without
                // reading a large directory for twins.
                const auto missing = [&](std::string host) {
                    out.components.push_back(std::move(host));
                    out.dos.push_back(upper_case(part));
                    out.exists = false;
                    return Result{std::move(out)};
                };
                // The order matters: a bound name beats a renamed-away spelling, which beats the
                // upper- and lower-case probe, which beats a removed spelling, which beats a
                // directory read; reads come last so that a save into a large directory rarely
                // reads it.
                found = names_.find_bound(dir, part);
                if (!found) {
                    if (std::optional<std::string> old = renamed_host(dir, part)) return missing(*old);
                    found = names_.find_spelled(dir, part);
                }
                if (!found) {
                    if (std::optional<std::string> old = removed_host(dir, part)) return missing(*old);
                    found = names_.find_by_reading(dir, part);
                }
            } else {
                found = names_.find(dir, part);
            }
            if (!found) {
                if (last && last_may_be_missing) {
                    // A name found nowhere is created in lower case on the host and keeps its
                    // upper-case DOS form; exists false tells create() and rename() it is new.
                    out.components.push_back(lower_case(part));
                    out.dos.push_back(upper_case(part));
                    out.exists = false;
                    return Result{std::move(out)};
                }
                // Only a missing last component is file_not_found; a missing directory on the way
                // is path_not_found.
                return Result::fail(last ? DosError::file_not_found : DosError::path_not_found);
            }
            dir /= *found;
            std::error_code ec;
            // Intermediate components must be directories; is_directory follows symbolic links.
            if (!last && !stdfs::is_directory(dir, ec)) {
                return Result::fail(DosError::path_not_found);
            }
            out.components.push_back(std::move(*found));
            // The DOS list holds what the caller typed, upper-cased, not the host spelling.
            out.dos.push_back(upper_case(part));
        }
        if (last) break;
        start = sep + 1;
    }
    return Result{std::move(out)};
}

DosResult<stdfs::path> DosFileSystem::to_host(std::string_view dos_path,
                                              bool last_may_be_missing) const {
    DosResult<Resolved> r = resolve(dos_path, last_may_be_missing);
    if (!r.ok()) return DosResult<stdfs::path>::fail(r.error);
    return {host_path(r.value.components)};
}

std::optional<std::string> DosFileSystem::to_dos(const stdfs::path& host) const {
    // Relative host paths are refused, and so are paths that lead outside root.
    if (!host.is_absolute()) return std::nullopt;
    const stdfs::path rel = host.lexically_normal().lexically_relative(root_);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    std::string out = "C:\\";
    stdfs::path dir = root_;
    bool checking = true;  // the components so far exist, so the next one can be looked up
    bool first = true;
    for (const auto& part : rel) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        std::optional<std::string> dos;
        if (checking) {
            // While every component so far exists, the listing gives each name its 8.3 name or
            // alias.
            dos = names_.dos_name_of(dir, name);
            if (dos) dir /= name;
        }
        if (!dos) {
            // Not there yet: it is created under its DOS name, which must name nothing else.
            if (!is_valid_dos_name(name)) return std::nullopt;
            dos = upper_case(name);
            // The new name must not already name another entry: if "readme.txt" is missing but
            // "ReadMe.TXT" exists, find() returns that twin and the path has no DOS name.
            if (checking && names_.find(dir, *dos)) return std::nullopt;
            // Below a missing component nothing can exist, so deeper components are only checked
            // for validity.
            checking = false;
        }
        if (!first) out += '\\';
        out += *dos;
        first = false;
    }
    return out;
}

DosResult<std::string> DosFileSystem::current_directory(uint8_t drive) const {
    // Drive 0 is the default drive and 3 is C:, counting A: as 1.
    if (drive != 0 && drive != 3) return DosResult<std::string>::fail(DosError::invalid_drive);
    std::string out;
    for (const std::string& c : cwd_dos_) {
        // No drive and no leading backslash: "GAMES\DATA", or an empty string at the root.
        if (!out.empty()) out += '\\';
        out += c;
    }
    return {out};
}

DosError DosFileSystem::change_directory(std::string_view dos_path) {
    DosResult<Resolved> r = resolve(dos_path, false);
    // A missing last component counts as a missing path, as DOS reports for a change of directory.
    if (!r.ok()) return r.error == DosError::file_not_found ? DosError::path_not_found : r.error;
    std::error_code ec;
    // A path that names a file is also refused.
    if (!stdfs::is_directory(host_path(r.value.components), ec)) return DosError::path_not_found;
    cwd_ = std::move(r.value.components);
    cwd_dos_ = std::move(r.value.dos);
    return DosError::none;
}

stdfs::path DosFileSystem::current_host_directory() const { return host_path(cwd_); }

DosFileSystem::OpenFile* DosFileSystem::slot(uint16_t handle) {
    // Handle numbers start at first_handle; the slot index is handle minus first_handle.
    if (handle < first_handle || handle >= handle_limit) return nullptr;
    OpenFile& file = slots_[handle - first_handle];
    // A negative fd marks a free slot, so a closed handle is invalid.
    return file.fd < 0 ? nullptr : &file;
}

DosResult<uint16_t> DosFileSystem::take_slot(OpenFile file) {
    // The lowest free slot is taken, so closed handle numbers are reused.
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].fd >= 0) continue;
        slots_[i] = std::move(file);
        return {static_cast<uint16_t>(first_handle + i)};
    }
    ::close(file.fd);
    if (!file.temp_path.empty()) ::unlink(file.temp_path.c_str());
    return DosResult<uint16_t>::fail(DosError::too_many_open_files);
}

DosResult<uint16_t> DosFileSystem::open(std::string_view dos_path, Access access) {
    using Result = DosResult<uint16_t>;
    int flags = 0;
    switch (access) {
    case Access::read: flags = O_RDONLY; break;
    case Access::write: flags = O_WRONLY; break;
    case Access::read_write: flags = O_RDWR; break;
    // Catches Access values outside the three that are handled.
    default: return Result::fail(DosError::invalid_function);
    }
    const DosResult<Resolved> r = resolve(dos_path, false);
    if (!r.ok()) return Result::fail(r.error);
    const stdfs::path host = host_path(r.value.components);
    struct stat st {};
    // Only a regular file: a directory cannot be read as one, and opening a FIFO or a device
    // could block the editor for good.
    if (::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Result::fail(DosError::access_denied);
    if (access != Access::read && is_read_only(host.c_str(), st)) {
        return Result::fail(DosError::access_denied);
    }
    // Non-blocking, in case the name was swapped for a FIFO after the check.
    const int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Result::fail(error_from_errno(errno, DosError::access_denied));
    // The check is repeated on the opened descriptor; F_SETFL with plain flags clears O_NONBLOCK,
    // and the access-mode bits are ignored by F_SETFL.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, flags) != 0) {
        ::close(fd);
        return Result::fail(DosError::access_denied);
    }
    OpenFile file;
    file.fd = fd;
    file.access = access;
    return take_slot(std::move(file));
}

// The entry is removed, so kept permissions are applied to at most one new file.
std::optional<DosFileSystem::Kept> DosFileSystem::reclaim_renamed(stdfs::path& target) {
    const auto it = renamed_away_.find(target);
    if (it == renamed_away_.end()) return std::nullopt;
    const Kept kept = it->second;
    renamed_away_.erase(it);
    return kept;
}

DosResult<uint16_t> DosFileSystem::create(std::string_view dos_path) {
    using Result = DosResult<uint16_t>;
    // While create_faults_ is positive, each call fails with access_denied and uses one up.
    if (create_faults_ > 0) {
        --create_faults_;
        return Result::fail(DosError::access_denied);
    }
    const DosResult<Resolved> r = resolve(dos_path, true);
    if (!r.ok()) return Result::fail(r.error);
    stdfs::path target = host_path(r.value.components);
    std::optional<Kept> kept;
    // Only a name that does not exist now can take back a renamed-away file's mode and owner.
    if (!r.value.exists) kept = reclaim_renamed(target);
    if (!r.value.dos.empty()) {
        // The DOS name is bound before the file exists, so lookups reach this host name even if a
        // case twin appears before the close.
        names_.bind(target.parent_path(), r.value.dos.back(), target.filename().string());
    }

    struct stat st {};
    bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // Replace the file the link names and keep the link, as writing through it would.
        std::error_code ec;
        // The link's final target is resolved; a link leading outside root is refused.
        stdfs::path linked = stdfs::weakly_canonical(target, ec);
        if (ec || leaves_root(target)) return Result::fail(DosError::access_denied);
        target = std::move(linked);
        exists = ::stat(target.c_str(), &st) == 0;
    }
    // Existing directories, read-only files and non-regular files are refused before any temporary
    // file is made.
    if (exists && S_ISDIR(st.st_mode)) return Result::fail(DosError::access_denied);
    if (exists && is_read_only(target.c_str(), st)) return Result::fail(DosError::access_denied);

    // A FIFO, a device or a socket is not a file to save into: opening one could block.
    if (exists && !S_ISREG(st.st_mode)) return Result::fail(DosError::access_denied);
    OpenFile file;
    file.access = Access::read_write;

    const stdfs::path dir = target.parent_path();
    // Up to 100 names are tried; EEXIST moves on to the next counter, while O_EXCL with O_NOFOLLOW
    // means an existing file or a symbolic link at the name is never opened.
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        // The directory listing leaves out names of this form (see directory_names.cpp).
        stdfs::path temp = dir / (".koz-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(temp_counter_++) + ".tmp");
        // Mode 0666 so that the umask gives a new file its usual permissions.
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0666);
        if (fd >= 0) {
            file.fd = fd;
            file.temp_path = std::move(temp);
        } else if (errno != EEXIST) {
            return Result::fail(error_from_errno(errno, DosError::access_denied));
        }
    }
    // All 100 names taken counts as access_denied.
    if (file.fd < 0) return Result::fail(DosError::access_denied);
    // A new file in the place of one renamed away (a save's backup) gets the old file's mode and
    // owner.
    if (!exists && kept) {
        st.st_mode = kept->mode;
        st.st_uid = kept->uid;
        st.st_gid = kept->gid;
    }
    // Only a replaced or reclaimed file copies permissions; a new one keeps what 0666 and the
    // umask gave it.
    if (exists || kept) {
        // The owner first: changing it may clear the set-id bits that the mode then restores.
        // Who may not give a file away keeps at least its group if possible.
        if (::fchown(file.fd, st.st_uid, st.st_gid) != 0) {
            (void)::fchown(file.fd, static_cast<uid_t>(-1), st.st_gid);
        }
        // 07777 keeps the permission, set-id and sticky bits of st_mode and drops the file-type
        // bits; failing to restore them aborts the save.
        if (::fchmod(file.fd, st.st_mode & 07777) != 0) {
            ::close(file.fd);
            ::unlink(file.temp_path.c_str());
            return Result::fail(DosError::access_denied);
        }
    }
    // A non-empty target_path with temp_path is what makes close_slot rename the temporary file
    // over the target.
    file.target_path = std::move(target);
    return take_slot(std::move(file));
}

DosResult<uint16_t> DosFileSystem::create_recovery(const stdfs::path& host_base, std::string& written) {
    using Result = DosResult<uint16_t>;
    // Tries base.save, then base.save.1 up to base.save.999, stopping at the first name that does
    // not exist.
    for (int n = 0; n < 1000; ++n) {
        std::string path = host_base.string() + ".save";
        if (n > 0) path += "." + std::to_string(n);
        // 0600 leaves the recovery file readable by its owner only; O_EXCL never overwrites an
        // earlier one.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Result::fail(error_from_errno(errno, DosError::access_denied));
        }
        OpenFile file;
        file.fd = fd;
        file.access = Access::write;
        // Written in place (the name is new): the close keeps it only when it is complete.
        file.temp_path = path;
        file.target_path = path;
        written = path;
        return take_slot(std::move(file));
    }
    return Result::fail(DosError::access_denied);
}

DosError DosFileSystem::close_slot(OpenFile& file) {
    // A file opened by open(): a close error matters only if it could have been written.
    if (file.temp_path.empty()) {
        const bool closed = ::close(file.fd) == 0;
        return closed || file.access == Access::read ? DosError::none : DosError::write_fault;
    }
    // failed is set by write() on any short count, so a save that lost bytes is never renamed into
    // place.
    bool ok = !file.failed;
    // The bytes must be on disk before the target's name points at them.
    if (ok && ::fsync(file.fd) != 0) ok = false;
    if (::close(file.fd) != 0) ok = false;
    // The rename replaces the target in one step; on any failure the temporary file is unlinked
    // and the target is left as it was.
    if (ok && ::rename(file.temp_path.c_str(), file.target_path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(file.temp_path.c_str());
        return DosError::write_fault;
    }
    return DosError::none;
}

DosError DosFileSystem::close(uint16_t handle) {
    OpenFile* file = slot(handle);
    if (!file) return DosError::invalid_handle;
    const DosError e = close_slot(*file);
    *file = OpenFile{};
    return e;
}

void DosFileSystem::abandon(uint16_t handle) {
    OpenFile* file = slot(handle);
    if (!file) return;
    ::close(file->fd);
    // Unlike close, no rename happens: the temporary file of a create is deleted and a plain file
    // is just closed.
    if (!file->temp_path.empty()) ::unlink(file->temp_path.c_str());
    *file = OpenFile{};
}

DosResult<uint16_t> DosFileSystem::read(uint16_t handle, uint8_t* buf, uint16_t count) {
    using Result = DosResult<uint16_t>;
    OpenFile* file = slot(handle);
    if (!file) return Result::fail(DosError::invalid_handle);
    if (file->access == Access::write) return Result::fail(DosError::access_denied);
    // While read_fault_ is set, every read fails.
    if (read_fault_) return Result::fail(DosError::read_fault);
    size_t done = 0;
    // Reads until count bytes or end of file; EINTR retries.
    while (done < count) {
        const ssize_t n = ::read(file->fd, buf + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // An error after some bytes returns the partial count; only an error before any byte
            // is a fault.
            if (done == 0) return Result::fail(DosError::read_fault);
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return {static_cast<uint16_t>(done)};
}

DosResult<uint16_t> DosFileSystem::write(uint16_t handle, const uint8_t* buf, uint16_t count) {
    using Result = DosResult<uint16_t>;
    OpenFile* file = slot(handle);
    if (!file) return Result::fail(DosError::invalid_handle);
    if (file->access == Access::read) return Result::fail(DosError::access_denied);
    // The bytes from the position to the file's end; -1 for a device or a pipe.
    auto bytes_after = [fd = file->fd]() -> off_t {
        struct stat st {};
        const off_t pos = ::lseek(fd, 0, SEEK_CUR);
        if (pos < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        return st.st_size > pos ? st.st_size - pos : 0;
    };
    // A zero-byte write truncates at the current position, as in DOS: a 1000-byte file at position
    // 400 is cut to 400, and space_left_ grows by 600.
    if (count == 0) {
        const off_t cut = bytes_after();
        // On a device or pipe a zero-byte write does nothing.
        if (cut < 0) return {0};
        const off_t pos = ::lseek(file->fd, 0, SEEK_CUR);
        if (::ftruncate(file->fd, pos) != 0) return Result::fail(DosError::write_fault);
        if (space_left_) *space_left_ += static_cast<uint64_t>(cut);
        return {0};
    }
    // Bytes that overwrite the file's own need no new room on a full disk.
    uint64_t overwritten = 0;
    size_t allowed = count;
    if (space_left_) {
        // Example: space_left_ 100, position 50 in a 200-byte file: overwritten is 150, so a
        // 300-byte write is limited to 250.
        overwritten = static_cast<uint64_t>(std::max<off_t>(bytes_after(), 0));
        allowed = static_cast<size_t>(std::min<uint64_t>(allowed, overwritten + *space_left_));
    }
    size_t done = 0;
    bool hard_error = false;
    while (done < allowed) {
        const ssize_t n = ::write(file->fd, buf + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A full disk is a short count in DOS; anything else is a fault.
            hard_error = errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    // Only bytes past the old end use space: in the example 250 written minus 150 overwritten
    // takes 100, leaving 0.
    if (space_left_ && done > overwritten) *space_left_ -= done - overwritten;
    // The count compared is the requested one, so a write limited by space_left_ also marks the
    // file failed.
    if (done < count) file->failed = true;
    // A hard error after some bytes still returns them.
    if (hard_error && done == 0) return Result::fail(DosError::write_fault);
    return {static_cast<uint16_t>(done)};
}

DosResult<uint32_t> DosFileSystem::seek(uint16_t handle, int32_t offset, Seek from) {
    using Result = DosResult<uint32_t>;
    OpenFile* file = slot(handle);
    if (!file) return Result::fail(DosError::invalid_handle);
    int whence = SEEK_SET;
    switch (from) {
    case Seek::start: whence = SEEK_SET; break;
    case Seek::current: whence = SEEK_CUR; break;
    case Seek::end: whence = SEEK_END; break;
    default: return Result::fail(DosError::invalid_function);
    }
    const off_t pos = ::lseek(file->fd, offset, whence);
    // Positions beyond what 32 bits hold are reported as invalid_function.
    if (pos < 0 || static_cast<uint64_t>(pos) > std::numeric_limits<uint32_t>::max()) {
        return Result::fail(DosError::invalid_function);
    }
    return {static_cast<uint32_t>(pos)};
}

DosError DosFileSystem::remove(std::string_view dos_path) {
    const DosResult<Resolved> r = resolve(dos_path, false);
    if (!r.ok()) return r.error;
    const stdfs::path host = host_path(r.value.components);
    std::error_code ec;
    // Directories cannot be deleted this way; is_directory follows links.
    if (stdfs::is_directory(host, ec)) return DosError::access_denied;
    struct stat st {};
    // lstat: a symbolic link is not regular, so it is never read-only and can be unlinked.
    if (::lstat(host.c_str(), &st) == 0 && is_read_only(host.c_str(), st)) return DosError::access_denied;
    if (::unlink(host.c_str()) != 0) return error_from_errno(errno, DosError::access_denied);
    // Records the deleted host spelling under the directory and upper-case DOS name for
    // removed_host().
    removed_[(host.parent_path() / r.value.dos.back()).native()] = host.filename().string();
    return DosError::none;
}

DosError DosFileSystem::rename(std::string_view from, std::string_view to) {
    const DosResult<Resolved> source = resolve(from, false);
    if (!source.ok()) return source.error;
    const DosResult<Resolved> target = resolve(to, true);
    if (!target.ok()) return target.error;
    // A DOS rename never replaces an existing name.
    if (target.value.exists) return DosError::access_denied;
    const stdfs::path a = host_path(source.value.components);
    // The target's parent is resolved, so b is an absolute host path below root.
    stdfs::path b = host_path(target.value.components);
    // A file renamed back (a failed save undoing its backup) gets its old spelling again.
    if (!target.value.exists) reclaim_renamed(b);
    // A host entry DOS cannot see may still sit under the new name: never replace it.
    struct stat st {};
    // Only a regular file is checked for read-only and later recorded in renamed_away_.
    const bool regular = ::lstat(a.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (regular && is_read_only(a.c_str(), st)) return DosError::access_denied;
    // RENAME_NOREPLACE makes the kernel refuse an existing host entry in one step; EINVAL or
    // ENOSYS means the file system or kernel lacks it, and the check-then-rename below is used
    // instead.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return error_from_errno(errno, DosError::access_denied);
        std::error_code ec;
        if (stdfs::exists(stdfs::symlink_status(b, ec))) return DosError::access_denied;
        if (::rename(a.c_str(), b.c_str()) != 0) return error_from_errno(errno, DosError::access_denied);
    }
    // The target DOS name is bound to the new host name so it is found again without a read.
    names_.bind(b.parent_path(), target.value.dos.back(), b.filename().string());
    if (regular) {
        // Keyed by the old host path: mode, owner and old DOS name let a later create of that DOS
        // name in that directory reuse the old spelling and permissions.
        renamed_away_[a] = Kept{st.st_mode & 07777, st.st_uid, st.st_gid, source.value.dos.back()};
    }
    return DosError::none;
}

DosResult<FindRecord> DosFileSystem::find_first(std::string_view pattern, uint8_t attributes) {
    using Result = DosResult<FindRecord>;
    // Each search starts over; an earlier list is dropped.
    found_.clear();
    next_found_ = 0;

    std::string dir_path;
    std::string_view rest = pattern;
    // A drive prefix stays in dir_path so resolve() checks it.
    if (rest.size() >= 2 && rest[1] == ':') {
        dir_path = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    const size_t sep = rest.rfind('\\');
    std::string_view name = rest;
    if (sep != std::string_view::npos) {
        // "\*.*" keeps "\" so that resolve starts at the root; "C:\GAMES\*.EXE" gives dir_path
        // "C:\GAMES" and name "*.EXE".
        dir_path += rest.substr(0, sep == 0 ? 1 : sep);
        name = rest.substr(sep + 1);
    }
    const DosResult<Resolved> dir = resolve(dir_path, false);
    if (!dir.ok()) {
        // A missing directory reports path_not_found, not file_not_found.
        return Result::fail(dir.error == DosError::file_not_found ? DosError::path_not_found
                                                                   : dir.error);
    }
    const stdfs::path host_dir = host_path(dir.value.components);
    std::error_code ec;
    if (!stdfs::is_directory(host_dir, ec)) return Result::fail(DosError::path_not_found);
    const bool want_dirs = (attributes & attr_directory) != 0;
    const bool at_root = dir.value.components.empty();

    // As in DOS, the root has no "." and ".." entries.
    if (name == "." || name == "..") {
        // "." and ".." are found only when directories are asked for and only below the root.
        if (!want_dirs || at_root) return Result::fail(DosError::no_more_files);
        found_.push_back({std::string(name), 0, attr_directory});
        return find_next();
    }
    // One name without wildcards is looked up, not searched for: no directory is read when
    // the name exists under its own spelling.
    const auto record_of = [&](std::string dos, const stdfs::path& host) {
        struct stat st {};
        // stat follows links; an entry that is neither a directory nor a regular file yields no
        // record.
        if (::stat(host.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            if (want_dirs) found_.push_back({std::move(dos), 0, attr_directory});
        } else if (S_ISREG(st.st_mode)) {
            // Sizes past 32 bits are capped at the largest value a record can hold.
            const auto size = static_cast<uint64_t>(st.st_size);
            found_.push_back({std::move(dos),
                              static_cast<uint32_t>(std::min<uint64_t>(
                                  size, std::numeric_limits<uint32_t>::max())),
                              0});
        }
    };
    if (is_valid_dos_name(name)) {
        // The record carries the upper-case name that was asked for, whatever the host spelling.
        if (const std::optional<std::string> host = names_.find(host_dir, name)) {
            record_of(upper_case(name), host_dir / *host);
        }
        return find_next();
    }
    const std::optional<Fcb> wanted = parse_pattern(name);
    if (!wanted) return Result::fail(DosError::path_not_found);
    std::optional<std::vector<DirectoryNames::Entry>> entries = names_.entries(host_dir);
    if (!entries) return Result::fail(DosError::path_not_found);
    // Sorted by DOS name, so results come in name order.
    std::sort(entries->begin(), entries->end(),
              [](const DirectoryNames::Entry& x, const DirectoryNames::Entry& y) {
                  return x.dos < y.dos;
              });
    for (DirectoryNames::Entry& e : *entries) {
        // Entries without a DOS name are skipped.
        if (e.dos.empty() || !matches(*wanted, fcb_form(e.dos))) continue;
        record_of(std::move(e.dos), host_dir / e.host);
    }
    if (want_dirs && !at_root) {
        for (const char* special : {".", ".."}) {
            if (matches(*wanted, fcb_form(special))) found_.push_back({special, 0, attr_directory});
        }
        // Sorted again so "." and ".." sit in byte order among the names found.
        std::sort(found_.begin(), found_.end(),
                  [](const FindRecord& x, const FindRecord& y) { return x.name < y.name; });
    }
    return find_next();
}

DosResult<FindRecord> DosFileSystem::find_next() {
    // Past the end, every further call returns no_more_files.
    if (next_found_ >= found_.size()) return DosResult<FindRecord>::fail(DosError::no_more_files);
    return {found_[next_found_++]};
}

DosResult<uint64_t> DosFileSystem::free_space(uint8_t drive) const {
    using Result = DosResult<uint64_t>;
    if (drive != 0 && drive != 3) return Result::fail(DosError::invalid_drive);
    struct statvfs info {};
    // The current directory's file system is asked first, the root's only if that fails.
    if (::statvfs(host_path(cwd_).c_str(), &info) != 0 &&
        ::statvfs(root_.c_str(), &info) != 0) {
        return Result::fail(DosError::invalid_drive);
    }
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize.
    uint64_t bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    // space_left_ caps the result, matching the limit write() enforces.
    if (space_left_) bytes = std::min(bytes, *space_left_);
    return {bytes};
}

}  // namespace koz::platform
