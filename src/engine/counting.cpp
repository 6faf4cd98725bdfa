/*
 * Counts characters, words and occurrences of one word over Windows-1252 or UTF-8 text, whole or
 * in pieces. The 8-bit paths hand the bytes to the detail kernels and keep, across feed() calls,
 * what a byte scan needs at a cut: the last characters' separator and glue flags for words, a tail
 * of starts not yet decided for occurrences. The UTF-8 paths go to feed8 and finish8. The
 * SplitText overloads use the whole-text function when there is one piece, and otherwise feed
 * every piece in order to a counter.
 */
#include "engine/counting.h"

#include "engine/detail/kernels.h"

#include <algorithm>

namespace engine {

using detail::bytes;
using detail::kernels;

// Glue is tested first, so a byte for which both isglue and issep hold is reported as 'g'.
char charclass(unsigned char c) {
  if (detail::isglue(c)) return 'g';
  if (detail::issep(c)) return 'w';
  return 'l';
}

// Uses the ASCII fold byte by byte, so bytes from 0x80 on, including every UTF-8 sequence byte,
// pass through unchanged.
std::string foldcase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    c = static_cast<char>(foldcase(static_cast<unsigned char>(c)));
  return folded;
}

// ---------------------------------------------------------------------------------------------

void CharWordCounter::feed(std::string_view chunk) {
  if (encoding_ == Encoding::utf8) {
    feed8(chunk);
    return;
  }
  // The kernel state is seeded from the members and written back, so a word or a CR LF pair cut
  // between two chunks is counted as if the text were whole.
  detail::CharWordState state;
  state.sep1 = sep1_;
  state.sep2 = sep2_;
  state.glue1 = glue1_;
  kernels().charword(bytes(chunk), chunk.size(), state);
  chars_ += chunk.size() - state.crlf;
  starts_ += state.starts;
  lonely_ += state.lonely;
  sep1_ = state.sep1;
  sep2_ = state.sep2;
  glue1_ = state.glue1;
}

std::uint64_t countchars(std::string_view text) {
  return text.size() - kernels().crlf(bytes(text), text.size());
}

std::uint64_t countwords(std::string_view text) {
  CharWordCounter counter;
  counter.feed(text);
  return counter.words();
}

// ---------------------------------------------------------------------------------------------

WordOccurrenceCounter::WordOccurrenceCounter(std::string_view word, bool matchcase, bool wholewords,
                                             Encoding encoding)
    : encoding_(encoding), word_(matchcase ? std::string(word) : foldcase(word)),
      matchcase_(matchcase), wholewords_(wholewords) {}

// Both scans keep the last few characters fed: the starts that cannot be decided yet, because
// the characters they need (the word's length, and for whole words one more) have not all
// arrived. Those are compared first, over the seam, when the next piece comes.
void WordOccurrenceCounter::feed(std::string_view chunk) {
  if (encoding_ == Encoding::utf8) {
    feed8(chunk);
    return;
  }
  const std::size_t m = word_.size();
  // An empty word never matches, but length_ still advances so the positions of later matches stay
  // right.
  if (m == 0 || chunk.empty()) {
    length_ += chunk.size();
    return;
  }
  const detail::Needle needle(word_, matchcase_);
  const detail::Kernels& k = kernels();
  // The last start of a chunk needs m - 1 more characters for the substring scan, and one more for
  // whole words to see the separator after it. For m = 3, that is 2 kept characters, or 3 for
  // whole words.
  const std::size_t keep = wholewords_ ? m : m - 1;
  // The seam is the tail plus the first keep characters of this chunk, which completes every start
  // left in the tail. The scan base, length_ - tail_.size(), keeps match positions counted from
  // the first character fed.
  if (!tail_.empty()) {
    seam_.assign(tail_);
    seam_.append(chunk.substr(0, keep));
    if (wholewords_) {
      count_ += k.whole(bytes(seam_), seam_.size(), needle, tailprevsep_, false);
    } else {
      detail::ScanState st{count_, next_, lastmatch_};
      k.scan(bytes(seam_), seam_.size(), needle, length_ - tail_.size(), st);
      count_ = st.count;
      next_ = st.next;
      lastmatch_ = st.lastmatch;
    }
  }
  if (chunk.size() > keep) {
    if (wholewords_) {
      // The character before the chunk's first one is the tail's last character. With no tail, it
      // is the start of the text (length_ == 0) or the flag saved with the tail.
      const bool prevsep = tail_.empty() ? length_ == 0 || tailprevsep_
                                         : detail::issep(static_cast<unsigned char>(tail_.back()));
      count_ += k.whole(bytes(chunk), chunk.size(), needle, prevsep, false);
    } else {
      detail::ScanState st{count_, next_, lastmatch_};
      k.scan(bytes(chunk), chunk.size(), needle, length_, st);
      count_ = st.count;
      next_ = st.next;
      lastmatch_ = st.lastmatch;
    }
  }
  // Keep the last `keep` characters of everything fed, and whether the one before them is a
  // separator (or the start of the text).
  length_ += chunk.size();
  // For keep = 3 and a 10-character chunk, from = 7: the tail becomes chunk[7, 10) and
  // tailprevsep_ holds whether chunk[6] is a separator.
  if (chunk.size() >= keep) {
    const std::size_t from = chunk.size() - keep;
    tailprevsep_ = from == 0
                       ? (tail_.empty() ? length_ == chunk.size() || tailprevsep_
                                        : detail::issep(static_cast<unsigned char>(tail_.back())))
                       : detail::issep(static_cast<unsigned char>(chunk[from - 1]));
    tail_.assign(chunk.substr(from));
  } else {
    tail_.append(chunk);
    // A short chunk is added to the tail. The overflow is dropped from the front, and the flag is
    // taken from the last character dropped.
    if (tail_.size() > keep) {
      const std::size_t drop = tail_.size() - keep;
      tailprevsep_ = detail::issep(static_cast<unsigned char>(tail_[drop - 1]));
      tail_.erase(0, drop);
    }
  }
}

