#pragma once
// Characters of UTF-8 text, one at a time: the scalar rules every UTF-8 path agrees with. A
// character is a well-formed sequence (shortest form, no surrogates, at most U+10FFFF) or a
// single byte that belongs to none, an odd byte. Internal to the engine.
#include "engine/detail/kernels.h"
#include "engine/utf8chars.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::detail {

using utf8::charbefore;
using utf8::charlen;
using utf8::isboundary;
using utf8::iscontinuation;
using utf8::seqlen;

// Class bits of the character of len bytes at p: an odd byte has the class of its
// Windows-1252 character; of the other non-ASCII characters only the section sign (C2 A7) and
// the degree sign (C2 B0) are separators.
inline unsigned char classof(const unsigned char* p, std::size_t len) {
  if (len == 1) return kClass[p[0]];
  return (len == 2 && p[0] == 0xC2 && (p[1] == 0xA7 || p[1] == 0xB0)) ? kSepBit : 0;
}

// How many of the last bytes of p[0, n) may still begin a well-formed sequence with the bytes
// that follow: they wait for the next piece (at most 3).
inline std::size_t undecided(const unsigned char* p, std::size_t n) {
  for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
    const unsigned char c = p[n - k];
    if (iscontinuation(c)) continue;
    return seqlen(p + n - k, k) == 0 ? k : 0;
  }
  return 0;
}

// Feeds a piece of UTF-8 text to run() cut where no later byte can change it: the last bytes
// that may still begin a well-formed sequence wait in pending (at most 3), and the first bytes
// of the next piece, joined to them in seam, settle them.
template <class Run>
void feedsettled(std::string_view chunk, std::string& pending, std::string& seam, Run run) {
  std::size_t from = 0;
  if (!pending.empty()) {
    const std::size_t t = pending.size();
    seam.assign(pending);
    seam.append(chunk.substr(0, 3));
    const auto* p = reinterpret_cast<const unsigned char*>(seam.data());
    const std::size_t done = seam.size() - undecided(p, seam.size());
    if (done < t) {
      pending.assign(seam);
      return;
    }
    run(std::string_view(seam).substr(0, done));
    from = done - t;
    pending.clear();
  }
  const std::string_view rest = chunk.substr(from < chunk.size() ? from : chunk.size());
  const std::size_t keep =
      undecided(reinterpret_cast<const unsigned char*>(rest.data()), rest.size());
  run(rest.substr(0, rest.size() - keep));
  pending.assign(rest.substr(rest.size() - keep));
}

} // namespace engine::detail

namespace engine::detail {

struct Needle;
struct ScanState;

// What the UTF-8 paths need to know of a word beyond its bytes.
struct WordShape8 {
  explicit WordShape8(std::string_view word);
  bool hassep = false;   // a separator among its characters: never a whole word
  bool loneglue = false; // a single apostrophe or hyphen
  bool onechar = false;  // one character
};

// The UTF-8 scans over p[0, n), comparing only the starts [from, to). A match starts and ends
// at a character. p[0] begins the text or from >= 4; p[n] ends it (textend) or to + m + 4 <= n.
// base is the position of p[0] in the text.
void scan8(const unsigned char* p, std::size_t n, std::size_t from, std::size_t to,
           const Needle& word, std::uint64_t base, ScanState& state);
std::uint64_t whole8(const unsigned char* p, std::size_t n, std::size_t from, std::size_t to,
                     const Needle& word, const WordShape8& shape, bool textstart, bool textend);
// Appends p[start, ...) to out with the matches of from replaced by to, up to the point from
// which a match could still begin with bytes after n (all of it when textend); returns that
// point. p[0, start) is context only: the text's start, or at least 3 bytes.
std::size_t replace8(const unsigned char* p, std::size_t n, std::size_t start, const Needle& from,
                     std::string_view to, std::string& out, bool textend);

} // namespace engine::detail
