#pragma once
// Counts of a text that is edited a little at a time, kept equal to a full count of the whole
// text after every edit at a cost that depends on the edit rather than on the text's length.
// Where the edit is large, or the text's shape would make its neighbourhood costlier to look at
// than the whole text ("aa" back to back in "aaaa..." leaves the occurrence scan no place to
// start afresh), the whole text is counted instead, or all of it after a point the last such
// count left before the cursor.
#include "engine/encoding.h"
#include "engine/textmodel.h" // SplitText, TextEdit

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct CharsWords {
  std::uint64_t chars = 0;
  std::uint64_t words = 0;
};

// Whether a character of the UTF-8 text starts at byte j (j == size() included), the first
// `masked` bytes read as code 1.
bool ischarstart(const SplitText& text, std::size_t j, std::size_t masked = 0);
// The same through a reader of a text of n bytes, for a caller that asks about places near
// each other.
bool ischarstart(SplitText::Reader& text, std::size_t n, std::size_t j, std::size_t masked = 0);

class LiveCounter {
public:
  explicit LiveCounter(Encoding encoding = Encoding::windows1252) : encoding_(encoding) {}
  // The counts of text, whose version is serial. When the counter holds the counts of the
  // version before and edit leads from it to serial, only the edit's neighbourhood is counted,
  // as far as that is cheaper than counting everything; otherwise (first call, a missed change,
  // edit null, a large edit) the whole text is, piece by piece.
  CharsWords charswords(SplitText text, std::uint64_t serial, const TextEdit* edit);
  std::uint64_t word(SplitText text, std::uint64_t serial, const TextEdit* edit,
                     std::string_view word, bool matchcase, bool wholewords);
  // Forget everything: the next call counts the whole text.
  void invalidate();

private:
  // Where the substring scan stood at a place before the cursor when it last went past it:
  // every start before place compared, count matches found there (before the rule for a
  // one-character word at the end), the last at lastmatch, and the next start compared.
  struct ScanPoint {
    std::size_t place = 0;
    std::size_t next = 0;
    std::uint64_t count = 0;
    std::uint64_t lastmatch = UINT64_MAX;
  };
  // The substring scan of text from a point to the end: returns the count, and leaves a new
  // checkpoint in cp_, a little before cursor.
  std::uint64_t scanfrom(SplitText text, const ScanPoint& from, std::size_t cursor);

  // The neighbourhood of an edit that a delta of the character and word counts recounts.
  void neighbourhood(const SplitText& text, SplitText::Reader& reader, const TextEdit& edit,
                     std::size_t& base, std::size_t& stop) const;

  Encoding encoding_;
  bool cwvalid_ = false;
  std::uint64_t cwserial_ = 0;
  CharsWords cw_;
  bool wvalid_ = false;
  std::uint64_t wserial_ = 0;
  std::string word_;
  bool matchcase_ = false;
  bool wholewords_ = false;
  std::uint64_t wcount_ = 0;
  // A count that cannot come from the edit's neighbourhood rescans from the checkpoint instead
  // of from the start, as long as no edit since reached back into what lies before it. Valid
  // for the version wserial_, in substring mode only.
  bool cpvalid_ = false;
  ScanPoint cp_;
};

} // namespace engine
