/*
 * Keeps, for each host directory, a map from upper-case DOS names to the host entries they name,
 * plus an optional cached listing. Lookups go from cheapest to dearest: find_bound checks the map,
 * find_spelled probes the upper- and lower-case spellings with one lstat each, and find_by_reading
 * reads the directory, either in one pass for a case twin or through a full listing that has
 * assign_dos_names hand out aliases into the same map. A listing is reused while the directory's
 * device, inode and both times are unchanged, and only when settled_before judged those times
 * reliable. find_bound drops a binding whose entry has gone, which lets a later lookup read the
 * directory again.
 */
#include "platform/directory_names.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <system_error>

namespace koz::platform {

namespace stdfs = std::filesystem;

namespace {

// Nanoseconds count too: any difference in either field makes a cached listing stale.
bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Lengths are checked first, then each byte is compared after ascii_upper on both sides.
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    }
    return true;
}

int64_t nanoseconds(const timespec& t) {
    // Folds a timespec into one count, so {2, 500000000} becomes 2'500'000'000 and two times
    // compare with one subtraction.
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A file still being written by a save (ours or another editor's): not there yet for DOS.
bool is_work_file(std::string_view name) {
    constexpr std::string_view prefix = ".koz-";
    constexpr std::string_view suffix = ".tmp";
    // The name must be longer than prefix plus suffix, so ".koz-.tmp", with nothing between them,
    // is not a work file.
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return false;
    }
    const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Only digits and '-' may sit between prefix and suffix, as in the pid-counter form that
    // DosFileSystem::create writes, such as ".koz-1234-7.tmp".
    return middle.find_first_not_of("0123456789-") == std::string_view::npos;
}

}  // namespace

bool settled_before(const timespec& mtime, const timespec& ctime, const timespec& listed_at) {
    // Both nanosecond fields at zero are read as a file system that keeps whole seconds.
    const bool whole_seconds = mtime.tv_nsec == 0 && ctime.tv_nsec == 0;
    const int64_t margin = whole_seconds ? 2'000'000'000 : 100'000'000;
    const int64_t changed = std::max(nanoseconds(mtime), nanoseconds(ctime));
    // Example: the last change at 10 s and the listing at 11.5 s; with whole seconds 10 + 2 is not
    // below 11.5, so it is unsettled, but with nanoseconds 10 + 0.1 is, so it is settled.
    return changed + margin < nanoseconds(listed_at);
}

// root_is_host_root_ is computed from root_, which relies on root_ being declared before it in the
// class, as it is.
DirectoryNames::DirectoryNames(stdfs::path root)
    : root_(std::move(root)), root_is_host_root_(root_ == root_.root_path()) {}

bool DirectoryNames::leaves_root(const stdfs::path& link) const {
    if (root_is_host_root_) return false;
    std::error_code ec;
    // The link chain is resolved; if that fails, the link counts as leaving root, so the entry
    // stays hidden.
    const stdfs::path target = stdfs::weakly_canonical(link, ec);
    if (ec) return true;
    // Compares component by component: with root /srv/dos, a target /srv/dosx/f differs at the
    // third component and so leaves root, although the strings share a prefix.
    return std::mismatch(root_.begin(), root_.end(), target.begin(), target.end()).first !=
           root_.end();
}

bool DirectoryNames::visible(const stdfs::path& entry) const {
    struct stat st {};
    // lstat looks at the entry itself; a name that does not exist is invisible, and only symbolic
    // links get the further root test.
    if (::lstat(entry.c_str(), &st) != 0) return false;
    return !S_ISLNK(st.st_mode) || !leaves_root(entry);
}

DirectoryNames::Directory& DirectoryNames::directory(const stdfs::path& dir) {
    // operator[] creates an empty Directory for a path on first use; the key is the path's native
    // spelling.
    return directories_[dir.native()];
}

