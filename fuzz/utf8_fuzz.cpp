// The engine's UTF-8 path against the plain reference (the text decoded into characters, then
// the algorithms), at every dispatch level, whole and fed in pieces cut anywhere, inside
// characters too; find next and the counts on the text in two pieces and in many; the encoding
// decision against the reference's tally; and the input read as Windows-1252 counts the same as its
// UTF-8 conversion. Any difference is a crash.
//
// Input: see enginecase.h.
#include "check.h"
#include "engine/counting.h"
#include "engine/encoding.h"
#include "engine/findnext.h"
#include "engine/replace.h"
#include "enginecase.h"
#include "levels.h"
#include "reference8.h"
#include "streamed.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::Encoding;

// Cuts anywhere, many of them a byte or two long, so that sequences break across pieces.
std::vector<std::string_view> pieces(std::string_view text, unsigned seed) {
  return fuzz::pieces(text, seed, 8, false);
}

std::size_t reffind(const std::string& text, std::string_view what, bool matchcase) {
  const std::vector<ref8::Char> chars = ref8::folded(text, matchcase),
                                w = ref8::folded(what, matchcase);
  std::size_t offset = 0;
  for (std::size_t j = 0; j < chars.size() && !what.empty(); offset += chars[j++].bytes.size())
    if (ref8::equalat(chars, j, w)) return offset;
  return engine::kNotFound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Case c = fuzz::parse(data, size);
  const std::uint64_t chars = ref8::countchars(c.text);
  const std::uint64_t words = ref8::countwords(c.text);
  std::uint64_t occurrences[2][2];
  for (int mc = 0; mc < 2; ++mc)
    for (int ww = 0; ww < 2; ++ww)
      occurrences[mc][ww] = ref8::countword(c.text, c.word, mc, ww);
  const std::string replaced = ref8::replaceseq(c.text, c.word, c.to, c.matchcase);
  const std::vector<std::string_view> cuts = pieces(c.text, c.seed);
  const std::size_t cut = c.text.empty() ? 0 : c.seed % (c.text.size() + 1);
  const std::size_t masked = c.text.empty() ? 0 : (c.seed * 7) % (c.text.size() + 1);
  std::string maskedtext = c.text;
  std::fill_n(maskedtext.begin(), masked, '\x01');
  const std::size_t found = reffind(maskedtext, c.word, c.matchcase);
  std::size_t sequences = 0, odd = 0;
  for (const ref8::Char& ch : ref8::decode(c.text)) {
    sequences += ch.code >= 0x80;
    odd += ch.code < 0;
  }
  const std::string asutf8 = engine::cp1252toutf8(c.text);
  const std::string wordutf8 = engine::cp1252toutf8(c.word);

  for (const engine::detail::Level level : fuzz::levels()) {
    engine::detail::setlevel(level);
    const auto context = [&] { return fuzz::describe(c); };
    FUZZ_CHECK(engine::countchars(c.text, Encoding::utf8) == chars, context());
    FUZZ_CHECK(engine::countwords(c.text, Encoding::utf8) == words, context());
    for (int mc = 0; mc < 2; ++mc)
      for (int ww = 0; ww < 2; ++ww)
        FUZZ_CHECK(engine::countword(c.text, c.word, mc, ww, Encoding::utf8) == occurrences[mc][ww],
                   context() + " mc " + std::to_string(mc) + " ww " + std::to_string(ww));
    FUZZ_CHECK(engine::replaceseq(c.text, c.word, c.to, c.matchcase, Encoding::utf8) == replaced,
               context());

    const enginetest::Streamed fed =
        enginetest::stream(cuts, c.word, c.to, c.matchcase, c.wholewords, Encoding::utf8);
    FUZZ_CHECK(fed.chars == chars, context() + " in pieces");
    FUZZ_CHECK(fed.words == words, context() + " in pieces");
    FUZZ_CHECK(fed.occurrences == occurrences[c.matchcase][c.wholewords], context() + " in pieces");
    FUZZ_CHECK(fed.replaced == replaced, context() + " in pieces");

    const engine::SplitText split{std::string_view(c.text).substr(0, cut),
                                  std::string_view(c.text).substr(cut)};
    FUZZ_CHECK(engine::findnext(split, masked, c.word, c.matchcase, Encoding::utf8) == found,
               context() + " find, cut " + std::to_string(cut) + " masked " +
                   std::to_string(masked));
    // The same pieces as a panel's model hands them out, read where they lie.
    const engine::SplitText many(cuts);
    FUZZ_CHECK(engine::findnext(many, masked, c.word, c.matchcase, Encoding::utf8) == found,
               context() + " find in pieces, masked " + std::to_string(masked));
    FUZZ_CHECK(engine::countchars(many, Encoding::utf8) == chars, context() + " split");
    FUZZ_CHECK(engine::countwords(many, Encoding::utf8) == words, context() + " split");
    FUZZ_CHECK(engine::countword(many, c.word, c.matchcase, c.wholewords, Encoding::utf8) ==
                   occurrences[c.matchcase][c.wholewords],
               context() + " split");

    const engine::FileEncoding decided = engine::decideencoding(c.text);
    if (engine::bomlength(decided) == 0)
      FUZZ_CHECK((decided == engine::FileEncoding::utf8) == (odd == 0 || sequences > odd),
                 context() + " decision");

    // Windows-1252 text counts as its UTF-8 conversion does.
    FUZZ_CHECK(engine::countchars(c.text) == engine::countchars(asutf8, Encoding::utf8),
               context() + " identity");
    FUZZ_CHECK(engine::countwords(c.text) == engine::countwords(asutf8, Encoding::utf8),
               context() + " identity");
    FUZZ_CHECK(engine::countword(c.text, c.word, c.matchcase, c.wholewords) ==
                   engine::countword(asutf8, wordutf8, c.matchcase, c.wholewords, Encoding::utf8),
               context() + " identity");
  }
  return 0;
}
