// Find (^QF), replace (^QA) and repeat (^L, ^\). The search reads the gap buffer directly, a
// packed pair as its two characters; the strings and options live in Editor::find.
#pragma once

#include <cstdint>

#include "core/editor.h"

namespace koz {

// Shows "Chg (Y/N,*)?" on the header and waits for one of Y, N, Esc or "*" (letters returned
// in upper case; other keys are ignored), then blanks the question again.
uint8_t ask_change(Editor& e);

}  // namespace koz
