#pragma once
// The input of the engine's fuzz targets: a flags byte (bit 0 match case, bit 1 whole words),
// the word's length, To's length, a seed for the cuts into pieces, then the word, To, and the
// rest is the text.
#include "check.h"
#include "engine/detail/kernels.h"

#include <algorithm>
#include <cstdint>
#include <string>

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

} // namespace fuzz
