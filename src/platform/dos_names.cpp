#include "platform/dos_names.h"

#include <algorithm>
#include <unordered_set>

namespace koz::platform {

namespace {

char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One part of a host name as an alias holds it.
std::string alias_part(std::string_view part, size_t limit) {
    std::string out;
    for (char c : part) {
        if (out.size() == limit) break;
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '.' || u >= 0x80) continue;
        out += is_dos_name_char(c) ? ascii_upper(c) : '_';
    }
    return out;
}

int twin_rank(std::string_view host) {
    if (upper_case(host) == host) return 0;
    if (lower_case(host) == host) return 1;
    return 2;
}

}  // namespace

std::string upper_case(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

std::string lower_case(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_lower(c);
    return out;
}

bool is_dos_name_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;
    return std::string_view("*?<|>,;'\"+=\\/:.").find(c) == std::string_view::npos;
}

bool is_valid_dos_name(std::string_view name) {
    size_t base = 0;
    size_t ext = 0;
    bool dot = false;
    for (char c : name) {
        if (c == '.') {
            if (dot) return false;
            dot = true;
        } else if (!is_dos_name_char(c)) {
            return false;
        } else {
            ++(dot ? ext : base);
        }
    }
    return base >= 1 && base <= 8 && (dot ? ext >= 1 && ext <= 3 : true);
}

AliasStem alias_stem(std::string_view host_name) {
    // Leading dots hide a file on the host; they are no extension.
    while (!host_name.empty() && host_name.front() == '.') host_name.remove_prefix(1);
    const size_t dot = host_name.rfind('.');
    if (dot == std::string_view::npos) return {alias_part(host_name, 6), ""};
    return {alias_part(host_name.substr(0, dot), 6), alias_part(host_name.substr(dot + 1), 3)};
}

std::string alias_name(const AliasStem& stem, uint32_t n) {
    const std::string number = std::string("~").append(std::to_string(n));
    if (number.size() > 8) return "";
    std::string out = stem.base.substr(0, std::min<size_t>(6, 8 - number.size())) + number;
    if (!stem.ext.empty()) out += "." + stem.ext;
    return out;
}

bool keeps_dos_name_before(std::string_view a, std::string_view b) {
    const int ra = twin_rank(a);
    const int rb = twin_rank(b);
    return ra != rb ? ra < rb : a < b;
}

void assign_dos_names(const std::vector<std::string>& hosts, DosNameMap& names) {
    const auto present = [&hosts](const std::string& host) {
        return std::binary_search(hosts.begin(), hosts.end(), host);
    };
    std::unordered_set<std::string_view> named;
    for (auto it = names.begin(); it != names.end();) {
        if (!present(it->second)) {
            it = names.erase(it);
        } else {
            named.insert(*std::lower_bound(hosts.begin(), hosts.end(), it->second));
            ++it;
        }
    }

    // Real 8.3 names first, so that no alias can take one.
    std::unordered_map<std::string, const std::string*> keeper;
    for (const std::string& host : hosts) {
        if (!is_valid_dos_name(host)) continue;
        const std::string* &best = keeper[upper_case(host)];
        if (!best || keeps_dos_name_before(host, *best)) best = &host;
    }
    for (auto& [dos, host] : keeper) {
        if (names.count(dos)) continue;  // still naming the file it named before
        names.emplace(dos, *host);
        named.insert(*host);
    }

    // The next ~N to try for each stem: the hosts come in byte order and no name is freed on
    // the way, so the smallest free N for a stem never goes down.
    std::unordered_map<std::string, uint32_t> next;
    for (const std::string& host : hosts) {
        if (named.count(host)) continue;
        const AliasStem stem = alias_stem(host);
        uint32_t& n = next.try_emplace(stem.base + "." + stem.ext, 1).first->second;
        for (;; ++n) {
            std::string alias = alias_name(stem, n);
            if (alias.empty()) break;  // ten million of one stem: left without a name
            if (names.emplace(std::move(alias), host).second) break;
        }
        ++n;
    }
}

}  // namespace koz::platform
