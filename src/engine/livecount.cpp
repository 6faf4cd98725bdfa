#include "engine/livecount.h"

#include "engine/counting.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// How far the occurrence scan may look on either side of an edit for a place where it can
// start afresh. Beyond this the text is so dense in occurrences that a full count is as cheap.
constexpr std::size_t kSyncReach = 1 << 16;

// Feeds the characters [from, to) of text to a counter, piece by piece, without copying.
template <class Counter>
void feedrange(const SplitText& text, std::size_t from, std::size_t to, Counter& counter) {
  if (from >= to) return;
  const std::size_t h = text.head.size();
  if (from < h) counter.feed(text.head.substr(from, std::min(to, h) - from));
  if (to > h) {
    const std::size_t start = from > h ? from - h : 0;
    counter.feed(text.tail.substr(start, to - h - start));
  }
}

template <class Counter> void feedall(const SplitText& text, Counter& counter) {
  counter.feed(text.head);
  counter.feed(text.tail);
}

bool isseparator(unsigned char c) {
  return charclass(c) == 'w';
}

// An edit is usable for a delta only when it fits the text it claims to have produced, and a
// delta is worth it only when it touches less than the text holds.
bool editfits(const SplitText& text, const TextEdit& edit) {
  const std::size_t n = text.size();
  if (edit.pos > n || edit.added > n - edit.pos) return false;
  return edit.added + edit.removed.size() <= n / 2 + 64;
}

// The text before an edit, seen through the text after it and the characters the edit
// removed; nothing is copied.
struct OldText {
  const SplitText& now;
  const TextEdit& edit;

  std::size_t size() const { return now.size() - edit.added + edit.removed.size(); }
  unsigned char operator[](std::size_t i) const {
    if (i < edit.pos) return now[i];
    if (i - edit.pos < edit.removed.size())
      return static_cast<unsigned char>(edit.removed[i - edit.pos]);
    return now[i - edit.removed.size() + edit.added];
  }
};

// The occurrence scan over a text given by index, with the word already folded as the
// comparison needs it.
template <class Text> class Scanner {
public:
  Scanner(const Text& text, std::string_view word, bool matchcase)
      : text_(text), word_(word), matchcase_(matchcase), n_(text.size()) {}

  // Does an occurrence of the word start at j, whatever the scan would make of it?
  bool occursat(std::size_t j) const {
    const std::size_t m = word_.size();
    if (j > n_ || n_ - j < m) return false;
    for (std::size_t k = 0; k < m; ++k)
      if (at(j + k) != static_cast<unsigned char>(word_[k])) return false;
    return true;
  }

  // Matches the scan finds in [from, to) when it starts at from, which must be a place the
  // scan from the start of the text reaches exactly, and to either the end of the text or a
  // place it reaches exactly as well.
  std::uint64_t count(std::size_t from, std::size_t to) const {
    const std::size_t m = word_.size();
    std::uint64_t found = 0;
    std::size_t last = SIZE_MAX;
    for (std::size_t p = from; p < to;) {
      if (occursat(p)) {
        ++found;
        last = p;
        p += m + 1;
      } else {
        ++p;
      }
    }
    // The last position of a text of two or more characters is never a start.
    if (to == n_ && m == 1 && n_ >= 2 && last == n_ - 1) --found;
    return found;
  }

private:
  unsigned char at(std::size_t i) const {
    const unsigned char c = text_[i];
    return matchcase_ ? c : foldcase(c);
  }

  const Text& text_;
  std::string_view word_;
  bool matchcase_;
  std::size_t n_;
};

// A place q from which the scan runs as if the text began there: no occurrence starts in
// [q - m, q - 1], so no match found before q reaches past it.
//
// Searching left from limit, looking only at occurrences that lie wholly before limit + m - 1.
template <class Text>
bool syncbefore(const Scanner<Text>& scan, std::size_t m, std::size_t limit, std::size_t& q) {
  std::size_t candidate = limit;
  std::size_t run = 0;
  for (std::size_t j = limit; j-- > 0;) {
    if (limit - j > kSyncReach) return false;
    if (scan.occursat(j)) {
      candidate = j;
      run = 0;
    } else if (++run == m) {
      break;
    }
  }
  q = candidate; // either m free places before it, or free places back to the start
  return true;
}

// Searching right from start: the first q with m free places [q - m, q - 1] all at or after
// start, or the end of the text.
template <class Text>
bool syncafter(const Scanner<Text>& scan, std::size_t m, std::size_t start, std::size_t n,
               std::size_t& q) {
  std::size_t run = 0;
  for (std::size_t j = start; j < n; ++j) {
    if (j - start > kSyncReach) return false;
    if (scan.occursat(j)) {
      run = 0;
    } else if (++run == m) {
      q = j + 1;
      return true;
    }
  }
  q = n;
  return true;
}

std::uint64_t fullword(const SplitText& text, std::string_view word, bool matchcase,
                       bool wholewords) {
  WordOccurrenceCounter counter(word, matchcase, wholewords);
  feedall(text, counter);
  return counter.finish();
}

