// Windows-1252 to UTF-8 and back a 16-byte block at a time with byte shuffles (SSSE3): every
// byte of a block is given its output bytes at once, and a shuffle chosen by the lengths
// gathers them without gaps. The portable converters in fileformat.cpp give the same bytes;
// these only make them fast enough that a Windows-1252 file opens and saves about as fast as
// a UTF-8 one (issue 17).
#include "engine/detail/block16.h"

#if LEXITALLY_CP1252_SSSE3

#include "engine/encoding.h"

#include <array>
#include <bit>
#include <cstdint>
#include <immintrin.h>

namespace engine::detail {

namespace {

using Shuffle = std::array<unsigned char, 16>;

// Decoding: each input byte is first given four bytes (its UTF-8 form, padded), four input
// bytes to a vector. The shuffle for a group is indexed by which of its bytes take two or more
// bytes (low nibble) and which take three (high nibble).
struct GroupShuffles {
  alignas(16) std::array<Shuffle, 256> shuffle{};
  std::array<unsigned char, 256> length{};
};
const GroupShuffles& groupshuffles() {
  static const GroupShuffles g = [] {
    GroupShuffles t;
    for (unsigned key = 0; key < 256; ++key) {
      Shuffle s;
      s.fill(0x80);
      unsigned at = 0;
      for (unsigned j = 0; j < 4; ++j) {
        const unsigned len = 1 + ((key >> j) & 1) + ((key >> (j + 4)) & 1);
        for (unsigned k = 0; k < len; ++k)
          s[at++] = static_cast<unsigned char>(4 * j + k);
      }
      t.shuffle[key] = s;
      t.length[key] = static_cast<unsigned char>(at);
    }
    return t;
  }();
  return g;
}

// A block with no three-byte character: each input byte is given two bytes, eight input bytes
// to a vector, and the shuffle keeps the second byte of those that need it. The same tables,
// read the other way, keep the bytes of a mask: the encoder's compression.
struct PairShuffles {
  alignas(16) std::array<Shuffle, 256> spread{}; // by the mask of two-byte outputs
  alignas(16) std::array<Shuffle, 256> keep{};   // by the mask of bytes kept
};
const PairShuffles& pairshuffles() {
  static const PairShuffles p = [] {
    PairShuffles t;
    for (unsigned key = 0; key < 256; ++key) {
      Shuffle s, k;
      s.fill(0x80);
      k.fill(0x80);
      unsigned at = 0, kept = 0;
      for (unsigned j = 0; j < 8; ++j) {
        s[at++] = static_cast<unsigned char>(2 * j);
        if ((key >> j) & 1) {
          s[at++] = static_cast<unsigned char>(2 * j + 1);
          k[kept++] = static_cast<unsigned char>(j);
        }
      }
      t.spread[key] = s;
      t.keep[key] = k;
    }
    return t;
  }();
  return p;
}

// The UTF-8 bytes of the characters of bytes 80 to 9F, byte by byte (the third 0 for a
// two-byte character), as two 16-entry halves for the shuffle.
struct HighForms {
  alignas(16) std::array<unsigned char, 32> first{}, second{}, third{};
};
const HighForms& highforms() {
  static const HighForms h = [] {
    HighForms t;
    for (unsigned c = 0; c < 32; ++c) {
      const std::string u = cp1252toutf8(std::string(1, static_cast<char>(0x80 + c)));
      t.first[c] = static_cast<unsigned char>(u[0]);
      t.second[c] = static_cast<unsigned char>(u[1]);
      t.third[c] = u.size() > 2 ? static_cast<unsigned char>(u[2]) : 0;
    }
    return t;
  }();
  return h;
}

// Encoding: the Windows-1252 bytes of the characters U+2010 to U+203F (E2 80 90 to E2 80 BF),
// by the third byte's high nibble 9, A or B; 0 for those the code page lacks. The two other
// three-byte characters it holds, U+20AC and U+2122, are compared for whole.
struct PunctuationBytes {
  alignas(16) std::array<unsigned char, 48> rows{};
  unsigned char euro = 0, trademark = 0;
};
const PunctuationBytes& punctuationbytes() {
  static const PunctuationBytes p = [] {
    PunctuationBytes t;
    for (unsigned b = 0x80; b < 0xA0; ++b) {
      const char32_t u = cp1252char(static_cast<unsigned char>(b));
      if (u >= 0x2010 && u < 0x2040) t.rows[u - 0x2010] = static_cast<unsigned char>(b);
      if (u == 0x20AC) t.euro = static_cast<unsigned char>(b);
      if (u == 0x2122) t.trademark = static_cast<unsigned char>(b);
    }
    return t;
  }();
  return p;
}

} // namespace

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3,popcnt"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("ssse3,popcnt")
#endif

namespace {

inline __m128i load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline void store(char* o, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
}
inline __m128i splat(int c) {
  return _mm_set1_epi8(static_cast<char>(c));
}
inline unsigned mask(__m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(v));
}
inline unsigned ones(unsigned m) {
  return static_cast<unsigned>(std::popcount(m));
}
// a where m is set, otherwise b.
inline __m128i pick(__m128i m, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}
// A 32-entry table looked up by the low five bits of each byte: a shuffle zeroes the bytes
// whose index has bit 7 set, so each half is asked with the other half's indexes moved there.
inline __m128i lookup32(const unsigned char* table, __m128i low, __m128i high) {
  return _mm_or_si128(_mm_shuffle_epi8(load(table), low), _mm_shuffle_epi8(load(table + 16), high));
}
// Sums of the byte counters, which each block raises by at most one.
// Copies the four blocks at p to o when none of them holds a byte below `quiet` (a line end or
// a high byte, as the bytes compare signed): long runs of ASCII go through without a block's
// work. The last block stays in `last` for the block that follows.
inline bool quietrun(const unsigned char* p, char* o, __m128i quiet, __m128i& last) {
  const __m128i q0 = load(p), q1 = load(p + 16), q2 = load(p + 32), q3 = load(p + 48);
  const __m128i loud =
      _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(q0, quiet), _mm_cmplt_epi8(q1, quiet)),
                   _mm_or_si128(_mm_cmplt_epi8(q2, quiet), _mm_cmplt_epi8(q3, quiet)));
  if (mask(loud) != 0) return false;
  store(o, q0);
  store(o + 16, q1);
  store(o + 32, q2);
  store(o + 48, q3);
  last = q3;
  return true;
}

