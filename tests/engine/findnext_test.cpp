#include "engine/findnext.h"
#include "gaptext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using engine::kNotFound;
using enginetest::everycut;

// Find next as the algorithm reads: copy the text, turn its first `masked` characters into
// code 1, fold both texts when matching without case, look for the first occurrence.
std::size_t literalfindnext(std::string_view text, std::size_t masked, std::string_view what,
                            bool matchcase) {
  std::string copy(text);
  std::string word(what);
  for (std::size_t i = 0; i < masked && i < copy.size(); ++i)
    copy[i] = '\x01';
  if (!matchcase) {
    for (std::string* s : {&copy, &word})
      for (char& c : *s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (word.empty()) return kNotFound;
  const std::size_t at = copy.find(word);
  return at == std::string::npos ? kNotFound : at;
}

struct FindCase {
  std::string text;
  std::size_t masked;
  std::string what;
  bool matchcase;
  std::size_t expected;
};

TEST(FindNext, Cases) {
  const std::vector<FindCase> cases = {
      // Stepping through abcabc: no selection, then behind each found occurrence.
      {"abcabc", 0, "abc", true, 0},
      {"abcabc", 3, "abc", true, 3},
      {"abcabc", 6, "abc", true, kNotFound},
      // Occurrences overlapping the selection are not found.
      {"aaaa", 0, "aa", true, 0},
      {"aaaa", 2, "aa", true, 2},
      {"aaaa", 3, "aa", true, kNotFound},
      {"a.a.a", 1, "a", true, 2},
      // Only A-Z fold.
      {"xx abc", 0, "ABC", false, 3},
      {"xx aBc", 0, "ABC", false, 3},
      {"xx aBc", 0, "ABC", true, kNotFound},
      {"\xC4 \xE4", 0, "\xE4", false, 2},
      {"[`", 0, "{@", false, kNotFound}, // neighbours of the letters do not fold
      // Line breaks are characters.
      {"one\r\ntwo", 0, "e\r\nt", true, 2},
      {"one\r\ntwo", 4, "\n", true, 4},
      {"one\r\ntwo", 5, "\n", true, kNotFound},
      // A text to find longer than the text, or empty, is never found.
      {"ab", 0, "abc", true, kNotFound},
      {"ab", 0, "", true, kNotFound},
      // Code 1 in the text to find meets the masked characters.
      {"abcdef", 3, "\x01\x01", true, 0},
      {"abcdef", 3, "\x01\x01\x01\x01", true, kNotFound},
      {"abcdef", 3, "\x01\x01\x64", true, 1},
      {"abcdef", 3, "\x01\x64", false, 2},
      {"abcdef", 3, "\x01\x65", false, kNotFound},
      {"ab\x01\x01z", 2, "\x01\x01\x01z", true, 1},
      {"ab\x01z", 0, "\x01z", true, 2},
      {"ab", 5, "\x01", true, 0}, // a selection end beyond the text masks all of it
  };
  for (const FindCase& c : cases) {
    const std::string context = testing::PrintToString(c.text) + " masked " +
                                std::to_string(c.masked) + " find " +
                                testing::PrintToString(c.what);
    EXPECT_EQ(literalfindnext(c.text, c.masked, c.what, c.matchcase), c.expected) << context;
    for (const enginetest::Cut& cut : everycut(c.text))
      EXPECT_EQ(engine::findnext(cut.text(), c.masked, c.what, c.matchcase), c.expected)
          << context << " cut " << cut.shown();
  }
}

// Random texts over a small alphabet (letters in both cases, code 1, a line break, a letter
// of the upper half) so that matches, near-matches and masked matches are frequent.
TEST(FindNext, EqualsTheLiteralAlgorithm) {
  std::mt19937 rng(90210);
  const std::string alphabet = "aAbB\x01\r\n\xE4";
  auto pick = [&](std::size_t n) {
    std::string s;
    std::uniform_int_distribution<std::size_t> ch(0, alphabet.size() - 1);
    for (std::size_t i = 0; i < n; ++i)
      s += alphabet[ch(rng)];
    return s;
  };
  std::uniform_int_distribution<std::size_t> textlen(0, 40), wordlen(1, 5), coin(0, 3);
  for (int round = 0; round < 4000; ++round) {
    const std::string text = pick(textlen(rng));
    std::string what = pick(wordlen(rng));
    if (coin(rng) == 0 && text.size() > 2) {
      // A piece of the text, sometimes with its start masked by code 1.
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 2)(rng);
      what = text.substr(at, std::min<std::size_t>(wordlen(rng), text.size() - at));
      if (coin(rng) == 0) what[0] = '\x01';
    }
    const std::size_t masked = std::uniform_int_distribution<std::size_t>(0, text.size() + 1)(rng);
    const bool matchcase = coin(rng) < 2;
    // In two pieces at a random place, and in random pieces of at most 1, 2 or 6 bytes.
    const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, text.size())(rng);
    std::vector<enginetest::Cut> cuts = {
        {{std::string_view(text).substr(0, cut), std::string_view(text).substr(cut)}}};
    for (std::size_t maxpiece : {1u, 2u, 6u})
      cuts.push_back({enginetest::randomcut(text, rng, maxpiece)});
    const std::size_t expected = literalfindnext(text, masked, what, matchcase);
    for (const enginetest::Cut& pieces : cuts)
      ASSERT_EQ(engine::findnext(pieces.text(), masked, what, matchcase), expected)
          << pieces.shown() << " masked " << masked << " find " << testing::PrintToString(what)
          << (matchcase ? " case" : " nocase");
  }
}

// Long texts: the word-at-a-time scan, an occurrence across the cut, and far-away matches; also
// in blocks as a panel's model holds them, and in many small pieces.
TEST(FindNext, LongTexts) {
  std::string text(100000, 'x');
  for (std::size_t at : {7u, 40000u, 40001u, 99990u})
    text.replace(at, 4, "NeEd");
  for (bool matchcase : {false, true}) {
    for (const std::string what : {"need", "NeEd", "eed", "d", "xNe"}) {
      for (std::size_t cut : {0u, 40002u, 50000u, 100000u}) {
        const engine::SplitText split{std::string_view(text).substr(0, cut),
                                      std::string_view(text).substr(cut)};
        for (std::size_t masked : {0u, 8u, 40001u, 40004u, 99991u}) {
          EXPECT_EQ(engine::findnext(split, masked, what, matchcase),
                    literalfindnext(text, masked, what, matchcase))
              << what << " cut " << cut << " masked " << masked << " case " << matchcase;
        }
      }
    }
  }
  std::mt19937 rng(4);
  for (std::size_t maxpiece : {3u, 4096u}) {
    const enginetest::Cut cut{enginetest::randomcut(text, rng, maxpiece)};
    for (const std::string what : {"need", "eed", "xNe"})
      for (std::size_t masked : {0u, 8u, 40001u, 99991u})
        EXPECT_EQ(engine::findnext(cut.text(), masked, what, false),
                  literalfindnext(text, masked, what, false))
            << what << " in pieces of up to " << maxpiece << " masked " << masked;
  }
}

} // namespace