// Whole words: a word's count depends only on its own characters and on whether a separator
// follows it, so recounting the words that touch the edit, plus the separator behind the last
// of them, gives the change.
std::int64_t wholeworddelta(const SplitText& text, const TextEdit& edit, std::string_view word,
                            bool matchcase) {
  const std::size_t n = text.size();
  std::size_t from = edit.pos;
  while (from > 0 && !isseparator(text[from - 1]))
    --from;
  std::size_t to = edit.pos + edit.added;
  while (to < n && !isseparator(text[to]))
    ++to;
  const std::size_t stop = std::min(to + 1, n);

  WordOccurrenceCounter now(word, matchcase, true);
  feedrange(text, from, stop, now);
  WordOccurrenceCounter before(word, matchcase, true);
  feedrange(text, from, edit.pos, before);
  before.feed(edit.removed);
  feedrange(text, edit.pos + edit.added, stop, before);
  return static_cast<std::int64_t>(now.finish()) - static_cast<std::int64_t>(before.finish());
}

// The substring scan: between a place before the edit and a place after it where the scan
// starts afresh, in the old text and in the new, the matches are recounted; outside them the
// scan sees the same characters in the same state. False when no such places lie near.
bool substringdelta(const SplitText& text, const TextEdit& edit, std::string_view folded,
                    bool matchcase, std::int64_t& delta) {
  const std::size_t m = folded.size();
  const std::size_t n = text.size();
  const Scanner<SplitText> now(text, folded, matchcase);

  // The left place must not see the edit: the occurrences it looks at end before pos. As no
  // occurrence starts right before it, the end-of-text rule never falls into the part before.
  const std::size_t limit = edit.pos >= m - 1 ? edit.pos - (m - 1) : 0;
  std::size_t left = 0;
  if (!syncbefore(now, m, limit, left)) return false;
  std::size_t right = n;
  if (!syncafter(now, m, edit.pos + edit.added, n, right)) return false;

  const OldText oldtext{text, edit};
  const Scanner<OldText> before(oldtext, folded, matchcase);
  const std::size_t oldright = right - edit.added + edit.removed.size();
  delta = static_cast<std::int64_t>(now.count(left, right)) -
          static_cast<std::int64_t>(before.count(left, oldright));
  return true;
}

} // namespace

CharsWords LiveCounter::charswords(SplitText text, std::uint64_t serial, const TextEdit* edit) {
  if (cwvalid_ && edit && edit->serial == serial) {
    if (cwserial_ == serial) return cw_;
    if (cwserial_ + 1 == serial && editfits(text, *edit)) {
      // Whether a character starts a word, or ends a lone apostrophe or hyphen, depends on it
      // and the two characters before it: the changed places are the added characters and
      // the two behind them. The counter is primed with the two characters before the edit.
      const std::size_t n = text.size();
      const std::size_t pos = edit->pos;
      const std::size_t base = pos >= 2 ? pos - 2 : 0;
      const std::size_t after = pos + edit->added;
      const std::size_t stop = std::min(after + 2, n);

      CharWordCounter now;
      feedrange(text, base, pos, now);
      const CharsWords nowstart{now.chars(), now.words()};
      feedrange(text, pos, stop, now);

      CharWordCounter before;
      feedrange(text, base, pos, before);
      before.feed(edit->removed);
      feedrange(text, after, stop, before);

      // Both counters saw the same priming characters; unsigned wrap-around cancels out.
      cw_.chars += (now.chars() - nowstart.chars) - (before.chars() - nowstart.chars);
      cw_.words += (now.words() - nowstart.words) - (before.words() - nowstart.words);
      cwserial_ = serial;
      return cw_;
    }
  }
  CharWordCounter counter;
  feedall(text, counter);
  cw_ = {counter.chars(), counter.words()};
  cwserial_ = serial;
  cwvalid_ = true;
  return cw_;
}

std::uint64_t LiveCounter::word(SplitText text, std::uint64_t serial, const TextEdit* edit,
                                std::string_view word, bool matchcase, bool wholewords) {
  const bool same =
      wvalid_ && word_ == word && matchcase_ == matchcase && wholewords_ == wholewords;
  if (same && edit && edit->serial == serial) {
    if (wserial_ == serial) return wcount_;
    if (word.empty()) {
      wserial_ = serial;
      return wcount_;
    }
    if (wserial_ + 1 == serial && editfits(text, *edit)) {
      std::int64_t delta = 0;
      bool done = true;
      if (wholewords) {
        delta = wholeworddelta(text, *edit, word, matchcase);
      } else {
        const std::string folded = matchcase ? std::string(word) : foldcase(word);
        done = substringdelta(text, *edit, folded, matchcase, delta);
      }
      if (done) {
        wcount_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(wcount_) + delta);
        wserial_ = serial;
        return wcount_;
      }
    }
  }
  wcount_ = fullword(text, word, matchcase, wholewords);
  wserial_ = serial;
  word_ = std::string(word);
  matchcase_ = matchcase;
  wholewords_ = wholewords;
  wvalid_ = true;
  return wcount_;
}

void LiveCounter::invalidate() {
  cwvalid_ = false;
  wvalid_ = false;
}

} // namespace engine
