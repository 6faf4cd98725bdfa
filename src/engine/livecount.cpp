#include "engine/livecount.h"

#include "engine/counting.h"
#include "engine/detail/utf8.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// What a delta may cost. The full count runs the block kernels over the whole text; the
// neighbourhood of an edit is looked at a character at a time, which costs tens of times more
// per character. So a delta may visit a small share of the text's characters one at a time
// (and up to half of them through the kernels, see editfits); beyond that the kernels count
// again, from the start or from a checkpoint before the cursor (see LiveCounter). That is what
// happens on every key where the counted word follows itself back to back. Below the floor
// either way takes well under a microsecond.
constexpr std::size_t kScalarShare = 4096;
constexpr std::size_t kScalarFloor = 256;

std::size_t scalarbudget(std::size_t n) {
  return std::max(kScalarFloor, n / kScalarShare);
}

// How far before the cursor the substring scan leaves its checkpoint (see LiveCounter).
constexpr std::size_t kCheckpointLead = 1024;

// Feeds the characters [from, to) of text to a counter, piece by piece, without copying. The
// reader of the text stays where the edit is, so each range costs its own length.
template <class Counter>
void feedrange(const SplitText& text, SplitText::Reader& reader, std::size_t from, std::size_t to,
               Counter& counter) {
  text.each(reader, from, to, [&](std::string_view part) { counter.feed(part); });
}

template <class Counter> void feedall(const SplitText& text, Counter& counter) {
  for (std::string_view piece : text.pieces())
    counter.feed(piece);
}

bool isseparator(unsigned char c) {
  return charclass(c) == 'w';
}

// An edit is usable for a delta only when it fits the text it claims to have produced, and a
// delta is worth it only when the characters it feeds through the kernels (those the edit
// added and removed) are fewer than half the text holds.
bool editfits(const SplitText& text, const TextEdit& edit) {
  const std::size_t n = text.size();
  if (edit.pos > n || edit.added > n - edit.pos) return false;
  return edit.added + edit.removed.size() <= n / 2 + 64;
}

// Feeds the characters [from, to) of the text after an edit to now, and the same stretch of
// the text before it (the removed characters in place of the added ones) to before; the
// stretch holds the edit: from <= edit.pos and edit.pos + edit.added <= to.
template <class Counter>
void feedbothsides(const SplitText& text, SplitText::Reader& reader, const TextEdit& edit,
                   std::size_t from, std::size_t to, Counter& now, Counter& before) {
  feedrange(text, reader, from, to, now);
  feedrange(text, reader, from, edit.pos, before);
  before.feed(edit.removed);
  feedrange(text, reader, edit.pos + edit.added, to, before);
}

// Where occurrences of the word start in a text, whatever the scan would make of them, with
// the word already folded as the comparison needs it. The places asked about lie next to each
// other: the reader stays in the pieces around them.
class Occurrences {
public:
  Occurrences(SplitText::Reader& text, std::size_t n, std::string_view word, bool matchcase)
      : text_(text), word_(word), matchcase_(matchcase), n_(n) {}

  bool at(std::size_t j) {
    const std::size_t m = word_.size();
    if (j > n_ || n_ - j < m) return false;
    for (std::size_t k = 0; k < m; ++k) {
      const unsigned char c = text_[j + k];
      if ((matchcase_ ? c : foldcase(c)) != static_cast<unsigned char>(word_[k])) return false;
    }
    return true;
  }

private:
  SplitText::Reader& text_;
  std::string_view word_;
  bool matchcase_;
  std::size_t n_;
};

// The matches a substring scan begun afresh at from has found in a text of n characters, by
// the whole text's rule: the last place of a text of two or more characters is never a start.
std::uint64_t matchesfrom(const WordOccurrenceCounter& counter, std::size_t from, std::size_t n,
                          std::size_t m) {
  const WordOccurrenceCounter::Progress p = counter.progress();
  const bool last = m == 1 && n >= 2 && p.lastmatch != UINT64_MAX && from + p.lastmatch == n - 1;
  return p.count - (last ? 1 : 0);
}

