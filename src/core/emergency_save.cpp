/*
 * Gives each modified text a recovery file through write_recovery and gathers one line per text
 * for standard error, naming the path written or the failure. The second file is tried only while
 * two files are open.
 */
#include "core/emergency_save.h"

#include <cstring>

#include "buffer/load_save.h"

namespace koz {

std::vector<std::string> emergency_save(Editor& e) {
    std::vector<std::string> lines;
    auto save = [&](const FileState& f) {
        if (!f.modified || f.text == nullptr) return;
        if (auto path = write_recovery(e, f)) {
            lines.push_back("koz: unsaved changes written to " + *path);
        } else {
            const bool named = f.file_name[2] != 0;
            const std::string name = named ? std::string(f.file_name.data(), strnlen(f.file_name.data(), f.file_name.size()))
                                           : std::string("the untitled text");
            lines.push_back("koz: unsaved changes to " + name + " could not be saved");
        }
    };
    save(e.file);
    if (e.two_files) save(e.other_file);
    return lines;
}

}  // namespace koz
