// The engine's counting, replacement and find next against their plain reference versions, at
// every dispatch level, whole, fed in pieces, and read in pieces where they lie (as a panel's
// model holds its text): any difference is a crash.
//
// Input: see enginecase.h.
#include "check.h"
#include "engine/counting.h"
#include "engine/findnext.h"
#include "engine/replace.h"
#include "enginecase.h"
#include "levels.h"
#include "reference.h"
#include "streamed.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Cuts of the text into pieces, empty and one-character pieces included, from the seed.
std::vector<std::string_view> pieces(std::string_view text, unsigned seed) {
  return fuzz::pieces(text, seed, 5, true);
}

// Find next as it reads: the first `masked` characters turned into code 1, both texts folded
// when matching without case, the first occurrence.
std::size_t reffind(std::string text, std::string word, std::size_t masked, bool matchcase) {
  std::fill_n(text.begin(), std::min(masked, text.size()), '\x01');
  if (!matchcase) {
    text = ref::fold(text);
    word = ref::fold(word);
  }
  const std::size_t at = word.empty() ? std::string::npos : text.find(word);
  return at == std::string::npos ? engine::kNotFound : at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Case c = fuzz::parse(data, size);
  const std::uint64_t chars = ref::countchars(c.text);
  const std::uint64_t words = ref::countwords(c.text);
  std::uint64_t occurrences[2][2];
  for (int mc = 0; mc < 2; ++mc)
    for (int ww = 0; ww < 2; ++ww)
      occurrences[mc][ww] = ref::countword(c.text, c.word, mc, ww);
  const std::string replaced = ref::replaceseq(c.text, c.word, c.to, c.matchcase);
  const std::vector<std::string_view> cuts = pieces(c.text, c.seed);
  const engine::SplitText split(cuts);
  const std::size_t masked = c.text.empty() ? 0 : (c.seed * 7) % (c.text.size() + 1);
  const std::size_t found = reffind(c.text, c.word, masked, c.matchcase);
  const std::size_t anyoccurrence = reffind(c.text, c.word, 0, c.matchcase);

  for (const engine::detail::Level level : fuzz::levels()) {
    engine::detail::setlevel(level);
    const auto context = [&] { return fuzz::describe(c); };
    FUZZ_CHECK(engine::countchars(c.text) == chars, context());
    FUZZ_CHECK(engine::countwords(c.text) == words, context());
    for (int mc = 0; mc < 2; ++mc)
      for (int ww = 0; ww < 2; ++ww)
        FUZZ_CHECK(engine::countword(c.text, c.word, mc, ww) == occurrences[mc][ww],
                   context() + " mc " + std::to_string(mc) + " ww " + std::to_string(ww));
    FUZZ_CHECK(engine::replaceseq(c.text, c.word, c.to, c.matchcase) == replaced, context());
    std::string out = "left over";
    engine::replaceseq(c.text, c.word, c.to, c.matchcase, out);
    FUZZ_CHECK(out == replaced, context());

    const enginetest::Streamed fed =
        enginetest::stream(cuts, c.word, c.to, c.matchcase, c.wholewords);
    FUZZ_CHECK(fed.chars == chars, context() + " in pieces");
    FUZZ_CHECK(fed.words == words, context() + " in pieces");
    FUZZ_CHECK(fed.occurrences == occurrences[c.matchcase][c.wholewords], context() + " in pieces");
    FUZZ_CHECK(fed.replaced == replaced, context() + " in pieces");

    FUZZ_CHECK(engine::countchars(split) == chars, context() + " split");
    FUZZ_CHECK(engine::countwords(split) == words, context() + " split");
    FUZZ_CHECK(engine::countword(split, c.word, c.matchcase, c.wholewords) ==
                   occurrences[c.matchcase][c.wholewords],
               context() + " split");
    FUZZ_CHECK(engine::findnext(split, masked, c.word, c.matchcase) == found,
               context() + " split find, masked " + std::to_string(masked));
    out = "left over";
    engine::replaceseq(split, c.word, c.to, c.matchcase, out);
    FUZZ_CHECK(out == replaced, context() + " split");
    const std::optional<std::string> all = engine::replaceall(split, c.word, c.to, c.matchcase);
    FUZZ_CHECK(all.has_value() == (anyoccurrence != engine::kNotFound) &&
                   (!all || *all == replaced),
               context() + " split replace all");
  }
  return 0;
}
