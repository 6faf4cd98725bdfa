#pragma once
// Block kernels behind the counting and replacement functions. Each kernel exists once per
// instruction set (portable C++, SSSE3, AVX2); the best one the processor runs is chosen on
// first use, unless the environment names another (see kLevelVariable). Internal to the
// engine; tests reach in to force each level.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::detail {

// Class bits of a byte: the one table every scalar path consults.
inline constexpr unsigned char kSepBit = 1;
inline constexpr unsigned char kGlueBit = 2;

constexpr std::array<unsigned char, 256> makeclasses() {
  std::array<unsigned char, 256> table{};
  for (int c : {10, 13, 32, 33, 34, 35, 40, 41,  42,  43,  44,  46,  47, 58,
                59, 61, 63, 91, 92, 93, 95, 123, 124, 125, 126, 167, 176})
    table[static_cast<std::size_t>(c)] = kSepBit;
  table['\''] = kGlueBit;
  table['-'] = kGlueBit;
  return table;
}
inline constexpr std::array<unsigned char, 256> kClass = makeclasses();

inline bool issep(unsigned char c) {
  return kClass[c] & kSepBit;
}
inline bool isglue(unsigned char c) {
  return kClass[c] & kGlueBit;
}
inline unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Nibble tables for the byte-shuffle classification: for a byte with low nibble l and high
// nibble h, lo[l] & hi[h] has bit 7 set for glue and some of bits 0-6 set for a separator.
// Every high nibble that holds separators gets a bit of its own, whose low-nibble set is
// exactly that nibble's separators; glue only occurs under high nibble 2. The bits are given
// from 6 downwards, so high nibble 0, whose only separators are LF and CR, owns bit 6: a line
// break test for free.
struct NibbleTables {
  std::array<unsigned char, 16> lo{};
  std::array<unsigned char, 16> hi{};
};
constexpr NibbleTables makenibbles() {
  NibbleTables t;
  int bit = 6;
  for (int h = 0; h < 16; ++h) {
    bool any = false;
    for (int l = 0; l < 16; ++l)
      any = any || (kClass[static_cast<std::size_t>(h * 16 + l)] & kSepBit);
    if (!any) continue;
    const auto b = static_cast<unsigned char>(1u << bit--);
    t.hi[static_cast<std::size_t>(h)] |= b;
    for (int l = 0; l < 16; ++l)
      if (kClass[static_cast<std::size_t>(h * 16 + l)] & kSepBit)
        t.lo[static_cast<std::size_t>(l)] |= b;
  }
  t.hi[2] |= 0x80;
  t.lo['\'' & 15] |= 0x80;
  t.lo['-' & 15] |= 0x80;
  return t;
}
inline constexpr NibbleTables kNibbles = makenibbles();

constexpr bool nibblesexact() {
  for (int c = 0; c < 256; ++c) {
    const unsigned r = kNibbles.lo[static_cast<std::size_t>(c & 15)] &
                       kNibbles.hi[static_cast<std::size_t>(c >> 4)];
    const auto cls = kClass[static_cast<std::size_t>(c)];
    if (((r & 0x7F) != 0) != ((cls & kSepBit) != 0)) return false;
    if (((r & 0x80) != 0) != ((cls & kGlueBit) != 0)) return false;
    if (((r & 0x40) != 0) != (c == '\r' || c == '\n')) return false;
  }
  return true;
}
static_assert(nibblesexact(), "nibble tables must reproduce the class table");

// Nibble tables that find the bytes that make UTF-8 validation harder: C0 and C1 (never a
// lead), E0, ED, F0 and F4 (leads that take only some continuation bytes next), F5 to FF
// (never a lead). lo[l] & hi[h] is nonzero exactly for those.
constexpr NibbleTables makespecial() {
  NibbleTables t;
  t.hi[0xC] = 1;
  t.hi[0xE] = 2 | 4;
  t.hi[0xF] = 8 | 16 | 32;
  t.lo[0x0] = 1 | 2 | 8;
  t.lo[0x1] = 1;
  t.lo[0xD] = 4;
  t.lo[0x4] = 16;
  for (int l = 5; l < 16; ++l)
    t.lo[static_cast<std::size_t>(l)] |= 32;
  return t;
}
inline constexpr NibbleTables kSpecial = makespecial();

constexpr bool specialexact() {
  for (int c = 0; c < 256; ++c) {
    const bool hit = (kSpecial.lo[static_cast<std::size_t>(c & 15)] &
                      kSpecial.hi[static_cast<std::size_t>(c >> 4)]) != 0;
    const bool want =
        c == 0xC0 || c == 0xC1 || c == 0xE0 || c == 0xED || c == 0xF0 || c == 0xF4 || c >= 0xF5;
    if (hit != want) return false;
  }
  return true;
}
static_assert(specialexact(), "the special-byte tables must find exactly those bytes");

