#pragma once
// The engine's piece-by-piece functions fed the same pieces of one text, for comparison with
// the whole-text results: characters and words, the occurrences of a word, and the text with
// that word replaced.
#include "engine/counting.h"
#include "engine/replace.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace enginetest {

struct Streamed {
  std::uint64_t chars = 0;
  std::uint64_t words = 0;
  std::uint64_t occurrences = 0;
  std::string replaced;
};

// pieces: any range of std::string_view.
template <class Pieces>
Streamed stream(const Pieces& pieces, std::string_view word, std::string_view to, bool matchcase,
                bool wholewords, engine::Encoding encoding = engine::Encoding::windows1252) {
  engine::CharWordCounter counter(encoding);
  engine::WordOccurrenceCounter occurrences(word, matchcase, wholewords, encoding);
  engine::SequenceReplacer replacer(word, to, matchcase, encoding);
  Streamed result;
  for (std::string_view piece : pieces) {
    counter.feed(piece);
    occurrences.feed(piece);
    replacer.feed(piece, result.replaced);
  }
  replacer.finish(result.replaced);
  result.chars = counter.chars();
  result.words = counter.words();
  result.occurrences = occurrences.finish();
  return result;
}

} // namespace enginetest
