// How host file names become DOS 8.3 names: the real ones and the short aliases given to
// everything else, as long-name file systems make them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/chars.h"

namespace koz::platform {

// DOS names know only ASCII letters; no locale (ascii_upper for one character).
std::string upper_case(std::string_view s);
std::string lower_case(std::string_view s);

// A character of a name part (the dot separates the parts and is not one).
bool is_dos_name_char(char c);
// 8.3 (1-8 characters, optionally a dot and 1-3 more) of name characters; any case.
bool is_valid_dos_name(std::string_view name);

// What an alias is made of: up to six characters of the base and up to three of the last
// extension, upper case, spaces and dots dropped, characters DOS forbids made '_', what DOS
// cannot hold at all (non-ASCII) dropped.
struct AliasStem {
    std::string base;
    std::string ext;
};
AliasStem alias_stem(std::string_view host_name);
// The stem with "~n", the base cut so that the whole stays within eight characters:
// MYNOTE~1.TXT, MYNOT~10.TXT. Empty when n has more than seven digits.
std::string alias_name(const AliasStem& stem, uint32_t n);

// Of host names that differ only in case, the one that keeps the 8.3 name: the upper-case
// spelling, then the lower-case one, then the first of the others in byte order. (Upper and
// lower case first: each is found with a single lookup of that spelling.)
bool keeps_dos_name_before(std::string_view a, std::string_view b);

// DOS name (upper case) -> host name, for one directory.
using DosNameMap = std::unordered_map<std::string, std::string>;

// Gives every host name in `hosts` (one directory's entries, in byte order) a DOS name in
// `names`. Names already in `names` whose host is still there are kept: a name handed out
// once keeps naming the same file while it exists. Then each group of case twins that fit 8.3
// gives its upper-case name to the twin that keeps it, and every host left without a name gets
// the alias with the smallest ~N not yet taken, taking the hosts in byte order, so that an
// unchanged directory gives the same aliases on every run. Bindings to hosts no longer there
// are dropped.
void assign_dos_names(const std::vector<std::string>& hosts, DosNameMap& names);

}  // namespace koz::platform
