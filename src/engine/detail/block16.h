#pragma once
// A block of 16 bytes as the file converters see it: masks of the bytes they stop at, and the
// block stored as it is or with the changes that turn Windows-1252 letters into the second
// byte of their UTF-8 form and back. SSE2, which every x86-64 processor has, or plain C++.
// Internal to the engine.
#include "engine/fileformat.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define LEXITALLY_SSE2 1
#endif

namespace engine::detail {

// Masks have bit k for byte k of the block.
#if LEXITALLY_SSE2
struct Block16 {
  __m128i v;
  explicit Block16(const unsigned char* p)
      : v(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) {}
  void store(char* o) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v); }
  unsigned eq(char c) const {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  }
  unsigned high() const { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
  // Bytes whose top bits are the pattern.
  unsigned top(unsigned char bits, unsigned char pattern) const {
    const __m128i t = _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(bits)));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(t, _mm_set1_epi8(static_cast<char>(pattern)))));
  }
  // The second bytes of the UTF-8 forms of bytes A0 to FF: bit 6 cleared in every byte from 80.
  void storetrails(char* o) const {
    const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_andnot_si128(_mm_and_si128(high, _mm_set1_epi8(0x40)), v));
  }
  // The Windows-1252 bytes of two-byte characters up to U+00FF in their second byte: 40 more
  // after a C3.
  void storelatin1(char* o) const {
    const __m128i c3 = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xC3)));
    const __m128i add = _mm_and_si128(_mm_slli_si128(c3, 1), _mm_set1_epi8(0x40));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi8(v, add));
  }
};
#else
struct Block16 {
  const unsigned char* p;
  explicit Block16(const unsigned char* q) : p(q) {}
  void store(char* o) const { std::memcpy(o, p, 16); }
  unsigned eq(char c) const {
    unsigned m = 0;
    for (unsigned k = 0; k < 16; ++k)
      m |= static_cast<unsigned>(p[k] == static_cast<unsigned char>(c)) << k;
    return m;
  }
  unsigned high() const {
    unsigned m = 0;
    for (unsigned k = 0; k < 16; ++k)
      m |= static_cast<unsigned>(p[k] >> 7) << k;
    return m;
  }
  unsigned top(unsigned char bits, unsigned char pattern) const {
    unsigned m = 0;
    for (unsigned k = 0; k < 16; ++k)
      m |= static_cast<unsigned>((p[k] & bits) == pattern) << k;
    return m;
  }
  void storetrails(char* o) const {
    for (unsigned k = 0; k < 16; ++k)
      o[k] = static_cast<char>(p[k] >= 0x80 ? p[k] & 0xBF : p[k]);
  }
  void storelatin1(char* o) const {
    for (unsigned k = 0; k < 16; ++k)
      o[k] = static_cast<char>(p[k] + (k > 0 && p[k - 1] == 0xC3 ? 0x40 : 0));
  }
};
#endif

// Bits set in a 16-bit mask, without relying on the processor's instruction for it.
inline unsigned bitcount(unsigned m) {
  static constexpr auto table = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned k = 0; k < 256; ++k)
      t[k] = static_cast<unsigned char>(std::popcount(k));
    return t;
  }();
  return table[m & 0xFF] + table[(m >> 8) & 0xFF];
}

// Windows-1252 conversions a block at a time with byte shuffles, where the processor has them
// (fileformat_cp1252.cpp). Both convert p[i, n) from i while a whole block and the byte after
// it are there, writing at out and moving it on; they return where they stopped. A CR LF is
// never left half done.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LEXITALLY_CP1252_SSSE3 1
// To UTF-8, every line end made CR LF and counted; it converts every block.
std::size_t cp1252decodeblocks(const unsigned char* p, std::size_t i, std::size_t n, char*& out,
                               LineEndCounts& counts);
// From UTF-8 with CR LF pairs made the line end's; it stops at a block with a character it
// leaves to the exact path: one the code page may lack, one not whole in the block, an odd
// byte.
std::size_t cp1252encodeblocks(const unsigned char* p, std::size_t i, std::size_t n,
                               LineEnd lineend, char*& out);
#endif

} // namespace engine::detail
