#pragma once
// The characters of the panels' UTF-8 text, one at a time, as the platform layer reads them to
// show, step over and hand out: a well-formed sequence (shortest form, no surrogates, at most
// U+10FFFF) is one character, and any other byte is one character of its own, an odd byte.
// The same rule the engine counts by (engine/encoding.h).
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::utf8 {

inline bool iscontinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the character at p, given avail > 0 bytes from p: 2 to 4 for a well-formed
// sequence, 1 for an ASCII byte or an odd byte (also a sequence cut by the end of avail).
inline std::size_t charlength(const unsigned char* p, std::size_t avail) {
  const unsigned char c = p[0];
  if (c < 0xC2 || c > 0xF4) return 1;
  std::size_t len = 2;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xF0) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else if (c >= 0xE0) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  }
  if (avail < len || p[1] < lo || p[1] > hi) return 1;
  for (std::size_t k = 2; k < len; ++k)
    if (!iscontinuation(p[k])) return 1;
  return len;
}

// The code point of a well-formed sequence of len bytes (len 1: the byte itself).
inline char32_t decode(const unsigned char* p, std::size_t len) {
  switch (len) {
  case 2:
    return (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
  case 3:
    return (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
  case 4:
    return (char32_t{p[0] & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
           (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
  default:
    return p[0];
  }
}

// Whether a character starts at byte j of p[0, n), given the bytes from j - 3 (or the text's
// start) on: a character never starts inside a well-formed sequence.
inline bool isstart(const unsigned char* p, std::size_t n, std::size_t j) {
  if (j >= n || !iscontinuation(p[j])) return true;
  for (std::size_t k = 1; k <= 3 && k <= j; ++k) {
    if (iscontinuation(p[j - k])) continue;
    return charlength(p + j - k, n - (j - k)) <= k;
  }
  return true;
}

// Appends the UTF-8 form of a code point (a surrogate too: its three bytes, which read back
// as three odd bytes, so that no unit of a text is lost).
inline void append(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

} // namespace platform::utf8