inline std::uint64_t total(__m128i counters) {
  const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

} // namespace

std::size_t cp1252decodeblocks(const unsigned char* p, std::size_t i, std::size_t n, char*& out,
                               LineEndCounts& counts) {
  const GroupShuffles& groups = groupshuffles();
  const HighForms& high = highforms();
  const __m128i cr = splat('\r'), lf = splat('\n');
  char* o = out;
  // The byte before the block, for a pair cut by the block's start.
  __m128i before = _mm_setzero_si128();
  unsigned lastpair = 0;
  // Line ends are counted in bytes of these, emptied before they can overflow.
  __m128i crs = _mm_setzero_si128(), lfs = crs, pairs = crs;
  std::uint64_t allcrs = 0, alllfs = 0, allpairs = 0;
  unsigned untallied = 0;
  const auto tally = [&] {
    allcrs += total(crs);
    alllfs += total(lfs);
    allpairs += total(pairs);
    crs = lfs = pairs = _mm_setzero_si128();
    untallied = 0;
  };
  // One block converted; i moves on.
  const auto block = [&] {
    const __m128i v = load(p + i);
    const __m128i crv = _mm_cmpeq_epi8(v, cr), lfv = _mm_cmpeq_epi8(v, lf);
    const __m128i hi = _mm_cmplt_epi8(v, _mm_setzero_si128());
    const __m128i prev = _mm_alignr_epi8(v, before, 15);
    before = v;
    // A CR LF stays as it is; a lone CR or LF becomes CR LF. The rest goes without a
    // branch: in a Western text the kinds of block follow each other at random.
    const __m128i paircr = _mm_and_si128(crv, _mm_cmpeq_epi8(load(p + i + 1), lf));
    const __m128i pairlf = _mm_and_si128(lfv, _mm_cmpeq_epi8(prev, cr));
    const __m128i lone = _mm_or_si128(_mm_andnot_si128(paircr, crv), _mm_andnot_si128(pairlf, lfv));
    crs = _mm_sub_epi8(crs, crv);
    lfs = _mm_sub_epi8(lfs, lfv);
    pairs = _mm_sub_epi8(pairs, paircr);
    if (++untallied == 255) tally();
    lastpair = mask(paircr) >> 15;
    const __m128i lonelf = _mm_and_si128(lone, lfv);
    // First bytes: ASCII as it is (a lone LF's CR first), C2 or C3 for A0 to FF, the table's
    // for 80 to 9F. Second bytes: the lone line end's LF, the letter's byte with bit 6
    // cleared, the table's. Third bytes: the table's (80 to BF), 0 for none.
    const __m128i c1 = _mm_cmpeq_epi8(_mm_and_si128(v, splat(0xE0)), splat(0x80));
    const __m128i latin = _mm_andnot_si128(c1, hi);
    const __m128i lead = _mm_sub_epi8(splat(0xC2), _mm_cmpgt_epi8(v, splat(0xBF)));
    const __m128i low5 = _mm_and_si128(v, splat(0x1F));
    const __m128i lowhalf = _mm_add_epi8(low5, splat(0x70)),
                  highhalf = _mm_sub_epi8(low5, splat(0x10));
    const __m128i first =
        pick(c1, lookup32(high.first.data(), lowhalf, highhalf),
             pick(latin, lead, _mm_xor_si128(v, _mm_and_si128(lonelf, splat('\r' ^ '\n')))));
    const __m128i second =
        pick(c1, lookup32(high.second.data(), lowhalf, highhalf),
             pick(latin, _mm_and_si128(v, splat(0xBF)), _mm_and_si128(lone, lf)));
    const __m128i third = _mm_and_si128(c1, lookup32(high.third.data(), lowhalf, highhalf));
    // The shuffle keys, a group's two-byte flags under its three-byte ones, one a byte.
    const __m128i twos = _mm_or_si128(lone, hi);
    const __m128i threes = _mm_cmplt_epi8(third, _mm_setzero_si128());
    const unsigned keys01 = mask(_mm_unpacklo_epi32(twos, threes));
    const unsigned keys23 = mask(_mm_unpackhi_epi32(twos, threes));
    const __m128i a = _mm_unpacklo_epi8(first, second), b = _mm_unpackhi_epi8(first, second);
    const __m128i c = _mm_unpacklo_epi8(third, _mm_setzero_si128());
    const __m128i d = _mm_unpackhi_epi8(third, _mm_setzero_si128());
    const auto* table = groups.shuffle.data();
    const auto put = [&](__m128i forms, unsigned key) {
      store(o, _mm_shuffle_epi8(forms, load(table + key)));
      o += groups.length[key];
    };
    put(_mm_unpacklo_epi16(a, c), keys01 & 0xFF);
    put(_mm_unpackhi_epi16(a, c), keys01 >> 8);
    put(_mm_unpacklo_epi16(b, d), keys23 & 0xFF);
    put(_mm_unpackhi_epi16(b, d), keys23 >> 8);
    i += 16;
  };
  // Long runs of ASCII without line ends are copied: a test for four blocks costs a Western
  // text little, where such runs are rare.
  const __m128i quiet = splat(0x0E); // bytes below it: line ends, and the high bytes
  while (i + 81 <= n) {
    if (quietrun(p + i, o, quiet, before)) {
      o += 64;
      i += 64;
      lastpair = 0;
      continue;
    }
    block();
    block();
    block();
    block();
  }
  while (i + 17 <= n)
    block();
  tally();
  // Each CR LF's LF was counted as an LF, except one whose CR ended the last block: it goes
  // with its CR now.
  counts.crlf += allpairs;
  counts.cr += allcrs - allpairs;
  counts.lf += alllfs - (allpairs - lastpair);
  if (lastpair) {
    *o++ = '\n';
    ++i;
  }
  out = o;
  return i;
}

