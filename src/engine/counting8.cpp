// The counts over UTF-8 text: characters and words through the UTF-8 block kernel, the
// occurrences of a word through the UTF-8 scans.
#include "engine/counting.h"
#include "engine/detail/kernels.h"
#include "engine/detail/utf8.h"

#include <algorithm>

namespace engine {

using detail::bytes;
using detail::kernels;

namespace {

// The counts of text added to those in state, the text being the last piece when state says so.
struct Counts {
  std::uint64_t chars = 0;
  detail::CharWordState state;
};

void runchars8(std::string_view text, Counts& counts) {
  const std::uint64_t crlf = counts.state.crlf, conts = counts.state.conts;
  kernels().charword8(bytes(text), text.size(), counts.state);
  counts.chars += text.size() - (counts.state.crlf - crlf) - (counts.state.conts - conts);
}

} // namespace

void CharWordCounter::run8(std::string_view text) {
  Counts counts;
  counts.state.sep1 = sep1_;
  counts.state.sep2 = sep2_;
  counts.state.glue1 = glue1_;
  runchars8(text, counts);
  chars_ += counts.chars;
  starts_ += counts.state.starts;
  lonely_ += counts.state.lonely;
  sep1_ = counts.state.sep1;
  sep2_ = counts.state.sep2;
  glue1_ = counts.state.glue1;
}

// A piece is counted up to its last few bytes when they may still begin a well-formed
// sequence (see detail::feedsettled).
void CharWordCounter::feed8(std::string_view chunk) {
  detail::feedsettled(chunk, pending_, seam_, [this](std::string_view text) { run8(text); });
}

std::uint64_t CharWordCounter::chars() const {
  if (pending_.empty()) return chars_;
  Counts counts;
  runchars8(pending_, counts);
  return chars_ + counts.chars;
}

std::uint64_t CharWordCounter::words() const {
  if (pending_.empty()) return starts_ - lonely_;
  Counts counts;
  counts.state.sep1 = sep1_;
  counts.state.sep2 = sep2_;
  counts.state.glue1 = glue1_;
  runchars8(pending_, counts);
  return starts_ + counts.state.starts - lonely_ - counts.state.lonely;
}

// ---------------------------------------------------------------------------------------------

void WordOccurrenceCounter::run8(std::string_view p, std::uint64_t at, std::uint64_t from,
                                 std::uint64_t to, bool textend) {
  if (to <= from) return;
  const detail::Needle needle(word_, matchcase_);
  const auto* b = bytes(p);
  if (wholewords_) {
    count_ +=
        detail::whole8(b, p.size(), from, to, needle, detail::WordShape8(word_), at == 0, textend);
  } else {
    detail::ScanState st{count_, next_, lastmatch_};
    detail::scan8(b, p.size(), from, to, needle, at, st);
    count_ = st.count;
    next_ = st.next;
    lastmatch_ = st.lastmatch;
  }
}

// The bytes fed gather in buf_ until a start has what it needs around it: the 4 bytes before
// it and the word's length and 4 bytes after it. What stays is those few bytes.
void WordOccurrenceCounter::feed8(std::string_view chunk) {
  const std::size_t m = word_.size();
  length_ += chunk.size();
  if (m == 0) return;
  buf_.append(chunk);
  const std::size_t n = buf_.size();
  if (n < m + 4) return;
  const std::size_t to = n - m - 3;
  const std::size_t from = decided_ - bufstart_;
  run8(buf_, bufstart_, from, to, false);
  decided_ = bufstart_ + std::max(from, to);
  const std::size_t drop = decided_ - bufstart_ >= 4 ? decided_ - bufstart_ - 4 : 0;
  buf_.erase(0, drop);
  bufstart_ += drop;
}

void WordOccurrenceCounter::settle() {
  if (encoding_ != Encoding::utf8 || decided_ == length_) return;
  run8(buf_, bufstart_, decided_ - bufstart_, buf_.size(), true);
  decided_ = length_;
  buf_.clear();
  bufstart_ = length_;
}

std::uint64_t WordOccurrenceCounter::finish8() {
  settle();
  // The last character of a text of two or more is never a starting position.
  if (!wholewords_ && lastmatch_ != UINT64_MAX && lastmatch_ > 0 &&
      lastmatch_ + word_.size() == length_ && detail::WordShape8(word_).onechar)
    --count_;
  return count_;
}

// ---------------------------------------------------------------------------------------------

std::uint64_t countchars(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::windows1252) return countchars(text);
  return kernels().chars8(bytes(text), text.size());
}

std::uint64_t countwords(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::windows1252) return countwords(text);
  Counts counts;
  runchars8(text, counts);
  return counts.state.starts - counts.state.lonely;
}

std::uint64_t countwholeword(std::string_view text, std::string_view word, bool matchcase,
                             Encoding encoding) {
  if (encoding == Encoding::windows1252) return countwholeword(text, word, matchcase);
  if (word.empty() || text.empty()) return 0;
  const detail::Needle needle(word, matchcase);
  return detail::whole8(bytes(text), text.size(), 0, text.size(), needle,
                        detail::WordShape8(needle.word), true, true);
}

std::uint64_t countword(std::string_view text, std::string_view word, bool matchcase,
                        bool wholewords, Encoding encoding) {
  if (encoding == Encoding::windows1252) return countword(text, word, matchcase, wholewords);
  if (word.empty()) return 0;
  if (wholewords) return countwholeword(text, word, matchcase, encoding);
  const detail::Needle needle(word, matchcase);
  detail::ScanState st;
  detail::scan8(bytes(text), text.size(), 0, text.size(), needle, 0, st);
  if (st.lastmatch != UINT64_MAX && st.lastmatch > 0 && st.lastmatch + word.size() == text.size() &&
      detail::WordShape8(needle.word).onechar)
    --st.count;
  return st.count;
}

} // namespace engine
