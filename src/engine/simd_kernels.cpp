// The block kernels for each instruction set and the choice between them at run time.
#include "engine/detail/kernels.h"
#include "engine/detail/utf8.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LEXITALLY_X86 1
#include <immintrin.h>
#endif

// Helpers of the kernels that have to melt into their callers' loops, whatever the budget the
// compiler has left for inlining in this large file.
#if defined(__GNUC__) || defined(__clang__)
#define LEXITALLY_HOT static inline __attribute__((always_inline))
#else
// Other compilers get plain static inline, so there these helpers may remain calls.
#define LEXITALLY_HOT static inline
#endif

namespace engine::detail {

// word holds the text, passed through fold when case is ignored. first, second and last are its
// first, second and last bytes, each 0 when the word is too short to have one.
Needle::Needle(std::string_view text, bool mc) : word(text), matchcase(mc) {
  if (!matchcase)
    for (char& c : word)
      c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  // Maps a-z to A-Z only when case is ignored. Under matchcase, and for any byte outside a-z, it
  // returns the byte unchanged.
  const auto upper = [this](unsigned char c) {
    return (!matchcase && c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
  };
  first = word.empty() ? 0 : static_cast<unsigned char>(word.front());
  second = word.size() < 2 ? 0 : static_cast<unsigned char>(word[1]);
  last = word.empty() ? 0 : static_cast<unsigned char>(word.back());
  // With case ignored, a first byte of 'q' gives firstalt 'Q'. Under matchcase, or for a byte
  // outside a-z, each alt equals its byte.
  firstalt = upper(first);
  secondalt = upper(second);
  lastalt = upper(last);
  // hassep records whether any byte of the word is a separator by issep. loneglue holds only for a
  // one-byte word whose byte is glue by isglue.
  for (char c : word)
    hassep = hassep || issep(static_cast<unsigned char>(c));
  loneglue = word.size() == 1 && isglue(first);
}

// --- Portable C++ -----------------------------------------------------------------------------
namespace portable {

// The portable block is just a pointer to 64 bytes, and each helper reads them itself.
struct Block {
  const unsigned char* p;
};
static inline Block load(const unsigned char* p) {
  return {p};
}
// Eight bytes at a time: a byte of x is zero exactly when adding 7F to its low seven bits
// leaves bit 7 clear and bit 7 was clear; the eight bits 7 are then gathered by one multiply.
static inline std::uint64_t eq(const Block& b, unsigned char c) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t spread = 0x0101010101010101ull * c;
  std::uint64_t m = 0;
  for (int k = 0; k < 8; ++k) {
    std::uint64_t w;
    std::memcpy(&w, b.p + 8 * k, 8);
    const std::uint64_t x = w ^ spread;
    // No carry leaves a byte, since seven low bits plus 7F stay below 100 hex.
    const std::uint64_t zero = ~(((x & low7) + low7) | x) & ~low7;
    // Example: matches in bytes 0 and 2 of a word give zero >> 7 = 0x10001. The multiply puts 0x01
    // and 0x04 into the top byte, so >> 56 gives 0x05, bit k for byte k. The shift by 8k then
    // places word k's eight bits in the 64-bit mask.
    m |= ((zero >> 7) * 0x0102040810204080ull >> 56) << (8 * k);
  }
  return m;
}
// One table lookup per byte. Each class flag is shifted down to a single bit, so bit k of sep and
// of glue describes byte k.
static inline void classify(const Block& b, std::uint64_t& sep, std::uint64_t& glue) {
  sep = 0;
  glue = 0;
  for (int k = 0; k < 64; ++k) {
    const unsigned cls = kClass[b.p[k]];
    sep |= static_cast<std::uint64_t>(cls & kSepBit) << k;
    glue |= static_cast<std::uint64_t>((cls & kGlueBit) >> 1) << k;
  }
}
// Here line breaks come from comparing with CR and LF directly, not from the class bits as in the
// vector levels.
static inline std::uint64_t linebreaks(const Block& b) {
  return eq(b, '\r') | eq(b, '\n');
}
// An unsigned compare, so bit k is set when byte k is c or above, for any c.
static inline std::uint64_t ge(const Block& b, unsigned char c) {
  std::uint64_t m = 0;
  for (int k = 0; k < 64; ++k)
    m |= static_cast<std::uint64_t>(b.p[k] >= c) << k;
  return m;
}
static inline std::uint64_t gehigh(const Block& b, unsigned char c) {
  return ge(b, c);
}
// A byte is special when the entries for its low and high nibble share a set bit. The vector
// levels make the same two lookups by shuffle.
static inline std::uint64_t specialbytes(const Block& b) {
  std::uint64_t m = 0;
  for (int k = 0; k < 64; ++k) {
    const unsigned char c = b.p[k];
    m |= static_cast<std::uint64_t>((kSpecial.lo[c & 15] & kSpecial.hi[c >> 4]) != 0) << k;
  }
  return m;
}
// Or-ing the eight words first skips the byte loop for an all-ASCII block, which has no high bits.
static inline std::uint64_t highbits(const Block& b) {
  std::uint64_t word[8];
  std::memcpy(word, b.p, 64);
  if (((word[0] | word[1] | word[2] | word[3] | word[4] | word[5] | word[6] | word[7]) &
       0x8080808080808080ull) == 0)
    return 0;
  return ge(b, 0x80);
}
static inline bool ascii(const Block& b) {
  std::uint64_t word[8];
  std::memcpy(word, b.p, 64);
  return ((word[0] | word[1] | word[2] | word[3] | word[4] | word[5] | word[6] | word[7]) &
          0x8080808080808080ull) == 0;
}
// Reads up to three bytes before p, which must be readable. Each byte is looked up through the
// pair tables with the byte before it. must is 80 when a lead E0 or above two back, or F0 or above
// three back, calls for a continuation here. err collects any mismatch.
static inline bool utf8clean(const unsigned char* p, std::size_t len) {
  unsigned err = 0;
  for (const unsigned char* q = p; q != p + len; ++q) {
    const unsigned char a = q[-1], c = q[0];
    const unsigned must = (q[-2] >= 0xE0 || q[-3] >= 0xF0) ? 0x80 : 0;
    err |= (kPairs.first[a >> 4] & kPairs.second[a & 15] & kPairs.third[c >> 4]) ^ must;
  }
  return err == 0;
}
// lost counts CR, LF and continuation bytes (80-BF). The validity result is utf8clean's.
static inline bool utf8count(const unsigned char* p, std::size_t len, std::uint64_t& lost) {
  lost = 0;
  for (std::size_t k = 0; k < len; ++k)
    lost += p[k] == '\r' || p[k] == '\n' || (p[k] & 0xC0) == 0x80;
  return utf8clean(p, len);
}
// The portable lean check is the full count and check, so it passes exactly where utf8count does.
static inline bool utf8lean(const unsigned char* p, std::size_t len, std::uint64_t& lost) {
  return utf8count(p, len, lost);
}
// The pair check stands in for the lean one, a block at a time.
struct Lean {
  // ok stays true only while every block has passed utf8clean. nc counts the bytes that are not
  // continuation bytes.
  bool ok;
  std::uint64_t nc;
};
static inline Lean leanstart() {
  return {true, 0};
}
// Classes and line breaks come from b, and the pair check from p, so p has to be the address b was
// loaded from, with three readable bytes before it.
static inline void classifylean(const Block& b, const unsigned char* p, Lean& lean,
                                std::uint64_t& sep, std::uint64_t& glue, std::uint64_t& brk) {
  classify(b, sep, glue);
  brk = linebreaks(b);
  lean.ok = lean.ok && utf8clean(p, 64);
  for (int k = 0; k < 64; ++k)
    lean.nc += (p[k] & 0xC0) != 0x80;
}
static inline bool leanfinish(const Lean& lean, std::uint64_t& nc) {
  nc = lean.nc;
  return lean.ok;
}
// These come from <bit>, so they build on any target.
static inline unsigned popcnt(std::uint64_t x) {
  return static_cast<unsigned>(std::popcount(x));
}
static inline unsigned ctz(std::uint64_t x) {
  return static_cast<unsigned>(std::countr_zero(x));
}

#include "engine/detail/kernels_body.inc"

} // namespace portable

#ifdef LEXITALLY_X86

#define LEXITALLY_INLINE static inline __attribute__((always_inline))

// --- SSSE3 --------------------------------------------------------------------------------------
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3,popcnt")
#endif
namespace ssse3 {

// Four 16-byte registers hold the 64-byte block. Bit k of every mask built from them is byte k.
struct Block {
  __m128i v[4];
};
LEXITALLY_INLINE Block load(const unsigned char* p) {
  Block b;
  for (int k = 0; k < 4; ++k)
    b.v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
  return b;
}
// Each movemask gives 16 bits. The uint16_t casts drop any sign before the four are placed at bits
// 0, 16, 32 and 48.
LEXITALLY_INLINE std::uint64_t join(int m0, int m1, int m2, int m3) {
  return static_cast<std::uint64_t>(static_cast<std::uint16_t>(m0)) |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(m1)) << 16 |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(m2)) << 32 |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(m3)) << 48;
}
LEXITALLY_INLINE std::uint64_t eq(const Block& b, unsigned char c) {
  const __m128i x = _mm_set1_epi8(static_cast<char>(c));
  return join(
      _mm_movemask_epi8(_mm_cmpeq_epi8(b.v[0], x)), _mm_movemask_epi8(_mm_cmpeq_epi8(b.v[1], x)),
      _mm_movemask_epi8(_mm_cmpeq_epi8(b.v[2], x)), _mm_movemask_epi8(_mm_cmpeq_epi8(b.v[3], x)));
}
// Class bits of 16 bytes: bit 7 glue, bits 0-6 separator.
LEXITALLY_INLINE __m128i classbits(__m128i x) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.lo.data()));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.hi.data()));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  // Shifting 16-bit lanes right by 4 and masking with 0F gives each byte its own high nibble. The
  // masking also keeps every shuffle index below 80, so the shuffle zeroes no byte.
  return _mm_and_si128(_mm_shuffle_epi8(lo, _mm_and_si128(x, nibble)),
                       _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(x, 4), nibble)));
}
LEXITALLY_INLINE void classify(const Block& b, std::uint64_t& sep, std::uint64_t& glue) {
  const __m128i sepbits = _mm_set1_epi8(0x7F);
  const __m128i zero = _mm_setzero_si128();
  int g[4], s[4];
  for (int k = 0; k < 4; ++k) {
    const __m128i r = classbits(b.v[k]);
    g[k] = _mm_movemask_epi8(r);
    s[k] = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(r, sepbits), zero));
  }
  glue = join(g[0], g[1], g[2], g[3]);
  // The compare found the bytes with none of class bits 0-6. The complement leaves the bytes with
  // at least one, the separators.
  sep = ~join(s[0], s[1], s[2], s[3]);
}
// Bit 6 is one of the separator bits of classify, so every byte marked here is also a separator.
LEXITALLY_INLINE std::uint64_t linebreaks(const Block& b) {
  // Bit 6 of the class bits moved to bit 7 of each byte.
  return join(_mm_movemask_epi8(_mm_slli_epi16(classbits(b.v[0]), 1)),
              _mm_movemask_epi8(_mm_slli_epi16(classbits(b.v[1]), 1)),
              _mm_movemask_epi8(_mm_slli_epi16(classbits(b.v[2]), 1)),
              _mm_movemask_epi8(_mm_slli_epi16(classbits(b.v[3]), 1)));
}
// movemask reads bit 7 of each byte, which gives the bytes of 80 and above with no compare.
LEXITALLY_INLINE std::uint64_t highbits(const Block& b) {
  return join(_mm_movemask_epi8(b.v[0]), _mm_movemask_epi8(b.v[1]), _mm_movemask_epi8(b.v[2]),
              _mm_movemask_epi8(b.v[3]));
}
// Or of all four registers, then one movemask: the block is ASCII when no byte has bit 7.
LEXITALLY_INLINE bool ascii(const Block& b) {
  return _mm_movemask_epi8(
             _mm_or_si128(_mm_or_si128(b.v[0], b.v[1]), _mm_or_si128(b.v[2], b.v[3]))) == 0;
}
// One signed comparison: right for the bytes >= 128 (c >= 128), which is all it is used on.
LEXITALLY_INLINE std::uint64_t gehigh(const Block& b, unsigned char c) {
  const __m128i x = _mm_set1_epi8(static_cast<char>(c - 1));
  return join(
      _mm_movemask_epi8(_mm_cmpgt_epi8(b.v[0], x)), _mm_movemask_epi8(_mm_cmpgt_epi8(b.v[1], x)),
      _mm_movemask_epi8(_mm_cmpgt_epi8(b.v[2], x)), _mm_movemask_epi8(_mm_cmpgt_epi8(b.v[3], x)));
}
// Same lookup as the portable specialbytes. The compare with zero finds the bytes whose two nibble
// entries share no bit, and the complement keeps the rest.
LEXITALLY_INLINE std::uint64_t specialbytes(const Block& b) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpecial.lo.data()));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpecial.hi.data()));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i zero = _mm_setzero_si128();
  int m[4];
  for (int k = 0; k < 4; ++k) {
    const __m128i x = b.v[k];
    const __m128i r =
        _mm_and_si128(_mm_shuffle_epi8(lo, _mm_and_si128(x, nibble)),
                      _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(x, 4), nibble)));
    m[k] = _mm_movemask_epi8(_mm_cmpeq_epi8(r, zero));
  }
  return ~join(m[0], m[1], m[2], m[3]);
}
// The pair-table check of 16 bytes at p against the three before them: nonzero bytes where
// well-formed UTF-8 cannot be.
LEXITALLY_INLINE __m128i pairerrors(const unsigned char* p) {
  // The loads at p-1, p-2 and p-3 overlap the current 16 bytes and give each byte its three
  // predecessors. The three bytes before p must be readable.
  const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
  const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 2));
  const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 3));
  const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairs.first.data()));
  const __m128i t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairs.second.data()));
  const __m128i t3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairs.third.data()));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  // The first two tables are indexed by the high and low nibble of the byte before, the third by
  // the high nibble of the byte itself. Their and is the pair result for each byte.
  const __m128i r = _mm_and_si128(
      _mm_and_si128(_mm_shuffle_epi8(t1, _mm_and_si128(_mm_srli_epi16(p1, 4), nibble)),
                    _mm_shuffle_epi8(t2, _mm_and_si128(p1, nibble))),
      _mm_shuffle_epi8(t3, _mm_and_si128(_mm_srli_epi16(cur, 4), nibble)));
  // Bit 7 where the byte must be a third or fourth byte: E0 or above two back, F0 or above
  // three back.
  const __m128i must = _mm_and_si128(
      _mm_or_si128(_mm_subs_epu8(p2, _mm_set1_epi8(0x60)), _mm_subs_epu8(p3, _mm_set1_epi8(0x70))),
      _mm_set1_epi8(static_cast<char>(0x80)));
  // must comes from saturating subtraction: E2 - 60 = 82 keeps bit 7, DF - 60 = 7F has none, and
  // F0 - 70 = 80 sets it three back. The xor flips bit 7 of the table result where must is set.
  return _mm_xor_si128(r, must);
}
// Errors are or-ed over every group and tested once at the end. The steps are 16 bytes, so a len
// that is not a multiple of 16 still checks a whole last group.
LEXITALLY_INLINE bool utf8clean(const unsigned char* p, std::size_t len) {
  __m128i e = _mm_setzero_si128();
  for (std::size_t k = 0; k < len; k += 16)
    e = _mm_or_si128(e, pairerrors(p + k));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(e, _mm_setzero_si128())) == 0xFFFF;
}
// Counts in byte lanes: each matching byte subtracts -1, adding one to its lane. _mm_sad_epu8
// against zero then sums each half's eight lanes. A lane wraps after 255 rounds, so one call
// counts exactly only up to 255 × 16 = 4080 bytes.
LEXITALLY_INLINE bool utf8count(const unsigned char* p, std::size_t len, std::uint64_t& lost) {
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), c0 = _mm_set1_epi8(-64);
  __m128i e = _mm_setzero_si128(), acc = _mm_setzero_si128();
  for (std::size_t k = 0; k < len; k += 16) {
    e = _mm_or_si128(e, pairerrors(p + k));
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    // Continuation bytes are those below -64 as signed bytes.
    acc = _mm_sub_epi8(acc, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)),
                                         _mm_cmpgt_epi8(c0, x)));
  }
  const __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
  lost = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(e, _mm_setzero_si128())) == 0xFFFF;
}
LEXITALLY_INLINE bool utf8lean(const unsigned char* p, std::size_t len, std::uint64_t& lost) {
  // The two bytes before p are loaded as p1 and p2 for the first group. When leangated holds for
  // either of them, the lean check returns false at once.
  if (leangated(p[-1]) || leangated(p[-2])) return false;
  const __m128i gate = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeanGate.data()));
  const __m128i breaks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLineBreak.data()));
  // By saturating subtraction, lead2 sets bit 7 for C2 and above one back (C2 - 42 = 80, C1 - 42 =
  // 3F + 40 = 7F), and lead3 for E0 and above two back.
  const __m128i nibble = _mm_set1_epi8(0x0F), lead2 = _mm_set1_epi8(0x42),
                lead3 = _mm_set1_epi8(0x60), c0 = _mm_set1_epi8(-65);
  __m128i ok = _mm_set1_epi8(-1), acc = _mm_setzero_si128();
  for (std::size_t k = 0; k < len; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1));
    const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 2));
    const __m128i must = _mm_or_si128(_mm_subs_epu8(p1, lead2), _mm_subs_epu8(p2, lead3));
    // c0 is BF as a signed byte, so nc is all ones for bytes 00-7F and C0-FF, every byte that is
    // not a continuation.
    const __m128i nc = _mm_cmpgt_epi8(x, c0);
    const __m128i low = _mm_and_si128(x, nibble);
    // special takes each byte's gate entry by its low nibble. Where the difference keeps bit 7,
    // the andnot below clears bit 7 of ok and the check fails.
    const __m128i special = _mm_subs_epu8(x, _mm_shuffle_epi8(gate, low));
    // Bit 7 of must xor nc is set when the byte is a continuation exactly where one is required. A
    // lead where a continuation is required, or a continuation where none is, clears it.
    ok = _mm_and_si128(ok, _mm_andnot_si128(special, _mm_xor_si128(must, nc)));
    // crlf marks bytes equal to the line-break table's entry for their low nibble. Those bytes
    // stay out of the count, as continuation bytes do.
    const __m128i crlf = _mm_cmpeq_epi8(_mm_shuffle_epi8(breaks, low), x);
    acc = _mm_sub_epi8(acc, _mm_andnot_si128(crlf, nc));
  }
  const __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
  // acc counted the bytes that are neither continuation bytes nor crlf, so lost is len minus that
  // sum. The same 255-round limit on the lanes holds.
  lost = len - (static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums))));
  // 0xFFFF means bit 7 survived in all sixteen lanes of ok.
  return _mm_movemask_epi8(ok) == 0xFFFF;
}
// The lean check (see utf8lean) a block at a time, with the block's classes (as classify) and
// line breaks from the same loads and nibbles. A separator's class bits are 1-7F, glue's 80.
struct Lean {
  // ok keeps bit 7 in a lane only while every byte seen there passed. nc counts each lane's
  // non-continuation bytes, up to four per block.
  __m128i ok, nc;
};
LEXITALLY_INLINE Lean leanstart() {
  return {_mm_set1_epi8(-1), _mm_setzero_si128()};
}
LEXITALLY_INLINE void classifylean(const Block& b, const unsigned char* p, Lean& lean,
                                   std::uint64_t& sep, std::uint64_t& glue, std::uint64_t& brk) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.lo.data()));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.hi.data()));
  const __m128i gate = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeanGate.data()));
  const __m128i nibble = _mm_set1_epi8(0x0F), lead2 = _mm_set1_epi8(0x42),
                lead3 = _mm_set1_epi8(0x60), c0 = _mm_set1_epi8(-65), zero = _mm_setzero_si128();
  int g[4], s[4], r[4];
  for (int k = 0; k < 4; ++k) {
    const __m128i x = b.v[k];
    const __m128i low = _mm_and_si128(x, nibble);
    const __m128i cls =
        _mm_and_si128(_mm_shuffle_epi8(lo, low),
                      _mm_shuffle_epi8(hi, _mm_and_si128(_mm_srli_epi16(x, 4), nibble)));
    g[k] = _mm_movemask_epi8(cls);
    // A signed cls above zero has bit 7 clear and some of bits 0-6 set: by the rule above, a
    // separator.
    s[k] = _mm_movemask_epi8(_mm_cmpgt_epi8(cls, zero));
    // The same one-bit shift as linebreaks, which brings class bit 6 to bit 7.
    r[k] = _mm_movemask_epi8(_mm_slli_epi16(cls, 1));
    // These loads, one and two bytes before each register's 16 bytes, line up with b only when p
    // is the address b was loaded from.
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k - 1));
    const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k - 2));
    const __m128i must = _mm_or_si128(_mm_subs_epu8(p1, lead2), _mm_subs_epu8(p2, lead3));
    const __m128i nc = _mm_cmpgt_epi8(x, c0);
    const __m128i special = _mm_subs_epu8(x, _mm_shuffle_epi8(gate, low));
    lean.ok = _mm_and_si128(lean.ok, _mm_andnot_si128(special, _mm_xor_si128(must, nc)));
    lean.nc = _mm_sub_epi8(lean.nc, nc);
  }
  glue = join(g[0], g[1], g[2], g[3]);
  sep = join(s[0], s[1], s[2], s[3]);
  brk = join(r[0], r[1], r[2], r[3]);
}
// Whether the blocks given to lean passed, and the number of their bytes that are not
// continuation bytes (at most 255 blocks).
LEXITALLY_INLINE bool leanfinish(const Lean& lean, std::uint64_t& nc) {
  // _mm_sad_epu8 adds the eight byte lanes of each half, and the two halves together give the
  // total.
  const __m128i sums = _mm_sad_epu8(lean.nc, _mm_setzero_si128());
  nc = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
       static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  return _mm_movemask_epi8(lean.ok) == 0xFFFF;
}
// The section's target includes popcnt, which supportedlevel requires before it chooses this
// level.
LEXITALLY_INLINE unsigned popcnt(std::uint64_t x) {
  return static_cast<unsigned>(__builtin_popcountll(x));
}
LEXITALLY_INLINE unsigned ctz(std::uint64_t x) {
  return static_cast<unsigned>(__builtin_ctzll(x));
}

