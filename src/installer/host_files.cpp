#include "installer/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

namespace koz::installer {

namespace {

namespace fs = std::filesystem;

bool write_all(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

// Writes a temporary file in the target's folder and renames it over the target; `old`
// is the target's status when it exists.
bool write_beside(const fs::path& target, const struct stat* old, std::span<const uint8_t> bytes) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        std::string name = ".";
        name.append(target.filename().string()).append(".kinstall-").append(std::to_string(::getpid()));
        name.append("-").append(std::to_string(attempt));
        temp = dir / name;
        // A new file gets the usual mode less the umask; an old file's mode is copied.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes);
    if (ok && old) {
        // The same owner where allowed, then the mode, since a change of owner can clear
        // set-id bits.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Not ours to give away: the file becomes the user's own, as any save does.
        }
        ok = ::fchmod(fd, old->st_mode & 07777) == 0;
    }
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

FileRead read_file(const std::string& path, size_t limit) {
    FileRead r;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return r;
    r.status = ReadStatus::ok;
    uint8_t chunk[65536];
    while (r.bytes.size() < limit) {
        size_t want = std::min(sizeof chunk, limit - r.bytes.size());
        ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.status = ReadStatus::read_error;
            break;
        }
        if (n == 0) break;
        r.bytes.insert(r.bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return r;
}

bool replace_file(const std::string& path, std::span<const uint8_t> bytes) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec)) {
        target = fs::canonical(target, ec);
        if (ec) return false;
    }
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;

    // No signal may end the program between creating the temporary file and renaming or
    // removing it; one that comes meanwhile is delivered after.
    sigset_t blocked, old_mask;
    sigemptyset(&blocked);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&blocked, sig);
    sigprocmask(SIG_BLOCK, &blocked, &old_mask);
    const bool ok = write_beside(target, exists ? &old : nullptr, bytes);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    return ok;
}

}  // namespace koz::installer
