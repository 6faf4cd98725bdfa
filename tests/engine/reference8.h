/*
 * UTF-8 versions of the same rules. decode splits the text into Char values: each is a well-formed
 * sequence with its code point, or a single odd byte with code -1. Every other function works on
 * those vectors. fold changes only A-Z, and same compares bytes. countwords and countwholeword
 * reuse the three-class window, with each class taken from the code point or, for an odd byte,
 * from the byte itself. replaceseq matches on a folded copy but copies out the unfolded
 * characters.
 */
#pragma once
// Plain UTF-8 versions of the engine's definitions: the text decoded into characters first
// (a well-formed sequence, or an odd byte), then the algorithms of reference.h run over the
// characters. No regard for speed; the UTF-8 fast paths are checked against these.
#include "reference.h"

#include <string>
#include <string_view>
#include <vector>

namespace ref8 {

// One character: its bytes, and its code point (an odd byte has none: -1).
struct Char {
  std::string bytes;
  long code = -1;
};

inline std::vector<Char> decode(std::string_view text) {
  std::vector<Char> chars;
  std::size_t i = 0;
  while (i < text.size()) {
    // The lead byte sets the sequence length. A len of 0, for a continuation byte or for F8 to FF,
    // ends as an odd byte below.
    const auto c = static_cast<unsigned char>(text[i]);
    // F8 to FF would begin sequences of five bytes or more, which UTF-8 no longer has.
    std::size_t len = c < 0x80    ? 1
                      : c >= 0xF8 ? 0
                      : c >= 0xF0 ? 4
                      : c >= 0xE0 ? 3
                      : c >= 0xC0 ? 2
                                  : 0;
    long code = -1;
    if (len == 1) {
      code = c;
    } else if (len > 1 && i + len <= text.size()) {
      // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
      // four.
      long u = c & (0x7F >> len);
      bool ok = true;
      for (std::size_t k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        // Each following byte must have the form 10xxxxxx and adds six bits. For example, C2 80
        // gives 2 << 6 | 0 = 0x80.
        ok = ok && (d & 0xC0) == 0x80;
        u = (u << 6) | (d & 0x3F);
      }
      const long least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
      // Overlong forms, values above 0x10FFFF and surrogates are refused. C1 BF gives 0x7F, which
      // is under the two-byte minimum of 0x80.
      if (ok && u >= least && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF)) code = u;
    }
    // A refused or truncated sequence gives only its first byte as an odd character. The bytes
    // after it are read again from the next position.
    if (code < 0) len = 1;
    chars.push_back({std::string(text.substr(i, len)), code});
    i += len;
  }
  return chars;
}

inline char charclass(const Char& ch) {
  if (ch.code < 0) return ref::charclass(static_cast<unsigned char>(ch.bytes[0]));
  if (ch.code < 0x80) return ref::charclass(static_cast<unsigned char>(ch.code));
  // Above ASCII no character is 'g'. Only code points 0xA7 and 0xB0 separate words, the same
  // values as the last two entries of the byte table.
  return ch.code == 0xA7 || ch.code == 0xB0 ? 'w' : 'l';
}

inline Char fold(Char ch) {
  if (ch.code >= 'A' && ch.code <= 'Z') {
    ch.code += 32;
    // A-Z are one byte, so rewriting bytes[0] keeps bytes in step with code. same compares bytes,
    // so this rewrite is what makes the fold count.
    ch.bytes[0] = static_cast<char>(ch.code);
  }
  return ch;
}

inline bool same(const Char& a, const Char& b) {
  // Because bytes are compared, an odd byte never equals a decoded character, even when the byte's
  // value equals that character's code point.
  return a.bytes == b.bytes;
}

inline std::uint64_t countchars(std::string_view text) {
  std::uint64_t n = 0;
  for (const Char& c : decode(text))
    n += !(c.code == '\r' || c.code == '\n');
  return n;
}

inline std::uint64_t countwords(std::string_view text) {
  std::string window = "wxx";
  std::int64_t count = 0;
  bool separator = true;
  for (const Char& c : decode(text)) {
    window = std::string{charclass(c), window[0], window[1]};
    if (charclass(c) == 'w') {
      separator = true;
      if (window == "wgw") --count;
    } else if (separator) {
      ++count;
      separator = false;
    }
  }
  return static_cast<std::uint64_t>(count);
}

inline std::vector<Char> folded(std::string_view text, bool matchcase) {
  std::vector<Char> chars = decode(text);
  if (!matchcase)
    for (Char& c : chars)
      c = fold(c);
  return chars;
}

inline bool equalat(const std::vector<Char>& t, std::size_t at, const std::vector<Char>& w) {
  // This also guards the end: a word that would run past t never matches.
  if (at + w.size() > t.size()) return false;
  for (std::size_t k = 0; k < w.size(); ++k)
    if (!same(t[at + k], w[k])) return false;
  return true;
}

inline std::uint64_t countwholeword(std::string_view text, std::string_view word, bool matchcase) {
  if (word.empty() || text.empty()) return 0;
  const std::vector<Char> t = folded(text, matchcase), w = folded(word, matchcase);
  std::string window = "wxx";
  bool separator = true;
  std::vector<Char> token;
  bool countable = true;
  std::uint64_t count = 0;
  // The sizes must agree first, since equalat checks only the first w.size() characters of token.
  const auto equal = [&] { return token.size() == w.size() && equalat(token, 0, w); };
  for (const Char& c : t) {
    window = std::string{charclass(c), window[0], window[1]};
    if (charclass(c) == 'w') {
      separator = true;
      if (window == "wgw") countable = false;
    } else if (separator) {
      if (countable && equal()) ++count;
      token = {c};
      countable = true;
      separator = false;
    } else {
      token.push_back(c);
    }
  }
  if (countable && equal()) ++count;
  return count;
}

inline std::uint64_t countword(std::string_view text, std::string_view word, bool matchcase,
                               bool wholewords) {
  if (word.empty()) return 0;
  if (wholewords) return countwholeword(text, word, matchcase);
  const std::vector<Char> t = folded(text, matchcase), w = folded(word, matchcase);
  const std::size_t n = t.size();
  std::uint64_t count = 0;
  std::size_t position = 1; // counted from 1, in characters
  do {
    if (equalat(t, position - 1, w)) {
      ++count;
      position += w.size();
    }
    ++position;
  } while (position < n);
  return count;
}

// Left to right, not overlapping, over characters; an empty From leaves the text unchanged.
inline std::string replaceseq(std::string_view text, std::string_view from, std::string_view to,
                              bool matchcase) {
  if (from.empty()) return std::string(text);
  // t keeps the original bytes for output, while tf, of the same length, is used only for
  // matching. This way text outside a match keeps its case.
  const std::vector<Char> t = decode(text), tf = folded(text, matchcase),
                          w = folded(from, matchcase);
  std::string result;
  std::size_t j = 0;
  while (j < t.size()) {
    if (equalat(tf, j, w)) {
      result += to;
      // Skipping the whole match makes replacements run left to right without overlapping.
      j += w.size();
    } else {
      result += t[j].bytes;
      ++j;
    }
  }
  return result;
}

} // namespace ref8
