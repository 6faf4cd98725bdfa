#pragma once
// The input of the engine's fuzz targets: a flags byte (bit 0 match case, bit 1 whole words),
// the word's length, To's length, a seed for the cuts into pieces, then the word, To, and the
// rest is the text.
#include "check.h"
#include "engine/detail/kernels.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct Case {
  bool matchcase = false;
  bool wholewords = false;
  unsigned seed = 0;
  std::string word, to, text;
};

inline Case parse(const std::uint8_t* data, std::size_t size) {
  Case c;
  if (size < 4) {
    c.text.assign(reinterpret_cast<const char*>(data), size);
    return c;
  }
  c.matchcase = data[0] & 1;
  c.wholewords = data[0] & 2;
  std::size_t wordlen = data[1], tolen = data[2];
  c.seed = data[3];
  const char* p = reinterpret_cast<const char*>(data) + 4;
  std::size_t left = size - 4;
  wordlen = std::min(wordlen, left);
  c.word.assign(p, wordlen);
  p += wordlen;
  left -= wordlen;
  tolen = std::min(tolen, left);
  c.to.assign(p, tolen);
  c.text.assign(p + tolen, left - tolen);
  return c;
}

inline std::string describe(const Case& c) {
  return "text " + quoted(c.text) + " word " + quoted(c.word) + " to " + quoted(c.to) +
         " matchcase " + std::to_string(c.matchcase) + " whole " + std::to_string(c.wholewords) +
         " seed " + std::to_string(c.seed) + " level " +
         engine::detail::levelname(engine::detail::activelevel());
}

// Cuts of the text into pieces from the seed: of every 16 cuts about `shortcuts` are at most 3
// bytes long (one-byte and empty pieces included), the rest up to 150; `trailingempty` adds an
// empty last piece for odd seeds.
inline std::vector<std::string_view> pieces(std::string_view text, unsigned seed,
                                            unsigned shortcuts, bool trailingempty) {
  std::vector<std::string_view> result;
  std::uint32_t state = seed * 2654435761u + 1;
  std::size_t i = 0;
  while (i < text.size()) {
    state = state * 1664525u + 1013904223u;
    const std::size_t limit = (state >> 28) < shortcuts ? 3 : 150;
    const std::size_t len = std::min<std::size_t>((state >> 8) % (limit + 1), text.size() - i);
    result.push_back(text.substr(i, len));
    i += len;
  }
  if (trailingempty && (seed & 1)) result.push_back(text.substr(text.size()));
  return result;
}

} // namespace fuzz
