/*
 * Byte-by-byte versions of the counting, word-search and replacement rules. Each byte gets a
 * class: 'w' for the 27 codes in isseparator's table, 'g' for codes 39 and 45, and 'l' for the
 * rest. countwords and countwholeword slide a three-class window over the text, newest class
 * first, to find a lone 'g' standing between separators. countword and replaceseq compare through
 * fold, which folds case for A-Z only.
 */
#pragma once
// Plain implementations of the engine's definitions, written step by step as the algorithms
// read, with no regard for speed. The fast paths are checked against these.
#include <cstdint>
#include <string>
#include <string_view>

namespace ref {

// A linear scan of the table. Codes 10 and 13 are in it, so line breaks end words like any other
// separator.
inline bool isseparator(unsigned char c) {
  static constexpr unsigned char kCodes[] = {10, 13, 32, 33,  34,  35,  40,  41,  42,
                                             43, 44, 46, 47,  58,  59,  61,  63,  91,
                                             92, 93, 95, 123, 124, 125, 126, 167, 176};
  for (unsigned char code : kCodes)
    if (c == code) return true;
  return false;
}

inline char charclass(unsigned char c) {
  if (c == 39 || c == 45) return 'g';
  if (isseparator(c)) return 'w';
  return 'l';
}

// Drops the window's third letter, moves the other two back, puts c's class first.
inline void advance(std::string& window, unsigned char c) {
  window = std::string{charclass(c), window[0], window[1]};
}

inline std::string fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return folded;
}

inline std::uint64_t countchars(std::string_view text) {
  std::uint64_t breaks = 0;
  for (char c : text)
    breaks += (c == '\r' || c == '\n');
  // CR and LF are each left out on their own, so a CR LF pair removes two: "a\r\nb" gives 4 - 2 =
  // 2.
  return text.size() - breaks;
}

inline std::uint64_t countwords(std::string_view text) {
  if (text.empty()) return 0;
  // The window starts as if a separator came before the text. Its 'x' slots can never complete
  // "wgw".
  std::string window = "wxx";
  std::int64_t count = 0;
  bool separator = true;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    advance(window, c);
    if (charclass(c) == 'w') {
      separator = true;
      // A 'g' that follows a separator starts a word and is counted; a separator right after it
      // takes that count back. In "a - b", a makes 1, '-' makes 2, the space after it gives window
      // "wgw" and 1, and b makes 2.
      if (window == "wgw") --count;
    } else if (separator) {
      ++count;
      separator = false;
    }
  }
  return static_cast<std::uint64_t>(count);
}

inline std::uint64_t countwholeword(std::string_view text, std::string_view word, bool matchcase) {
  if (word.empty() || text.empty()) return 0;
  const std::string t = matchcase ? std::string(text) : fold(text);
  const std::string w = matchcase ? std::string(word) : fold(word);
  std::string window = "wxx";
  bool separator = true;
  std::string token;
  bool countable = true;
  std::uint64_t count = 0;
  for (char ch : t) {
    const auto c = static_cast<unsigned char>(ch);
    advance(window, c);
    if (charclass(c) == 'w') {
      separator = true;
      // The token just closed is that lone 'g', so it must not count even when the word is that
      // one character.
      if (window == "wgw") countable = false;
    } else if (separator) {
      // A token is compared only when the next token begins, or after the loop for the last one.
      if (countable && token == w) ++count;
      token = std::string(1, ch);
      countable = true;
      separator = false;
    } else {
      token += ch;
    }
  }
  if (countable && token == w) ++count;
  return count;
}

inline std::uint64_t countword(std::string_view text, std::string_view word, bool matchcase,
                               bool wholewords) {
  if (word.empty()) return 0;
  if (wholewords) return countwholeword(text, word, matchcase);
  const std::string t = matchcase ? std::string(text) : fold(text);
  const std::string w = matchcase ? std::string(word) : fold(word);
  const std::size_t n = t.size();
  std::uint64_t count = 0;
  std::size_t position = 1; // counted from 1
  do {
    if (t.substr(position - 1, w.size()) == w) {
      ++count;
      position += w.size();
    }
    ++position;
  } while (position < n);
  return count;
}

// The sliding window, positions counted from 1. An empty From leaves the text unchanged.
inline std::string replaceseq(std::string_view text, std::string_view from, std::string_view to,
                              bool matchcase) {
  const std::size_t n = text.size();
  const std::size_t m = from.size();
  // With nothing to match, or a text shorter than From, the input comes back as it is.
  if (m == 0 || n == 0 || n < m) return std::string(text);
  const auto equals = [&](const std::string& window) {
    return matchcase ? window == from : fold(window) == fold(from);
  };
  // Invariant: when window holds m bytes, its first byte is already in result and the rest are
  // not; when it is shorter (refilling after a match), none of it is.
  std::string result;
  std::string window(text.substr(0, m));
  if (equals(window)) {
    result += to;
    // Clearing means the next match needs m new bytes, so matches never overlap. "aaa" with "aa"
    // gives "b", then the last "a" stays in the window and is flushed, giving "ba".
    window.clear();
  } else {
    result += text[0];
  }
  for (std::size_t j = m + 1; j <= n; ++j) {
    const char c = text[j - 1];
    // With m == 1 the window is just the current byte, and it is never shorter than m.
    if (m == 1) {
      window = std::string(1, c);
    } else if (window.size() < m) {
      window += c;
    } else {
      window = window.substr(1) + c;
    }
    if (equals(window)) {
      result += to;
      window.clear();
    } else if (window.size() == m) {
      result += window[0];
    }
  }
  // Writes out the window bytes not yet in result, following the invariant above.
  result += window.size() == m ? window.substr(1) : window;
  return result;
}

} // namespace ref