std::optional<std::string> DirectoryNames::find_bound(const stdfs::path& dir,
                                                      std::string_view dos_name) {
    Directory& d = directory(dir);
    const auto it = d.names.find(upper_case(dos_name));
    if (it == d.names.end()) return std::nullopt;
    // A binding is trusted only while its entry is still visible; a stale one is erased so that
    // find_spelled or find_by_reading can look again.
    if (visible(dir / it->second)) return it->second;
    d.names.erase(it);
    return std::nullopt;
}

std::optional<std::string> DirectoryNames::find(const stdfs::path& dir, std::string_view dos_name) {
    if (std::optional<std::string> spelled = find_spelled(dir, dos_name)) return spelled;
    return find_by_reading(dir, dos_name);
}

std::optional<std::string> DirectoryNames::find_spelled(const stdfs::path& dir,
                                                        std::string_view dos_name) {
    if (std::optional<std::string> bound = find_bound(dir, dos_name)) return bound;
    const std::string upper = upper_case(dos_name);
    // The two spellings that keep a DOS name before any other twin (one lookup each).
    for (std::string spelling : {upper, lower_case(upper)}) {
        if (visible(dir / spelling)) {
            directory(dir).names[upper] = spelling;
            return spelling;
        }
    }
    return std::nullopt;
}

