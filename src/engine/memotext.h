#pragma once
// What a panel takes from a text file: the rules that turn a file's bytes into panel text,
// and how much text a panel holds.
#include <cstddef>
#include <string_view>

namespace engine {

// The most text one panel holds, in bytes of its 8-bit text with CR LF line ends. Qt's editor
// takes up to 9 bytes of memory per byte of text and the panel's own copy 1 to 2 more, so a
// full panel costs at most some 0.7 GB and three full panels about 2 GB: room to spare on an
// ordinary desktop with 8 GB, while files of 50 MB still open.
inline constexpr std::size_t kMemoCapacity = std::size_t{64} << 20;

// The part of a file's bytes that a panel takes: everything before the first NUL byte.
std::string_view filetext(std::string_view bytes);

// The length of text once every line end is CR LF: a CR LF pair stays, any other CR or LF
// becomes CR LF.
std::size_t crlflength(std::string_view text);

// The capacity in force: kMemoCapacity, unless a test set a smaller one so that it can fill a
// panel quickly (0 sets kMemoCapacity again).
std::size_t memocapacity();
void setmemocapacity(std::size_t bytes);

// Whether the text, with its line ends made CR LF, fits a panel.
inline bool fitsmemo(std::string_view text) {
  const std::size_t capacity = memocapacity();
  return text.size() <= capacity && crlflength(text) <= capacity;
}

} // namespace engine
