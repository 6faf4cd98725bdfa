// Live counts over a sequence of edits against the plain reference counts of the whole text,
// at every dispatch level: any difference is a crash.
//
// Input: a flags byte (bit 0 match case, bit 1 whole words, bit 2 the text handed over in many
// pieces of a few bytes, cut anew after every edit, as a panel's block model holds it rather
// than in the two of a gap buffer; the upper bits seed the cuts), the word's length, the word, then
// edits, each: position (2 bytes, taken modulo the text's length + 1), characters removed,
// characters added, a byte whose bit 0 moves the gap elsewhere and whose bit 1 skips a version
// (a missed change), then the added characters.
#include "check.h"
#include "engine/livecount.h"
#include "gaptext.h"
#include "levels.h"
#include "reference.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool matchcase = data[0] & 1;
  const bool wholewords = data[0] & 2;
  const auto layout =
      data[0] & 4 ? enginetest::GapText::Layout::blocks : enginetest::GapText::Layout::gap;
  const std::size_t wordlen = std::min<std::size_t>(data[1], size - 2);
  const std::string word(reinterpret_cast<const char*>(data) + 2, wordlen);
  const std::uint8_t* p = data + 2 + wordlen;
  const std::uint8_t* end = data + size;

  for (const engine::detail::Level level : fuzz::levels()) {
    engine::detail::setlevel(level);
    enginetest::GapText text({}, layout, data[0] >> 3);
    engine::LiveCounter charswords, occurrences;
    charswords.charswords(text.pieces(), 0, nullptr);
    occurrences.word(text.pieces(), 0, nullptr, word, matchcase, wholewords);
    std::string log;
    std::uint64_t skew = 0;
    for (const std::uint8_t* q = p; end - q >= 5;) {
      const std::size_t n = text.size();
      const std::size_t pos = (static_cast<std::size_t>(q[0]) << 8 | q[1]) % (n + 1);
      const std::size_t removed = std::min<std::size_t>(q[2], n - pos);
      const std::size_t addlen = std::min<std::size_t>(q[3], static_cast<std::size_t>(end - q - 5));
      const std::uint8_t how = q[4];
      const std::string_view added(reinterpret_cast<const char*>(q) + 5, addlen);
      q += 5 + addlen;

      text.replace(pos, removed, added);
      if (how & 1) text.movegap(text.size() / 3);
      // A version the counters never saw: from then on the versions they are told of run
      // ahead by one more, and this edit does not follow the version they hold.
      skew += (how & 2) ? 1 : 0;
      engine::TextEdit edit = text.lastedit();
      edit.serial += skew;
      const std::uint64_t serial = edit.serial;
      log += " at " + std::to_string(pos) + " -" + std::to_string(removed) + " +" +
             fuzz::quoted(added) + (how & 2 ? " (skipped)" : "");

      const engine::SplitText pieces = text.pieces();
      const std::string whole = text.whole();
      const auto context = [&] {
        return "level " + std::string(engine::detail::levelname(level)) + " word " +
               fuzz::quoted(word) + " matchcase " + std::to_string(matchcase) + " whole " +
               std::to_string(wholewords) + " in " + std::to_string(pieces.pieces().size()) +
               " pieces, edits" + log + " text " + fuzz::quoted(whole);
      };
      const engine::CharsWords got = charswords.charswords(pieces, serial, &edit);
      FUZZ_CHECK(got.chars == ref::countchars(whole), context());
      FUZZ_CHECK(got.words == ref::countwords(whole), context());
      FUZZ_CHECK(occurrences.word(pieces, serial, &edit, word, matchcase, wholewords) ==
                     ref::countword(whole, word, matchcase, wholewords),
                 context());
    }
  }
  return 0;
}