// The lean check of UTF-8 (utf8lean in the kernels) knows the leads C2 to EF only by their
// length, which is right for all but E0 and ED, whose second bytes are restricted, and it
// knows no four-byte lead. Those bytes, E0, ED and F0 to FF, are the ones it turns away: for
// a byte c, saturating c - kLeanGate[c & 15] has bit 7 set exactly for them.
inline constexpr bool leangated(unsigned char c) {
  return c == 0xE0 || c == 0xED || c >= 0xF0;
}
constexpr std::array<unsigned char, 16> makeleangate() {
  std::array<unsigned char, 16> t{};
  for (auto& v : t)
    v = 0xF0 - 0x80;
  t[0x0] = 0xE0 - 0x80;
  t[0xD] = 0xED - 0x80;
  return t;
}
inline constexpr std::array<unsigned char, 16> kLeanGate = makeleangate();

// For a byte c, kLineBreak[c & 15] == c exactly for CR and LF.
constexpr std::array<unsigned char, 16> makelinebreak() {
  std::array<unsigned char, 16> t{};
  t[0x0] = 1;
  t[0xA] = '\n';
  t[0xD] = '\r';
  return t;
}
inline constexpr std::array<unsigned char, 16> kLineBreak = makelinebreak();

constexpr bool leanexact() {
  for (int c = 0; c < 256; ++c) {
    const int gate = kLeanGate[static_cast<std::size_t>(c & 15)];
    const bool gated = c - gate >= 0x80;
    if (gated != leangated(static_cast<unsigned char>(c))) return false;
    const bool brk = kLineBreak[static_cast<std::size_t>(c & 15)] == c;
    if (brk != (c == '\r' || c == '\n')) return false;
  }
  return true;
}
static_assert(leanexact(), "the lean tables must find exactly those bytes");

// Nibble tables that check UTF-8 a pair of bytes at a time: for a byte a followed by b,
// first[a >> 4] & second[a & 15] & third[b >> 4] has a bit of 0-6 set when the pair cannot
// occur in well-formed UTF-8 (a lead without its continuation, a continuation after ASCII,
// overlong forms, surrogates, code points past U+10FFFF, bytes that never lead), and bit 7
// when b continues a continuation byte, which is right only as the third or fourth byte of a
// sequence. Each bit is one such rule, a product of nibble sets; two rules of one lead share
// a bit where their union is still a product.
struct PairTables {
  std::array<unsigned char, 16> first{}, second{}, third{};
};
constexpr PairTables makepairs() {
  PairTables t;
  const auto rule = [&t](unsigned char bit, int h1lo, int h1hi, std::array<bool, 16> lows, int h2lo,
                         int h2hi) {
    for (int h = h1lo; h <= h1hi; ++h)
      t.first[static_cast<std::size_t>(h)] |= bit;
    for (int l = 0; l < 16; ++l)
      if (lows[static_cast<std::size_t>(l)]) t.second[static_cast<std::size_t>(l)] |= bit;
    for (int h = h2lo; h <= h2hi; ++h)
      t.third[static_cast<std::size_t>(h)] |= bit;
  };
  const auto lowset = [](int from, int to) {
    std::array<bool, 16> s{};
    for (int l = from; l <= to; ++l)
      s[static_cast<std::size_t>(l)] = true;
    return s;
  };
  const auto all = lowset(0, 15);
  rule(1, 0xC, 0xF, all, 0x0, 0x7);               // lead, then ASCII
  rule(1, 0xC, 0xF, all, 0xC, 0xF);               // lead, then lead
  rule(2, 0x0, 0x7, all, 0x8, 0xB);               // ASCII, then continuation
  rule(4, 0xC, 0xC, lowset(0, 1), 0x8, 0xB);      // C0, C1: overlong
  rule(8, 0xE, 0xE, lowset(0, 0), 0x8, 0x9);      // E0 80-9F: overlong
  rule(16, 0xE, 0xE, lowset(0xD, 0xD), 0xA, 0xB); // ED A0-BF: surrogate
  rule(32, 0xF, 0xF, lowset(4, 15), 0x9, 0xB);    // F4 90-BF, F5-FF: too large
  auto f8 = lowset(5, 15);
  f8[0] = true;
  rule(64, 0xF, 0xF, f8, 0x8, 0x8);   // F0 80-8F overlong, F5-FF 80-8F
  rule(128, 0x8, 0xB, all, 0x8, 0xB); // continuation, then continuation
  return t;
}
inline constexpr PairTables kPairs = makepairs();

