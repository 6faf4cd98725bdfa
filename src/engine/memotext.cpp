#include "engine/memotext.h"

#include <cstring>

namespace engine {

namespace {
std::size_t capacityinforce = kMemoCapacity;
} // namespace

std::size_t memocapacity() {
  return capacityinforce;
}

void setmemocapacity(std::size_t bytes) {
  capacityinforce = bytes == 0 ? kMemoCapacity : bytes;
}

std::string_view filetext(std::string_view bytes) {
  const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
  if (!nul) return bytes;
  return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
}

std::size_t crlflength(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (n == 0) return 0;
  // Every CR and LF is a line end of two bytes, except the LF of a CR LF pair, which the CR
  // already counted. Without branches the loop runs at memory speed.
  std::size_t breaks = 0;
  std::size_t pairs = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    breaks += static_cast<std::size_t>((s[i] == '\r') | (s[i] == '\n'));
    pairs += static_cast<std::size_t>((s[i] == '\r') & (s[i + 1] == '\n'));
  }
  breaks += static_cast<std::size_t>((s[n - 1] == '\r') | (s[n - 1] == '\n'));
  // A pair is one line end already two bytes long: its CR and its LF were both counted.
  return n + breaks - 2 * pairs;
}

} // namespace engine
