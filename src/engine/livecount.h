#pragma once
// Counts of a text that is edited a little at a time, kept equal to a full count of the whole
// text after every edit at a cost that depends on the edit rather than on the text's length.
#include "engine/textmodel.h" // SplitText, TextEdit

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct CharsWords {
  std::uint64_t chars = 0;
  std::uint64_t words = 0;
};

class LiveCounter {
public:
  // The counts of text, whose version is serial. When the counter holds the counts of the
  // version before and edit leads from it to serial, only the edit's neighbourhood is counted;
  // otherwise (first call, a missed change, edit null) the whole text is.
  CharsWords charswords(SplitText text, std::uint64_t serial, const TextEdit* edit);
  std::uint64_t word(SplitText text, std::uint64_t serial, const TextEdit* edit,
                     std::string_view word, bool matchcase, bool wholewords);
  // Forget everything: the next call counts the whole text.
  void invalidate();

private:
  bool cwvalid_ = false;
  std::uint64_t cwserial_ = 0;
  CharsWords cw_;
  bool wvalid_ = false;
  std::uint64_t wserial_ = 0;
  std::string word_;
  bool matchcase_ = false;
  bool wholewords_ = false;
  std::uint64_t wcount_ = 0;
};

} // namespace engine
