#include "engine/counting.h"

#include <array>

namespace engine {

namespace {

constexpr std::array<bool, 256> makeseparators() {
  std::array<bool, 256> table{};
  for (int c : {10, 13, 32, 33, 34, 35, 40, 41, 42, 43, 44, 46, 47, 58, 59, 61, 63, 91, 92, 93,
                95, 123, 124, 125, 126, 167, 176})
    table[static_cast<std::size_t>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kSeparator = makeseparators();

inline bool issep(unsigned char c) { return kSeparator[c]; }
inline bool isglue(unsigned char c) { return c == '\'' || c == '-'; }

} // namespace

char charclass(unsigned char c) {
  if (isglue(c)) return 'g';
  if (issep(c)) return 'w';
  return 'l';
}

std::string foldcase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(foldcase(static_cast<unsigned char>(c)));
  return folded;
}

// ---------------------------------------------------------------------------------------------

void CharWordCounter::feed(std::string_view chunk) {
  for (char ch : chunk) {
    const auto c = static_cast<unsigned char>(ch);
    if (c != '\r' && c != '\n') ++chars_;
    if (issep(c)) {
      // "wgw": a glue character alone between separators (or the start) is not a word.
      if (length_ >= 1 && isglue(prev1_) && (length_ == 1 || issep(prev2_))) ++lonely_;
    } else if (length_ == 0 || issep(prev1_)) {
      ++starts_;
    }
    prev2_ = prev1_;
    prev1_ = c;
    ++length_;
  }
}

std::uint64_t CharWordCounter::words() const { return starts_ - lonely_; }

std::uint64_t countchars(std::string_view text) {
  CharWordCounter counter;
  counter.feed(text);
  return counter.chars();
}

std::uint64_t countwords(std::string_view text) {
  CharWordCounter counter;
  counter.feed(text);
  return counter.words();
}

// ---------------------------------------------------------------------------------------------

WordOccurrenceCounter::WordOccurrenceCounter(std::string_view word, bool matchcase,
                                             bool wholewords)
    : word_(matchcase ? std::string(word) : foldcase(word)), matchcase_(matchcase),
      wholewords_(wholewords) {}

void WordOccurrenceCounter::feed(std::string_view chunk) {
  const std::size_t m = word_.size();
  if (m == 0) {
    length_ += chunk.size();
    return;
  }
  for (char ch : chunk) {
    auto c = static_cast<unsigned char>(ch);
    if (!matchcase_) c = foldcase(c);
    const std::uint64_t i = length_;
    if (wholewords_) {
      if (issep(c)) {
        if (i >= 1 && isglue(prev1_) && (i == 1 || issep(prev2_))) tokcountable_ = false;
        sepflag_ = true;
      } else if (sepflag_) {
        if (toklen_ == m && tokequal_ && tokcountable_) ++count_;
        toklen_ = 1;
        tokequal_ = static_cast<unsigned char>(word_[0]) == c;
        tokcountable_ = true;
        sepflag_ = false;
      } else {
        tokequal_ = tokequal_ && toklen_ < m && static_cast<unsigned char>(word_[toklen_]) == c;
        ++toklen_;
      }
      prev2_ = prev1_;
      prev1_ = c;
    } else {
      // The piece starting at s = i - m + 1 is complete now; the scan compares it when it has
      // reached s, i.e. when no earlier match reaches past it.
      tail_.push_back(static_cast<char>(c));
      if (tail_.size() > m) tail_.erase(0, 1);
      if (i + 1 >= m) {
        const std::uint64_t s = i + 1 - m;
        if (s >= next_ && tail_ == word_) {
          ++count_;
          lastmatch_ = s;
          next_ = s + m + 1; // the character right behind a match is never compared
        }
      }
    }
    ++length_;
  }
}

std::uint64_t WordOccurrenceCounter::finish() {
  const std::size_t m = word_.size();
  if (m == 0 || length_ == 0) return 0;
  if (wholewords_) {
    if (toklen_ == m && tokequal_ && tokcountable_) ++count_;
    toklen_ = 0;
  } else if (m == 1 && length_ >= 2 && lastmatch_ == length_ - 1) {
    // The last position of a text of two or more characters is never a starting position.
    --count_;
  }
  return count_;
}

std::uint64_t countwholeword(std::string_view text, std::string_view word, bool matchcase) {
  WordOccurrenceCounter counter(word, matchcase, true);
  counter.feed(text);
  return counter.finish();
}

std::uint64_t countword(std::string_view text, std::string_view word, bool matchcase,
                        bool wholewords) {
  WordOccurrenceCounter counter(word, matchcase, wholewords);
  counter.feed(text);
  return counter.finish();
}

} // namespace engine
