#include "engine/findnext.h"

#include "engine/counting.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace engine {

namespace {

constexpr unsigned char kMask = 1;

// The text to find as it is compared: folded when matching without case.
struct Pattern {
  Pattern(std::string_view what, bool matchcase)
      : word(matchcase ? std::string(what) : foldcase(what)), matchcase(matchcase) {
    first = static_cast<unsigned char>(word[0]);
    bothcases = !matchcase && first >= 'a' && first <= 'z';
  }
  unsigned char key(unsigned char c) const { return matchcase ? c : foldcase(c); }

  std::string word;
  bool matchcase;
  unsigned char first;
  bool bothcases; // the first character is a letter that matches in either case
};

bool restmatches(const unsigned char* s, const Pattern& p) {
  const std::size_t m = p.word.size();
  if (p.matchcase) return std::memcmp(s + 1, p.word.data() + 1, m - 1) == 0;
  for (std::size_t i = 1; i < m; ++i)
    if (foldcase(s[i]) != static_cast<unsigned char>(p.word[i])) return false;
  return true;
}

// The next i in [from, last] whose character is the pattern's first in either case.
std::size_t nextletter(const unsigned char* s, std::size_t from, std::size_t last,
                       unsigned char lower) {
  // Eight characters at a time: with bit 5 set in every byte, an A-Z or a-z byte equal to the
  // letter becomes a zero byte of x.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t want = kOnes * lower;
  std::size_t i = from;
  while (i + 8 <= last + 1) {
    std::uint64_t v;
    std::memcpy(&v, s + i, 8);
    const std::uint64_t x = (v | (kOnes * 0x20)) ^ want;
    if (((x - kOnes) & ~x & (kOnes * 0x80)) != 0) break;
    i += 8;
  }
  for (; i <= last; ++i)
    if ((s[i] | 0x20) == lower) return i;
  return kNotFound;
}

// The first occurrence lying wholly in hay and starting at or after from.
std::size_t findin(std::string_view hay, std::size_t from, const Pattern& p) {
  const std::size_t m = p.word.size();
  if (hay.size() < m) return kNotFound;
  const auto* s = reinterpret_cast<const unsigned char*>(hay.data());
  const std::size_t last = hay.size() - m;
  for (std::size_t i = from; i <= last; ++i) {
    if (p.bothcases) {
      i = nextletter(s, i, last, p.first);
      if (i == kNotFound) return kNotFound;
    } else {
      const void* at = std::memchr(s + i, p.first, last - i + 1);
      if (!at) return kNotFound;
      i = static_cast<std::size_t>(static_cast<const unsigned char*>(at) - s);
    }
    if (restmatches(s + i, p)) return i;
  }
  return kNotFound;
}

// The first occurrence at or after start, read through reader (which may be left anywhere).
std::size_t findfrom(SplitText::Reader& reader, std::size_t n, std::size_t e, std::size_t start,
                     const Pattern& p) {
  const std::size_t m = p.word.size();

  // Starts inside the masked part: possible only where the part of the pattern lying on the
  // mask is all code 1, that is within the pattern's leading run of code-1 characters. Those
  // few starts are compared on a copy of the bytes they cover.
  std::size_t ones = 0;
  while (ones < m && static_cast<unsigned char>(p.word[ones]) == kMask)
    ++ones;
  if (ones == m && e >= m && start + m <= e) return start;
  const std::size_t first = std::max(start, e - std::min(e, ones));
  if (first < e && first + m <= n) {
    std::string window;
    const std::size_t end = std::min(n, e + m - 1);
    for (std::size_t i = first; i < end; ++i)
      window += static_cast<char>(i < e ? kMask : p.key(reader[i]));
    for (std::size_t k = first; k < e && k + m <= n; ++k)
      if (window.compare(k - first, m, p.word) == 0) return k;
  }

  // Behind the mask the text is read as it lies, piece by piece: first the occurrences wholly
  // inside a piece, then those that begin in it and end further on, compared on a copy of the
  // few bytes around the cut.
  std::string seam;
  for (std::size_t pos = std::max(e, start); pos + m <= n;) {
    const std::string_view piece = reader.from(pos);
    const std::size_t at = findin(piece, 0, p);
    if (at != kNotFound) return pos + at;
    const std::size_t end = pos + piece.size();
    if (m > 1 && end < n) {
      const std::size_t from = std::max(pos, end - std::min(end, m - 1));
      const std::size_t to = std::min(n, end + m - 1);
      seam.clear();
      while (from + seam.size() < to) {
        const std::string_view part = reader.from(from + seam.size());
        seam.append(part.substr(0, to - from - seam.size()));
      }
      const std::size_t across = findin(seam, 0, p);
      if (across != kNotFound) return from + across;
    }
    pos = end;
  }
  return kNotFound;
}

} // namespace

std::size_t findnext(SplitText text, std::size_t masked, std::string_view what, bool matchcase) {
  const std::size_t n = text.size();
  const std::size_t m = what.size();
  if (m == 0 || m > n) return kNotFound;
  SplitText::Reader reader(text);
  return findfrom(reader, n, std::min(masked, n), 0, Pattern(what, matchcase));
}

std::size_t findnext(SplitText text, std::size_t masked, std::string_view what, bool matchcase,
                     Encoding encoding) {
  if (encoding == Encoding::windows1252) return findnext(text, masked, what, matchcase);
  const std::size_t n = text.size();
  const std::size_t m = what.size();
  if (m == 0 || m > n) return kNotFound;
  const std::size_t e = std::min(masked, n);
  const Pattern p(what, matchcase);
  // Byte matches that begin or end inside a character are passed over. One reader serves the
  // search and the checks, so going on past a match starts where the last one ended.
  SplitText::Reader reader(text);
  for (std::size_t start = 0;;) {
    const std::size_t at = findfrom(reader, n, e, start, p);
    if (at == kNotFound || (ischarstart(reader, n, at, e) && ischarstart(reader, n, at + m, e)))
      return at;
    start = at + 1;
  }
}

} // namespace engine
