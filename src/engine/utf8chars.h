#pragma once
// The characters of UTF-8 text, one at a time: the scalar rules that every reader of the
// panels' text agrees with, the engine's counting kernels and the panel view alike. A
// character is a well-formed sequence (shortest form, no surrogates, at most U+10FFFF) or a
// single byte that belongs to none, an odd byte.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::utf8 {

inline bool iscontinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the character at p, given avail > 0 bytes from p: 2 to 4 for a well-formed
// sequence, 1 for an ASCII or odd byte, 0 when the bytes end inside what may still become a
// well-formed sequence (a caller at the true end of its text takes that as 1).
inline std::size_t seqlen(const unsigned char* p, std::size_t avail) {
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
  if (avail < 2) return 0;
  if (p[1] < lo || p[1] > hi) return 1;
  for (std::size_t k = 2; k < len; ++k) {
    if (avail <= k) return 0;
    if (!iscontinuation(p[k])) return 1;
  }
  return len;
}

// The length of the character at p within a text that ends at p + avail.
inline std::size_t charlen(const unsigned char* p, std::size_t avail) {
  const std::size_t len = seqlen(p, avail);
  return len == 0 ? 1 : len;
}

// Whether a character starts at j of p[0, n): a character never starts inside a well-formed
// sequence. The answer needs the bytes j - 3 to j + 2; p[0] must be the text's first byte or
// j >= 3, and n its end or j + 3 <= n.
inline bool isboundary(const unsigned char* p, std::size_t n, std::size_t j) {
  if (j >= n || !iscontinuation(p[j])) return true;
  for (std::size_t k = 1; k <= 3 && k <= j; ++k) {
    if (iscontinuation(p[j - k])) continue;
    return charlen(p + j - k, n - (j - k)) <= k;
  }
  return true;
}

// The start of the character that ends right before the boundary j > 0 (bytes j - 4 to j - 1).
inline std::size_t charbefore(const unsigned char* p, std::size_t j) {
  for (std::size_t k = 2; k <= 4 && k <= j; ++k)
    if (seqlen(p + j - k, k) == k) return j - k;
  return j - 1;
}

// The code point of a well-formed sequence of len bytes (len 1: the byte itself).
inline char32_t decode(const unsigned char* p, std::size_t len) {
  if (len == 1) return p[0];
  char32_t u = p[0] & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k)
    u = (u << 6) | (p[k] & 0x3F);
  return u;
}

// Appends the UTF-8 form of a code point (a surrogate too: its three bytes, which read back
// as three odd bytes, so that no unit of a text is lost).
inline void append(std::string& out, char32_t u) {
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

} // namespace engine::utf8