#include "engine/detail/kernels_body.inc"

} // namespace ssse3
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// --- AVX2 ---------------------------------------------------------------------------------------
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif
namespace avx2 {

// Two 32-byte registers hold the 64-byte block.
struct Block {
  __m256i v[2];
};
LEXITALLY_INLINE Block load(const unsigned char* p) {
  return {{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))}};
}
// The uint32_t casts keep a negative mask, one whose byte 31 is set, from filling the high 32 bits
// with ones.
LEXITALLY_INLINE std::uint64_t join(int m0, int m1) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(m0)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(m1)) << 32;
}
LEXITALLY_INLINE std::uint64_t eq(const Block& b, unsigned char c) {
  const __m256i x = _mm256_set1_epi8(static_cast<char>(c));
  return join(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b.v[0], x)),
              _mm256_movemask_epi8(_mm256_cmpeq_epi8(b.v[1], x)));
}
// _mm256_shuffle_epi8 looks up only within each 128-bit half. That is why every 16-byte table in
// this section is broadcast to both halves.
LEXITALLY_INLINE __m256i classbits(__m256i x) {
  const __m256i lo = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.lo.data())));
  const __m256i hi = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.hi.data())));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  return _mm256_and_si256(
      _mm256_shuffle_epi8(lo, _mm256_and_si256(x, nibble)),
      _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
}
// The same class rule as the SSSE3 classify, applied to two registers.
LEXITALLY_INLINE void classify(const Block& b, std::uint64_t& sep, std::uint64_t& glue) {
  const __m256i sepbits = _mm256_set1_epi8(0x7F);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i r0 = classbits(b.v[0]);
  const __m256i r1 = classbits(b.v[1]);
  glue = join(_mm256_movemask_epi8(r0), _mm256_movemask_epi8(r1));
  sep = ~join(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(r0, sepbits), zero)),
              _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(r1, sepbits), zero)));
}
LEXITALLY_INLINE std::uint64_t linebreaks(const Block& b) {
  // Bit 6 of the class bits moved to bit 7 of each byte.
  return join(_mm256_movemask_epi8(_mm256_slli_epi16(classbits(b.v[0]), 1)),
              _mm256_movemask_epi8(_mm256_slli_epi16(classbits(b.v[1]), 1)));
}
LEXITALLY_INLINE std::uint64_t highbits(const Block& b) {
  return join(_mm256_movemask_epi8(b.v[0]), _mm256_movemask_epi8(b.v[1]));
}
// testz is nonzero when the or of both registers has bit 7 clear in every byte.
LEXITALLY_INLINE bool ascii(const Block& b) {
  return _mm256_testz_si256(_mm256_or_si256(b.v[0], b.v[1]),
                            _mm256_set1_epi8(static_cast<char>(0x80))) != 0;
}
// One signed comparison: right for the bytes >= 128 (c >= 128), which is all it is used on.
LEXITALLY_INLINE std::uint64_t gehigh(const Block& b, unsigned char c) {
  const __m256i x = _mm256_set1_epi8(static_cast<char>(c - 1));
  return join(_mm256_movemask_epi8(_mm256_cmpgt_epi8(b.v[0], x)),
              _mm256_movemask_epi8(_mm256_cmpgt_epi8(b.v[1], x)));
}
// The same lookup as the SSSE3 specialbytes: the complement of the bytes whose and is zero.
LEXITALLY_INLINE std::uint64_t specialbytes(const Block& b) {
  const __m256i lo = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpecial.lo.data())));
  const __m256i hi = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpecial.hi.data())));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  int m[2];
  for (int k = 0; k < 2; ++k) {
    const __m256i x = b.v[k];
    const __m256i r = _mm256_and_si256(
        _mm256_shuffle_epi8(lo, _mm256_and_si256(x, nibble)),
        _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
    m[k] = _mm256_movemask_epi8(_mm256_cmpeq_epi8(r, zero));
  }
  return ~join(m[0], m[1]);
}
// The pair-table check of 32 bytes at p against the three before them: nonzero bytes where
// well-formed UTF-8 cannot be.
LEXITALLY_INLINE __m256i pairerrors(const unsigned char* p) {
  // The same overlapping loads as the SSSE3 pairerrors, 32 bytes at a time. The three bytes before
  // p must be readable.
  const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
  const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2));
  const __m256i p3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 3));
  const __m256i tfirst = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairs.first.data())));
  const __m256i tsecond = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairs.second.data())));
  const __m256i tthird = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairs.third.data())));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i r = _mm256_and_si256(
      _mm256_and_si256(
          _mm256_shuffle_epi8(tfirst, _mm256_and_si256(_mm256_srli_epi16(p1, 4), nibble)),
          _mm256_shuffle_epi8(tsecond, _mm256_and_si256(p1, nibble))),
      _mm256_shuffle_epi8(tthird, _mm256_and_si256(_mm256_srli_epi16(cur, 4), nibble)));
  // Bit 7 where the byte must be a third or fourth byte: E0 or above two back, F0 or above
  // three back.
  const __m256i must =
      _mm256_and_si256(_mm256_or_si256(_mm256_subs_epu8(p2, _mm256_set1_epi8(0x60)),
                                       _mm256_subs_epu8(p3, _mm256_set1_epi8(0x70))),
                       _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(r, must);
}
LEXITALLY_INLINE bool utf8clean(const unsigned char* p, std::size_t len) {
  __m256i e = _mm256_setzero_si256();
  for (std::size_t k = 0; k < len; k += 32)
    e = _mm256_or_si256(e, pairerrors(p + k));
  // testz(e, e) is nonzero only when e is all zero, meaning no error bit in any group.
  return _mm256_testz_si256(e, e) != 0;
}
// The same byte-lane counting as the SSSE3 utf8count. A lane wraps after 255 rounds, here 255 × 32
// = 8160 bytes.
LEXITALLY_INLINE bool utf8count(const unsigned char* p, std::size_t len, std::uint64_t& lost) {
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n'),
                c0 = _mm256_set1_epi8(-64);
  __m256i e = _mm256_setzero_si256(), acc = _mm256_setzero_si256();
  for (std::size_t k = 0; k < len; k += 32) {
    e = _mm256_or_si256(e, pairerrors(p + k));
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    // Continuation bytes are those below -64 as signed bytes.
    acc = _mm256_sub_epi8(
        acc, _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, cr), _mm256_cmpeq_epi8(x, lf)),
                             _mm256_cmpgt_epi8(c0, x)));
  }
  // sad leaves four 64-bit sums. Adding the two 128-bit halves, and then the two quadwords of the
  // result, gives the total.
  const __m256i sums = _mm256_sad_epu8(acc, _mm256_setzero_si256());
  const __m128i half =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  lost = static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
  return _mm256_testz_si256(e, e) != 0;
}
LEXITALLY_INLINE bool utf8lean(const unsigned char* p, std::size_t len, std::uint64_t& lost) {
  // As in the SSSE3 utf8lean, the two bytes before p feed must for the first group, so leangated
  // on either ends the check with false.
  if (leangated(p[-1]) || leangated(p[-2])) return false;
  const __m256i gate = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeanGate.data())));
  const __m256i breaks = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLineBreak.data())));
  const __m256i nibble = _mm256_set1_epi8(0x0F), lead2 = _mm256_set1_epi8(0x42),
                lead3 = _mm256_set1_epi8(0x60), c0 = _mm256_set1_epi8(-65);
  __m256i ok = _mm256_set1_epi8(-1), acc = _mm256_setzero_si256();
  for (std::size_t k = 0; k < len; k += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 1));
    const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 2));
    // Bit 7 of must: the byte has to be a continuation byte (a two-byte lead C2-DF or any
    // later lead one back, a three-byte lead two back); nc: it is not one.
    const __m256i must = _mm256_or_si256(_mm256_subs_epu8(p1, lead2), _mm256_subs_epu8(p2, lead3));
    // c0 is BF as a signed byte, so nc is all ones for bytes 00-7F and C0-FF.
    const __m256i nc = _mm256_cmpgt_epi8(x, c0);
    const __m256i low = _mm256_and_si256(x, nibble);
    const __m256i special = _mm256_subs_epu8(x, _mm256_shuffle_epi8(gate, low));
    ok = _mm256_and_si256(ok, _mm256_andnot_si256(special, _mm256_xor_si256(must, nc)));
    // The line-break table is looked up by low nibble within each half. A byte equal to its entry
    // is left out of the count.
    const __m256i crlf = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(breaks, low), x);
    acc = _mm256_sub_epi8(acc, _mm256_andnot_si256(crlf, nc));
  }
  const __m256i sums = _mm256_sad_epu8(acc, _mm256_setzero_si256());
  const __m128i half =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  lost = len - (static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
                static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half))));
  // The complement of the movemask is zero only when all 32 lanes kept bit 7.
  return (~_mm256_movemask_epi8(ok)) == 0;
}
// The lean check (see utf8lean) a block at a time, with the block's classes (as classify) and
// line breaks from the same loads and nibbles. A separator's class bits are 1-7F, glue's 80.
struct Lean {
  // Kept per lane across blocks. nc gains up to two per block, one per register.
  __m256i ok, nc;
};
LEXITALLY_INLINE Lean leanstart() {
  return {_mm256_set1_epi8(-1), _mm256_setzero_si256()};
}
LEXITALLY_INLINE void classifylean(const Block& b, const unsigned char* p, Lean& lean,
                                   std::uint64_t& sep, std::uint64_t& glue, std::uint64_t& brk) {
  const __m256i lo = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.lo.data())));
  const __m256i hi = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.hi.data())));
  const __m256i gate = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeanGate.data())));
  const __m256i nibble = _mm256_set1_epi8(0x0F), lead2 = _mm256_set1_epi8(0x42),
                lead3 = _mm256_set1_epi8(0x60), c0 = _mm256_set1_epi8(-65),
                zero = _mm256_setzero_si256();
  int g[2], s[2], r[2];
  for (int k = 0; k < 2; ++k) {
    const __m256i x = b.v[k];
    const __m256i low = _mm256_and_si256(x, nibble);
    const __m256i cls = _mm256_and_si256(
        _mm256_shuffle_epi8(lo, low),
        _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
    g[k] = _mm256_movemask_epi8(cls);
    // Signed cls above zero is a separator: bit 7 clear and some of bits 0-6 set.
    s[k] = _mm256_movemask_epi8(_mm256_cmpgt_epi8(cls, zero));
    r[k] = _mm256_movemask_epi8(_mm256_slli_epi16(cls, 1));
    // Offsets of 32 × k - 1 and - 2 line up with b.v[k] only when p is the address b was loaded
    // from.
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k - 1));
    const __m256i p2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k - 2));
    const __m256i must = _mm256_or_si256(_mm256_subs_epu8(p1, lead2), _mm256_subs_epu8(p2, lead3));
    const __m256i nc = _mm256_cmpgt_epi8(x, c0);
    const __m256i special = _mm256_subs_epu8(x, _mm256_shuffle_epi8(gate, low));
    lean.ok = _mm256_and_si256(lean.ok, _mm256_andnot_si256(special, _mm256_xor_si256(must, nc)));
    lean.nc = _mm256_sub_epi8(lean.nc, nc);
  }
  glue = join(g[0], g[1]);
  sep = join(s[0], s[1]);
  brk = join(r[0], r[1]);
}
// Whether the blocks given to lean passed, and the number of their bytes that are not
// continuation bytes (at most 255 blocks).
LEXITALLY_INLINE bool leanfinish(const Lean& lean, std::uint64_t& nc) {
  // The same summing as utf8count: sad per 64-bit quarter, then the halves, then the quadwords.
  const __m256i sums = _mm256_sad_epu8(lean.nc, _mm256_setzero_si256());
  const __m128i half =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  nc = static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
       static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
  return (~_mm256_movemask_epi8(lean.ok)) == 0;
}
LEXITALLY_INLINE unsigned popcnt(std::uint64_t x) {
  return static_cast<unsigned>(__builtin_popcountll(x));
}
LEXITALLY_INLINE unsigned ctz(std::uint64_t x) {
  return static_cast<unsigned>(__builtin_ctzll(x));
}

