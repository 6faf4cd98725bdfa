// Matching a word in UTF-8 text: the byte comparison of the 8-bit path, and a match only
// where it starts and ends at a character.
#include "engine/detail/kernels.h"
#include "engine/detail/utf8.h"

#include <algorithm>
#include <cstring>

namespace engine::detail {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Needs m readable bytes at p. Without matchcase each text byte is folded and must equal the
// word's byte as stored.
bool equalbytes(const unsigned char* p, const Needle& w) {
  const auto* q = reinterpret_cast<const unsigned char*>(w.word.data());
  const std::size_t m = w.word.size();
  if (w.matchcase) return std::memcmp(p, q, m) == 0;
  for (std::size_t k = 0; k < m; ++k)
    if (fold(p[k]) != q[k]) return false;
  return true;
}

// The first s in [from, last] where the word's bytes stand, or kNone.
std::size_t nextbytes(const unsigned char* p, std::size_t from, std::size_t last, const Needle& w) {
  // When first equals firstalt, memchr jumps to the next first byte in [s, last]; otherwise each
  // byte is tested against both forms. A failed comparison resumes at the next byte.
  for (std::size_t s = from; s <= last; ++s) {
    if (w.first == w.firstalt) {
      const void* at = std::memchr(p + s, w.first, last - s + 1);
      if (at == nullptr) return kNone;
      s = static_cast<std::size_t>(static_cast<const unsigned char*>(at) - p);
    } else if (p[s] != w.first && p[s] != w.firstalt) {
      continue;
    }
    if (equalbytes(p + s, w)) return s;
  }
  return kNone;
}

// Both ends must be character boundaries: with the bytes C3 A9 in the text, a start at A9 lies
// inside a two-byte sequence and is refused.
bool ischarmatch(const unsigned char* p, std::size_t n, std::size_t s, std::size_t m) {
  return isboundary(p, n, s) && isboundary(p, n, s + m);
}

} // namespace

// Walks the word by characters, an odd byte counting as one; hassep is set when any character's
// class has kSepBit.
WordShape8::WordShape8(std::string_view word) {
  const auto* p = bytes(word);
  const std::size_t n = word.size();
  std::size_t chars = 0;
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = charlen(p + i, n - i);
    hassep = hassep || (classof(p + i, len) & kSepBit) != 0;
    i += len;
    ++chars;
  }
  onechar = chars == 1;
  loneglue = n == 1 && isglue(p[0]);
}

void scan8(const unsigned char* p, std::size_t n, std::size_t from, std::size_t to, const Needle& w,
           std::uint64_t base, ScanState& st) {
  kernels().scan8(p, n, from, to, w, base, st);
}

std::uint64_t whole8(const unsigned char* p, std::size_t n, std::size_t from, std::size_t to,
                     const Needle& w, const WordShape8& shape, bool textstart, bool textend) {
  return kernels().whole8(p, n, from, to, w, shape.hassep, textstart, textend);
}

std::size_t replace8(const unsigned char* p, std::size_t n, std::size_t start, const Needle& w,
                     std::string_view to, std::string& out, bool textend) {
  const std::size_t m = w.word.size();
  const char* text = reinterpret_cast<const char*>(p);
  // Starts before limit are decided with the bytes at hand.
  const std::size_t limit = textend ? (n >= m ? n - m + 1 : 0) : (n >= m + 3 ? n - m - 3 : 0);
  std::size_t done = start;
  for (std::size_t s = start; s < limit; ++s) {
    s = nextbytes(p, s, limit - 1, w);
    if (s == kNone) break;
    if (!ischarmatch(p, n, s, m)) continue;
    out.append(text + done, s - done);
    out.append(to);
    done = s + m;
    // Resumes right after the match, so replacements never overlap.
    s = done - 1;
  }
  // Without the text's end, bytes from max(done, limit) stay unwritten for the caller to pass
  // again.
  const std::size_t end = textend ? n : std::max(done, limit);
  out.append(text + done, end - done);
  return end;
}

} // namespace engine::detail