// Every rule splits the second byte at multiples of 16, so its first and last value of each
// high nibble stand for the rest (and keep the check within the compilers' step limits).
constexpr bool pairsexact() {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; b += (b & 15) == 0 ? 15 : 1) {
      const unsigned r = kPairs.first[static_cast<std::size_t>(a >> 4)] &
                         kPairs.second[static_cast<std::size_t>(a & 15)] &
                         kPairs.third[static_cast<std::size_t>(b >> 4)];
      const bool cont = (b & 0xC0) == 0x80;
      const bool bad = (a >= 0xC0 && !cont) || (a < 0x80 && cont) ||
                       (cont && (a == 0xC0 || a == 0xC1 || a >= 0xF5)) ||
                       (a == 0xE0 && b < 0xA0 && cont) || (a == 0xED && b >= 0xA0 && cont) ||
                       (a == 0xF0 && b < 0x90 && cont) || (a == 0xF4 && b >= 0x90 && cont);
      if (((r & 0x7F) != 0) != bad) return false;
      if (((r & 0x80) != 0) != ((a & 0xC0) == 0x80 && cont)) return false;
    }
  return true;
}
static_assert(pairsexact(), "the pair tables must find exactly the pairs UTF-8 rules out");

// Word-count state carried from one piece of text to the next.
struct CharWordState {
  std::uint64_t crlf = 0;   // CR and LF seen
  std::uint64_t starts = 0; // word starts seen
  std::uint64_t lonely = 0; // lone glue characters with a separator right after
  bool sep1 = true;         // the previous character is a separator, or there is none
  bool sep2 = true;         // the same for the character before that
  bool glue1 = false;       // the previous character is glue
  // UTF-8 only: bytes that continue a well-formed sequence (each character counts once, at
  // its first byte).
  std::uint64_t conts = 0;
};

// What a UTF-8 validation finds in a text: its well-formed multi-byte sequences and its odd
// bytes.
struct Utf8Tally {
  std::uint64_t sequences = 0;
  std::uint64_t odd = 0;
};

// A word prepared for searching: folded when matching without case, with the two byte values
// its first and last characters match.
struct Needle {
  Needle(std::string_view text, bool matchcase);
  std::string word;
  bool matchcase;
  unsigned char first, firstalt, second, secondalt, last, lastalt;
  bool hassep = false;   // can never be a whole word
  bool loneglue = false; // a single apostrophe or hyphen
};

// Position of the skipping substring scan, in absolute text positions.
struct ScanState {
  std::uint64_t count = 0;
  std::uint64_t next = 0; // first start the scan may still compare
  std::uint64_t lastmatch = UINT64_MAX;
};

struct Kernels {
  void (*charword)(const unsigned char* p, std::size_t n, CharWordState& state);
  std::uint64_t (*crlf)(const unsigned char* p, std::size_t n);
  // charword over UTF-8 text: p[0, n) begins at a character and ends at the text's end or
  // after a character that the bytes after it cannot change (see detail::undecided).
  void (*charword8)(const unsigned char* p, std::size_t n, CharWordState& state);
  Utf8Tally (*tally8)(const unsigned char* p, std::size_t n);
  // Characters other than CR and LF in a whole UTF-8 text.
  std::uint64_t (*chars8)(const unsigned char* p, std::size_t n);
  // Compares every start s with s + m <= n (absolute position base + s) that the scan reaches.
  void (*scan)(const unsigned char* p, std::size_t n, const Needle& word, std::uint64_t base,
               ScanState& state);
  // Whole words starting at s with s + m < n; with atend also the one ending at n. prevsep:
  // the character before p[0] is a separator or the start of the text.
  std::uint64_t (*whole)(const unsigned char* p, std::size_t n, const Needle& word, bool prevsep,
                         bool atend);
  // Appends p with matches replaced, up to the point from which a match could still begin
  // beyond n; returns the number of characters consumed (at least n - m + 1 when n >= m).
  std::size_t (*replace)(const unsigned char* p, std::size_t n, const Needle& from,
                         std::string_view to, std::string& out);
  // The UTF-8 scans behind detail::scan8 and detail::whole8 (see detail/utf8.h).
  void (*scan8)(const unsigned char* p, std::size_t n, std::size_t from, std::size_t to,
                const Needle& word, std::uint64_t base, ScanState& state);
  std::uint64_t (*whole8)(const unsigned char* p, std::size_t n, std::size_t from, std::size_t to,
                          const Needle& word, bool hassep, bool textstart, bool textend);
};

enum class Level { portable = 0, ssse3 = 1, avx2 = 2 };

// LEXITALLY_SIMD=portable, ssse3 or avx2 in the environment makes that level the one chosen on
// first use, in any program built with the engine. A level the processor lacks gives the best
// it has; another value is ignored. Either is said on standard error.
inline constexpr const char* kLevelVariable = "LEXITALLY_SIMD";

Level supportedlevel();
// The level the environment forces, if it names one.
std::optional<Level> forcedlevel();
// The level chosen on first use: the forced one, otherwise the best supported.
Level defaultlevel();
Level activelevel();
// Selects the kernels of a level; returns false (and changes nothing) when the processor
// lacks it. For tests and benchmarks.
bool setlevel(Level level);
const char* levelname(Level level);
std::optional<Level> parselevel(std::string_view name);
const Kernels& kernels();

inline const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace engine::detail