std::uint64_t WordOccurrenceCounter::finish() {
  const std::size_t m = word_.size();
  if (m == 0 || length_ == 0) return 0;
  if (encoding_ == Encoding::utf8) return finish8();
  if (wholewords_) {
    const detail::Needle needle(word_, matchcase_);
    // The last argument true compares the tail's starts as if the text ended after them.
    count_ += kernels().whole(bytes(tail_), tail_.size(), needle, tailprevsep_, true);
    tail_.clear();
  } else if (m == 1 && length_ >= 2 && lastmatch_ == length_ - 1) {
    // The last position of a text of two or more characters is never a starting position.
    --count_;
  }
  return count_;
}

WordOccurrenceCounter::Progress WordOccurrenceCounter::progress() const {
  // The last tail_.size() characters fed are the starts not compared yet.
  const std::uint64_t place = encoding_ == Encoding::utf8 ? decided_ : length_ - tail_.size();
  return {place, std::max(next_, place), count_, lastmatch_};
}

std::uint64_t countwholeword(std::string_view text, std::string_view word, bool matchcase) {
  if (word.empty() || text.empty()) return 0;
  const detail::Needle needle(word, matchcase);
  return kernels().whole(bytes(text), text.size(), needle, true, true);
}

std::uint64_t countword(std::string_view text, std::string_view word, bool matchcase,
                        bool wholewords) {
  if (word.empty()) return 0;
  if (wholewords) return countwholeword(text, word, matchcase);
  const detail::Needle needle(word, matchcase);
  detail::ScanState st;
  kernels().scan(bytes(text), text.size(), needle, 0, st);
  // The same one-character-word end rule that finish() applies to a fed text.
  if (needle.word.size() == 1 && text.size() >= 2 && st.lastmatch == text.size() - 1) --st.count;
  return st.count;
}

// ---------------------------------------------------------------------------------------------

std::uint64_t countchars(SplitText text) {
  std::uint64_t chars = 0;
  for (std::string_view piece : text.pieces())
    chars += countchars(piece);
  return chars;
}

std::uint64_t countchars(SplitText text, Encoding encoding) {
  std::string_view whole;
  if (encoding == Encoding::windows1252) return countchars(text);
  if (text.single(whole)) return countchars(whole, encoding);
  // A character may be cut between pieces: the counter carries its first bytes over.
  CharWordCounter counter(encoding);
  for (std::string_view piece : text.pieces())
    counter.feed(piece);
  return counter.chars();
}

std::uint64_t countwords(SplitText text) {
  return countwords(text, Encoding::windows1252);
}

std::uint64_t countwords(SplitText text, Encoding encoding) {
  std::string_view whole;
  if (text.single(whole)) return countwords(whole, encoding);
  CharWordCounter counter(encoding);
  for (std::string_view piece : text.pieces())
    counter.feed(piece);
  return counter.words();
}

std::uint64_t countword(SplitText text, std::string_view word, bool matchcase, bool wholewords) {
  return countword(text, word, matchcase, wholewords, Encoding::windows1252);
}

std::uint64_t countword(SplitText text, std::string_view word, bool matchcase, bool wholewords,
                        Encoding encoding) {
  std::string_view whole;
  // The single-piece case comes before the empty-word test, so the whole-text function handles an
  // empty word itself.
  if (text.single(whole)) return countword(whole, word, matchcase, wholewords, encoding);
  if (word.empty()) return 0;
  WordOccurrenceCounter counter(word, matchcase, wholewords, encoding);
  for (std::string_view piece : text.pieces())
    counter.feed(piece);
  return counter.finish();
}

} // namespace engine