#include "engine/detail/kernels_body.inc"

} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif // LEXITALLY_X86

// --- Choice at run time -------------------------------------------------------------------------

Level supportedlevel() {
#ifdef LEXITALLY_X86
  // The static is set up once, on the first call. Both vector levels are built with popcnt, so
  // without it only portable is offered. AVX2 is checked before SSSE3.
  static const Level best = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("popcnt")) return Level::portable;
    if (__builtin_cpu_supports("avx2")) return Level::avx2;
    if (__builtin_cpu_supports("ssse3")) return Level::ssse3;
    return Level::portable;
  }();
  return best;
#else
  return Level::portable;
#endif
}

namespace {

// The default case serves portable and, on a build without LEXITALLY_X86, every level.
const Kernels* kernelsof(Level level) {
  switch (level) {
#ifdef LEXITALLY_X86
  case Level::avx2:
    return &avx2::kKernels;
  case Level::ssse3:
    return &ssse3::kKernels;
#endif
  default:
    return &portable::kKernels;
  }
}

// -1 means no level has been chosen yet. Only the value is shared, so relaxed stores and loads are
// used.
std::atomic<int> gActive{-1};

} // namespace

// Only the exact names that levelname gives match, so "AVX2" is none of them.
std::optional<Level> parselevel(std::string_view name) {
  for (Level level : {Level::portable, Level::ssse3, Level::avx2})
    if (name == levelname(level)) return level;
  return std::nullopt;
}