// A place q from which the scan runs as if the text began there: no occurrence starts in
// [q - m, q - 1], so no match found before q reaches past it.
//
// Searching left from limit, looking only at occurrences that lie wholly before limit + m - 1,
// and at most reach places.
bool syncbefore(Occurrences& occurs, std::size_t m, std::size_t limit, std::size_t reach,
                std::size_t& q) {
  std::size_t candidate = limit;
  std::size_t run = 0;
  for (std::size_t j = limit; j-- > 0;) {
    if (limit - j > reach) return false;
    if (occurs.at(j)) {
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
// start, or the end of the text; at most reach places.
bool syncafter(Occurrences& occurs, std::size_t m, std::size_t start, std::size_t n,
               std::size_t reach, std::size_t& q) {
  std::size_t run = 0;
  for (std::size_t j = start; j < n; ++j) {
    if (j - start > reach) return false;
    if (occurs.at(j)) {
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
                       bool wholewords, Encoding encoding) {
  WordOccurrenceCounter counter(word, matchcase, wholewords, encoding);
  feedall(text, counter);
  return counter.finish();
}

// Whole words: a word's count depends only on its own characters and on whether a separator
// follows it, so recounting the words that touch the edit, plus the separator behind the last
// of them, gives the change. Only words as long as the one counted can be it: where the run of
// non-separators around the edit goes on for more than that, the recount starts or stops
// inside the run, which keeps its cost to the edit and the word's length however long the run
// (one line of base64 is one word). False when that is still too much.
// Whole words in UTF-8 text: the recount runs between ASCII separators on either side of the
// edit (an ASCII byte is a character of its own whatever the bytes around it, so both texts
// have a token boundary there), or to an end of the text. Where none lies within reach, the
// caller counts again.
bool wholeworddelta8(const SplitText& text, const TextEdit& edit, std::string_view word,
                     bool matchcase, std::size_t budget, std::int64_t& delta) {
  const std::size_t reach = std::max<std::size_t>(word.size() + 4, 64);
  if (reach >= budget) return false;
  const std::size_t n = text.size();
  SplitText::Reader reader(text);
  const auto asciisep = [&](std::size_t i) {
    const unsigned char c = reader[i];
    return c < 0x80 && isseparator(c);
  };
  std::size_t from = edit.pos;
  const std::size_t leftstop = edit.pos > reach ? edit.pos - reach : 0;
  while (from > leftstop && !asciisep(from - 1))
    --from;
  if (from > 0 && !asciisep(from - 1)) return false;
  const std::size_t after = edit.pos + edit.added;
  const std::size_t rightstop = std::min(n, after + reach);
  std::size_t stop = after;
  while (stop < rightstop && !asciisep(stop))
    ++stop;
  if (stop < rightstop) {
    ++stop;
  } else if (stop < n) {
    return false;
  }
  WordOccurrenceCounter now(word, matchcase, true, Encoding::utf8);
  WordOccurrenceCounter before(word, matchcase, true, Encoding::utf8);
  feedbothsides(text, reader, edit, from, stop, now, before);
  delta = static_cast<std::int64_t>(now.finish()) - static_cast<std::int64_t>(before.finish());
  return true;
}

bool wholeworddelta(const SplitText& text, const TextEdit& edit, std::string_view word,
                    bool matchcase, std::size_t budget, Encoding encoding, std::int64_t& delta) {
  if (encoding == Encoding::utf8)
    return wholeworddelta8(text, edit, word, matchcase, budget, delta);
  const std::size_t m = word.size();
  if (m >= budget) return false;
  const std::size_t n = text.size();
  SplitText::Reader reader(text);
  const std::size_t reach = m + 1;
  // Left: where a separator (or the start of the text) begins the first word the edit
  // touches; or, when the m + 1 characters before the edit are none of them separators, the
  // first of those: the word they belong to is longer than the one counted, in the text before
  // the edit and after it, and stays uncounted when the recount begins inside it.
  const std::size_t leftstop = edit.pos > reach ? edit.pos - reach : 0;
  std::size_t from = edit.pos;
  while (from > leftstop && !isseparator(reader[from - 1]))
    --from;
  // Right, likewise: the separator closing the last word the edit touches is recounted with
  // it; a word still open m + 1 characters after the edit is too long to be counted, also
  // when the recount ends inside it. The characters after the edit are the same before it.
  const std::size_t after = edit.pos + edit.added;
  const std::size_t rightstop = std::min(n, after + reach);
  std::size_t stop = after;
  while (stop < rightstop && !isseparator(reader[stop]))
    ++stop;
  if (stop < rightstop) ++stop;

  WordOccurrenceCounter now(word, matchcase, true);
  WordOccurrenceCounter before(word, matchcase, true);
  feedbothsides(text, reader, edit, from, stop, now, before);
  delta = static_cast<std::int64_t>(now.finish()) - static_cast<std::int64_t>(before.finish());
  return true;
}

// The substring scan: between a place before the edit and a place after it where the scan
// starts afresh, in the old text and in the new, the matches are recounted through the
// kernels; outside them the scan sees the same characters in the same state. False when no
// such places lie within the budget (where the word follows itself back to back, as "aa" in
// "aaaa...", there are none).
bool substringdelta(const SplitText& text, const TextEdit& edit, std::string_view word,
                    bool matchcase, std::size_t budget, std::int64_t& delta) {
  const std::size_t m = word.size();
  const std::size_t n = text.size();
  const std::string folded = matchcase ? std::string(word) : foldcase(word);
  SplitText::Reader reader(text);
  Occurrences occurs(reader, n, folded, matchcase);

  // The left place must not see the edit: the occurrences it looks at end before pos. As no
  // occurrence starts right before it, the end-of-text rule never falls into the part before.
  const std::size_t limit = edit.pos >= m - 1 ? edit.pos - (m - 1) : 0;
  std::size_t left = 0;
  if (!syncbefore(occurs, m, limit, budget, left)) return false;
  // The right place has its m free places after the edit, where both texts hold the same
  // characters; the scans need not look at them, as nothing starts there.
  std::size_t right = n;
  if (!syncafter(occurs, m, edit.pos + edit.added, n, budget, right)) return false;

  WordOccurrenceCounter now(word, matchcase, false);
  WordOccurrenceCounter before(word, matchcase, false);
  feedbothsides(text, reader, edit, left, right, now, before);
  const std::size_t oldn = n - edit.added + edit.removed.size();
  delta = static_cast<std::int64_t>(matchesfrom(now, left, n, m)) -
          static_cast<std::int64_t>(matchesfrom(before, left, oldn, m));
  return true;
}

// Where the user is typing: in a text in two pieces, the cut between them (a gap buffer's gap
// is where it was edited last); in other pieces, right after the last edit when it is known.
std::size_t typingplace(const SplitText& text, std::uint64_t serial, const TextEdit* edit) {
  const auto pieces = text.pieces();
  if (pieces.size() == 2) return pieces[0].size();
  if (edit && edit->serial == serial && edit->pos <= text.size()) return edit->pos + edit->added;
  return text.size();
}

} // namespace

bool ischarstart(const SplitText& text, std::size_t j, std::size_t masked) {
  SplitText::Reader reader(text);
  return ischarstart(reader, text.size(), j, masked);
}

bool ischarstart(SplitText::Reader& text, std::size_t n, std::size_t j, std::size_t masked) {
  const std::size_t lo = j >= 3 ? j - 3 : 0, hi = std::min(n, j + 3);
  unsigned char window[6];
  for (std::size_t i = lo; i < hi; ++i)
    window[i - lo] = i < masked ? 1 : text[i];
  return detail::isboundary(window, hi - lo, j - lo);
}

// Whether a character starts a word, or ends a lone apostrophe or hyphen, depends on it and
// the two characters before it: the changed places are the added characters and the two
// behind them, and the counters are primed with the two characters before the edit. In UTF-8
// an edit may also change what the 3 bytes on either side of it are (a lead byte typed before
// continuation bytes joins them into one character); a character starts at the same places in
// both texts 3 bytes away from the edit, and 8 bytes hold two characters or more.
void LiveCounter::neighbourhood(const SplitText& text, SplitText::Reader& reader,
                                const TextEdit& edit, std::size_t& base, std::size_t& stop) const {
  const std::size_t n = text.size();
  const std::size_t after = edit.pos + edit.added;
  if (encoding_ == Encoding::windows1252) {
    base = edit.pos >= 2 ? edit.pos - 2 : 0;
    stop = std::min(after + 2, n);
    return;
  }
  constexpr std::size_t kReach = 3 + 8;
  base = edit.pos >= kReach ? edit.pos - kReach : 0;
  while (base > 0 && !ischarstart(reader, n, base))
    --base;
  stop = std::min(after + kReach, n);
  while (stop < n && !ischarstart(reader, n, stop))
    ++stop;
}

CharsWords LiveCounter::charswords(SplitText text, std::uint64_t serial, const TextEdit* edit) {
  if (cwvalid_ && edit && edit->serial == serial) {
    if (cwserial_ == serial) return cw_;
    if (cwserial_ + 1 == serial && editfits(text, *edit)) {
      const std::size_t pos = edit->pos;
      const std::size_t after = pos + edit->added;
      std::size_t base = 0, stop = 0;
      SplitText::Reader reader(text);
      neighbourhood(text, reader, *edit, base, stop);

      CharWordCounter now(encoding_);
      feedrange(text, reader, base, pos, now);
      const CharsWords nowstart{now.chars(), now.words()};
      feedrange(text, reader, pos, stop, now);

      CharWordCounter before(encoding_);
      feedrange(text, reader, base, pos, before);
      before.feed(edit->removed);
      feedrange(text, reader, after, stop, before);

      // Both counters saw the same priming characters; unsigned wrap-around cancels out.
      cw_.chars += (now.chars() - nowstart.chars) - (before.chars() - nowstart.chars);
      cw_.words += (now.words() - nowstart.words) - (before.words() - nowstart.words);
      cwserial_ = serial;
      return cw_;
    }
  }
  CharWordCounter counter(encoding_);
  feedall(text, counter);
  cw_ = {counter.chars(), counter.words()};
  cwserial_ = serial;
  cwvalid_ = true;
  return cw_;
}

std::uint64_t LiveCounter::scanfrom(SplitText text, const ScanPoint& from, std::size_t cursor) {
  const std::size_t n = text.size();
  const std::size_t start = std::min(from.next, n);
  // The next checkpoint goes a little before the cursor, where the user types: the keys that
  // follow, Backspace among them, land after it.
  const std::size_t cut =
      std::clamp<std::size_t>(cursor > kCheckpointLead ? cursor - kCheckpointLead : 0, start, n);
  WordOccurrenceCounter counter(word_, matchcase_, false, encoding_);
  const auto absolute = [&](const WordOccurrenceCounter::Progress& p) {
    return ScanPoint{start + p.place, start + p.next, from.count + p.count,
                     p.lastmatch == UINT64_MAX ? from.lastmatch : start + p.lastmatch};
  };
  SplitText::Reader reader(text);
  feedrange(text, reader, start, cut, counter);
  const ScanPoint checkpoint = absolute(counter.progress());
  feedrange(text, reader, cut, n, counter);
  counter.settle();
  const ScanPoint end = absolute(counter.progress());
  cp_ = checkpoint;
  cpvalid_ = true;
  // The last character of a text of two or more characters is never a start.
  const bool onechar = encoding_ == Encoding::utf8
                           ? detail::charlen(detail::bytes(word_), word_.size()) == word_.size()
                           : word_.size() == 1;
  const bool last = onechar && end.lastmatch != UINT64_MAX && end.lastmatch > 0 &&
                    end.lastmatch + word_.size() == n;
  return end.count - (last ? 1 : 0);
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
    if (wserial_ + 1 == serial) {
      // The checkpoint stays good when the edit begins after the last character that the
      // matches before it may cover.
      // In UTF-8 the scan also looked at the character behind each match and 3 bytes around
      // each place to tell where characters start.
      const std::size_t margin = encoding_ == Encoding::utf8 ? 6 : 0;
      const bool cpkept =
          cpvalid_ && edit->pos + 1 >= cp_.place + word.size() + margin && edit->pos <= text.size();
      // The substring delta reads the text a byte at a time as 8-bit text; in UTF-8 text the
      // substring scan recounts from the checkpoint or the start.
      if ((encoding_ == Encoding::windows1252 || wholewords) && editfits(text, *edit)) {
        const std::size_t budget = scalarbudget(text.size());
        std::int64_t delta = 0;
        bool done = false;
        if (wholewords) {
          done = wholeworddelta(text, *edit, word, matchcase, budget, encoding_, delta);
        } else {
          done = substringdelta(text, *edit, word, matchcase, budget, delta);
        }
        if (done) {
          wcount_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(wcount_) + delta);
          wserial_ = serial;
          cpvalid_ = cpkept;
          return wcount_;
        }
      }
      if (cpkept) {
        wcount_ = scanfrom(text, cp_, typingplace(text, serial, edit));
        wserial_ = serial;
        return wcount_;
      }
    }
  }
  word_ = std::string(word);
  matchcase_ = matchcase;
  wholewords_ = wholewords;
  wvalid_ = true;
  wserial_ = serial;
  if (word.empty() || wholewords) {
    wcount_ = fullword(text, word, matchcase, wholewords, encoding_);
    cpvalid_ = false;
  } else {
    wcount_ = scanfrom(text, ScanPoint{}, typingplace(text, serial, edit));
  }
  return wcount_;
}

void LiveCounter::invalidate() {
  cwvalid_ = false;
  wvalid_ = false;
  cpvalid_ = false;
}

} // namespace engine