std::size_t cp1252encodeblocks(const unsigned char* p, std::size_t i, std::size_t n,
                               LineEnd lineend, char*& out) {
  const PairShuffles& pairs = pairshuffles();
  const PunctuationBytes& punct = punctuationbytes();
  const __m128i cr = splat('\r'), lf = splat('\n');
  char* o = out;
  unsigned lastpair = 0;
  const __m128i quiet = splat(0x0E); // bytes below it: line ends, and the high bytes
  // One block converted; false, and i where it was, when the block is left to the exact
  // way. Apart from that one branch the kinds of block go through alike: they follow each
  // other at random.
  const auto block = [&] {
    const __m128i v = load(p + i);
    const __m128i crv = _mm_cmpeq_epi8(v, cr);
    // Only ASCII, C2 A0-BF, C3 80-BF and the punctuation the code page holds (E2 80 90-BF,
    // E2 82 AC, E2 84 A2). A character cut by the block's end waits for the next block,
    // which begins with it.
    const __m128i c2v = _mm_cmpeq_epi8(v, splat(0xC2)), c3v = _mm_cmpeq_epi8(v, splat(0xC3));
    const __m128i e2v = _mm_cmpeq_epi8(v, splat(0xE2));
    const __m128i leadv = _mm_or_si128(_mm_or_si128(c2v, c3v), e2v);
    const unsigned leads = mask(leadv), e2 = mask(e2v);
    const unsigned cut = (leads >> 15) ? 1 : (e2 >> 14) ? 2 : 0;
    const unsigned whole = 0xFFFFu >> cut;
    // The Windows-1252 byte of each third byte of a three-byte character, 0 for none.
    const __m128i mid = _mm_slli_si128(v, 1); // each third byte's second
    const __m128i low4 = _mm_and_si128(v, splat(0x0F));
    const __m128i nib = _mm_and_si128(_mm_srli_epi16(v, 4), splat(0x0F));
    const auto* rows = punct.rows.data();
    __m128i r = _mm_and_si128(_mm_cmpeq_epi8(nib, splat(0x9)), _mm_shuffle_epi8(load(rows), low4));
    r = _mm_or_si128(
        r, _mm_and_si128(_mm_cmpeq_epi8(nib, splat(0xA)), _mm_shuffle_epi8(load(rows + 16), low4)));
    r = _mm_or_si128(
        r, _mm_and_si128(_mm_cmpeq_epi8(nib, splat(0xB)), _mm_shuffle_epi8(load(rows + 32), low4)));
    r = _mm_and_si128(r, _mm_cmpeq_epi8(mid, splat(0x80)));
    const __m128i euro =
        _mm_and_si128(_mm_cmpeq_epi8(mid, splat(0x82)), _mm_cmpeq_epi8(v, splat(0xAC)));
    const __m128i tm =
        _mm_and_si128(_mm_cmpeq_epi8(mid, splat(0x84)), _mm_cmpeq_epi8(v, splat(0xA2)));
    r = _mm_or_si128(r, _mm_and_si128(euro, splat(punct.euro)));
    r = _mm_or_si128(r, _mm_and_si128(tm, splat(punct.trademark)));
    // Wrong: a continuation byte where none belongs or none where one does, a high byte that
    // is neither, C2 before 80-9F (the control characters the code page mostly lacks), a
    // third byte without a byte in the code page.
    const __m128i thirdv = _mm_slli_si128(e2v, 2);
    const __m128i contv = _mm_cmpeq_epi8(_mm_and_si128(v, splat(0xC0)), splat(0x80));
    const __m128i want = _mm_or_si128(_mm_slli_si128(leadv, 1), thirdv);
    const __m128i hi = _mm_cmplt_epi8(v, _mm_setzero_si128());
    __m128i wrong = _mm_xor_si128(want, contv);
    wrong = _mm_or_si128(wrong, _mm_andnot_si128(_mm_or_si128(leadv, contv), hi));
    wrong =
        _mm_or_si128(wrong, _mm_and_si128(_mm_slli_si128(c2v, 1), _mm_cmplt_epi8(v, splat(0xA0))));
    wrong = _mm_or_si128(wrong, _mm_and_si128(thirdv, _mm_cmpeq_epi8(r, _mm_setzero_si128())));
    // A lead before the cut whose sequence reaches into it is wrong too: the cut is for one
    // character, the last.
    const unsigned inside = leads & whole;
    const unsigned reach = ((inside << 1) | ((e2 & whole) << 2)) & ~whole;
    if ((mask(wrong) & whole) | reach) return false;
    const unsigned crm = mask(crv) & whole;
    const unsigned two = leads & ~e2 & whole;
    // C3 xx is xx + 40; a third byte takes the code page's byte.
    __m128i value = _mm_add_epi8(
        v, _mm_and_si128(_mm_slli_si128(_mm_cmpeq_epi8(v, splat(0xC3)), 1), splat(0x40)));
    value = pick(_mm_slli_si128(_mm_cmpeq_epi8(v, splat(0xE2)), 2), r, value);
    // Each CR LF loses the byte the file's line end lacks; a CR or LF alone stays. The LF of
    // a pair whose CR ended the last block is the first byte.
    const unsigned pcr = crm & mask(_mm_cmpeq_epi8(load(p + i + 1), lf));
    unsigned drop = (two | e2 | (e2 << 1)) & whole;
    if (lineend == LineEnd::lf) drop |= pcr;
    if (lineend == LineEnd::cr) drop |= (pcr << 1) | lastpair;
    lastpair = lineend == LineEnd::crlf ? 0 : pcr >> 15;
    const unsigned keep = ~drop & whole;
    const auto* kept = pairs.keep.data();
    store(o, _mm_shuffle_epi8(value, load(kept + (keep & 0xFF))));
    o += ones(keep & 0xFF);
    store(o, _mm_shuffle_epi8(_mm_srli_si128(value, 8), load(kept + (keep >> 8))));
    o += ones(keep >> 8);
    i += 16 - cut;
    return true;
  };
  // Long runs of ASCII without line ends are copied four blocks at a time.
  __m128i last;
  while (i + 81 <= n) {
    if (quietrun(p + i, o, quiet, last)) {
      o += 64;
      i += 64;
      lastpair = 0;
      continue;
    }
    if (!(block() && block() && block() && block())) break;
  }
  if (i + 81 > n)
    while (i + 17 <= n && block()) {
    }
  // A CR LF cut by the last block's end: the CR went as the line end wants, and so does the
  // LF.
  if (lastpair) {
    if (lineend == LineEnd::lf) *o++ = '\n';
    ++i;
  }
  out = o;
  return i;
}

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

} // namespace engine::detail

#endif
