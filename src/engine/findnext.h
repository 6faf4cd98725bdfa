#pragma once
// Find next in a panel: the first occurrence of a text behind the current selection.
#include "engine/encoding.h"
#include "engine/livecount.h"

#include <cstddef>
#include <string_view>

namespace engine {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// The offset of the first occurrence of `what` in `text` read with its first `masked`
// characters turned into the character with code 1 (so the search starts behind them, yet a
// text to find that begins with code-1 characters may reach back into them), or kNotFound.
// matchcase false folds only A-Z. An empty `what` is never found. The cost follows the
// distance to the occurrence, not the length of the text: nothing is copied.
std::size_t findnext(SplitText text, std::size_t masked, std::string_view what, bool matchcase);
// In UTF-8 text a found range never starts or ends inside a character; offsets stay byte
// offsets.
std::size_t findnext(SplitText text, std::size_t masked, std::string_view what, bool matchcase,
                     Encoding encoding);

} // namespace engine