// The variable is read once, on first use, and a wrong value is said once: tests, the
// sanitized run and measurements set it to run one level through the whole program.
std::optional<Level> forcedlevel() {
  // The static is set up once, so the variable is read and any message is printed once.
  static const std::optional<Level> forced = []() -> std::optional<Level> {
    const char* value = std::getenv(kLevelVariable);
    // An unset or empty variable forces nothing.
    if (value == nullptr || *value == '\0') return std::nullopt;
    const std::optional<Level> level = parselevel(value);
    if (!level) {
      std::fprintf(stderr, "lexitally: %s=%s is none of portable, ssse3, avx2; ignored\n",
                   kLevelVariable, value);
      return std::nullopt;
    }
    const Level best = supportedlevel();
    // With avx2 asked on a machine whose best is ssse3, the message names avx2 as lacking, and
    // ssse3 is used.
    if (static_cast<int>(*level) > static_cast<int>(best)) {
      std::fprintf(stderr, "lexitally: %s=%s: this processor lacks %s; using %s\n", kLevelVariable,
                   value, value, levelname(best));
      return best;
    }
    return level;
  }();
  return forced;
}

// A forced level wins, otherwise the best the processor supports.
Level defaultlevel() {
  return forcedlevel().value_or(supportedlevel());
}

Level activelevel() {
  int level = gActive.load(std::memory_order_relaxed);
  // Two threads may both find -1 here. They compute and store the same default.
  if (level < 0) {
    level = static_cast<int>(defaultlevel());
    gActive.store(level, std::memory_order_relaxed);
  }
  return static_cast<Level>(level);
}

bool setlevel(Level level) {
  // A level whose value is above supportedlevel's is refused, and the active level stays as it
  // was.
  if (static_cast<int>(level) > static_cast<int>(supportedlevel())) return false;
  gActive.store(static_cast<int>(level), std::memory_order_relaxed);
  return true;
}

// Any value other than avx2 and ssse3 is named "portable".
const char* levelname(Level level) {
  switch (level) {
  case Level::avx2:
    return "avx2";
  case Level::ssse3:
    return "ssse3";
  default:
    return "portable";
  }
}

// The active level is read anew on each call, so a setlevel takes effect from the next call. A
// reference kept from an earlier call still refers to the kernels of the level active then.
const Kernels& kernels() {
  return *kernelsof(activelevel());
}

} // namespace engine::detail