std::optional<std::string> DirectoryNames::find_by_reading(const stdfs::path& dir,
                                                           std::string_view dos_name) {
    Directory& d = directory(dir);
    const std::string upper = upper_case(dos_name);
    // A name without '~' is no alias: it can only be a twin in another spelling, which one
    // pass over the names finds without working out every alias of a large directory.
    if (upper.find('~') == std::string::npos && !cached_listing(dir, d)) {
        std::optional<std::string> best = scan_for_twin(dir, upper);
        // Binding the twin means a later lookup of this name needs no directory read.
        if (best) d.names[upper] = *best;
        return best;
    }
    // A name with '~' can only be an alias, and aliases exist only after listing() has had
    // assign_dos_names fill d.names.
    if (!listing(dir, d)) return std::nullopt;
    const auto it = d.names.find(upper);
    if (it == d.names.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DirectoryNames::scan_for_twin(const stdfs::path& dir,
                                                         std::string_view upper) {
    DIR* stream = ::opendir(dir.c_str());
    if (!stream) return std::nullopt;
    ++directories_read_;
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(stream)) {
        const std::string_view name = e->d_name;
        if (!same_ignoring_case(name, upper)) continue;
        // Among case twins a later one replaces best only when keeps_dos_name_before ranks it
        // ahead.
        if (best && !keeps_dos_name_before(name, *best)) continue;
        const bool maybe_link = e->d_type == DT_LNK || e->d_type == DT_UNKNOWN;
        // DT_UNKNOWN, from file systems that do not fill d_type, gets the lstat test as well;
        // under a host root the test is skipped because no link can lead outside.
        if (!root_is_host_root_ && maybe_link && !visible(dir / name)) continue;
        best = std::string(name);
    }
    ::closedir(stream);
    return best;
}

std::optional<std::string> DirectoryNames::dos_name_of(const stdfs::path& dir,
                                                       const std::string& host) {
    // A valid 8.3 host name that find() maps back to itself is its own DOS name; any other name
    // needs the listing's assignment.
    if (is_valid_dos_name(host) && find(dir, host) == host) return upper_case(host);
    const Listing* l = listing(dir, directory(dir));
    if (!l) return std::nullopt;
    // The entries are sorted by host name (hosts are sorted before they are copied in), so a
    // binary search finds the entry.
    const auto it = std::lower_bound(l->entries.begin(), l->entries.end(), host,
                                     [](const Entry& e, const std::string& h) { return e.host < h; });
    // An empty dos field means the listing gave this entry no DOS name.
    if (it == l->entries.end() || it->host != host || it->dos.empty()) return std::nullopt;
    return it->dos;
}

void DirectoryNames::bind(const stdfs::path& dir, std::string_view dos_name, std::string host) {
    directory(dir).names[upper_case(dos_name)] = std::move(host);
}

std::optional<std::vector<DirectoryNames::Entry>> DirectoryNames::entries(const stdfs::path& dir) {
    const Listing* l = listing(dir, directory(dir));
    if (!l) return std::nullopt;
    return l->entries;
}

const DirectoryNames::Listing* DirectoryNames::cached_listing(const stdfs::path& dir, Directory& d) {
    // An unsettled listing is never reused, even when the stat below matches.
    if (!d.listing || !d.listing->settled) return nullptr;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return nullptr;
    // Device and inode catch a different directory now sitting at the same path with equal times.
    if (d.listing->dev == st.st_dev && d.listing->ino == st.st_ino &&
        same_time(d.listing->mtime, st.st_mtim) && same_time(d.listing->ctime, st.st_ctim)) {
        return &*d.listing;
    }
    return nullptr;
}

const DirectoryNames::Listing* DirectoryNames::listing(const stdfs::path& dir, Directory& d) {
    if (const Listing* cached = cached_listing(dir, d)) return cached;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        d.listing.reset();
        return nullptr;
    }

    // The clock is read before the directory is read, so a change made during the reading is
    // stamped no earlier than listed_at and leaves the listing unsettled.
    timespec listed_at{};
    ::clock_gettime(CLOCK_REALTIME, &listed_at);
    DIR* stream = ::opendir(dir.c_str());
    if (!stream) {
        d.listing.reset();
        return nullptr;
    }
    ++directories_read_;
    std::vector<std::string> hosts;
    while (const dirent* e = ::readdir(stream)) {
        const std::string_view name = e->d_name;
        // Half-written save files are left out, so DOS never sees a file before its rename.
        if (name == "." || name == ".." || is_work_file(name)) continue;
        const bool maybe_link = e->d_type == DT_LNK || e->d_type == DT_UNKNOWN;
        if (!root_is_host_root_ && maybe_link && !visible(dir / name)) continue;
        hosts.emplace_back(name);
    }
    ::closedir(stream);
    // Byte order is needed twice: by assign_dos_names and by the lower_bound searches on entries.
    std::sort(hosts.begin(), hosts.end());
    // assign_dos_names receives the sorted hosts and the directory's map; the DOS names for the
    // entries are then read back from that map below.
    assign_dos_names(hosts, d.names);

    Listing l;
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    l.ctime = st.st_ctim;
    l.settled = settled_before(st.st_mtim, st.st_ctim, listed_at);
    l.entries.reserve(hosts.size());
    for (std::string& host : hosts) l.entries.push_back({std::move(host), {}});
    // Each entry is listed under one name: its own 8.3 name when it has it, else its alias
    // (the first, should it have several).
    const auto entry_of = [&l](const std::string& host) {
        return std::lower_bound(l.entries.begin(), l.entries.end(), host,
                                [](const Entry& e, const std::string& h) { return e.host < h; });
    };
    // The map may hold bindings for hosts missing from this reading; those fail the match below
    // and are skipped.
    for (const auto& [dos, host] : d.names) {
        const auto it = entry_of(host);
        if (it == l.entries.end() || it->host != host) continue;
        // A DOS name equal to the host name but for case is the host's own 8.3 name.
        const bool own = same_ignoring_case(dos, host);
        // An entry's own 8.3 name beats every alias, and among aliases the smallest in byte order
        // wins: for LONGFI~2.TXT and LONGFI~1.TXT, an entry ends with ~1.
        if (it->dos.empty() || (own ? !same_ignoring_case(it->dos, host)
                                    : !same_ignoring_case(it->dos, host) && dos < it->dos)) {
            it->dos = dos;
        }
    }
    // Stored even when unsettled; cached_listing then refuses it, so the next call reads the
    // directory again.
    d.listing = std::move(l);
    return &*d.listing;
}

}  // namespace koz::platform
