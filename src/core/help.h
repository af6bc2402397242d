// The help menus (^J, ^KH), the memory information screen (^KI) and the sign-on screen
// (Alt-I, and at start-up while the program is not configured).
#pragma once

#include <cstdint>
#include <string>

#include "core/editor.h"

namespace koz {

void show_help(Editor& e);
void show_memory_info(Editor& e);
void show_sign_on(Editor& e);

// ^KI's word count over the whole text (the sentinel CR ends a last word).
uint32_t count_words(const FileState& f);
// ^KI's file size field: the size on disk in kilobytes with one decimal, e.g. " 1.0k".
std::string file_size_field(const FileState& f);

}  // namespace koz
