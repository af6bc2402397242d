// Texts that arrive in order and are handed out oldest first (the texts of pastes).
#pragma once

#include <deque>
#include <string>
#include <utility>

namespace koz::platform {

using TextQueue = std::deque<std::string>;

// The oldest text, taken out; empty when there is none.
inline std::string take_oldest(TextQueue& texts) {
    if (texts.empty()) return {};
    std::string text = std::move(texts.front());
    texts.pop_front();
    return text;
}

}  // namespace koz::platform
