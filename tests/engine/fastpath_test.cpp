// Every instruction-set level of the engine against the plain reference, on random texts made
// to hit the hard places: dense and overlapping matches, runs across 16/32/64-byte blocks,
// every length near a block boundary, every byte value, and texts fed in random pieces.
#include "engine/counting.h"
#include "engine/detail/kernels.h"
#include "engine/replace.h"
#include "levels.h"
#include "reference.h"
#include "streamed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::detail::Level;

// Alphabets: all bytes; the classes that matter at word edges; two letters for dense matches;
// plain prose characters.
const std::vector<std::string> kAlphabets = {
    "", // stands for all 256 byte values
    std::string("a -'A\r\n"),
    std::string("ab"),
    std::string("aA"),
    std::string("the cat,\r\nThE-'x.\t\xA7\xB0\xC4\xE4"),
};

std::string randomtext(std::mt19937& rng, const std::string& alphabet, std::size_t length) {
  std::string text(length, '\0');
  if (alphabet.empty()) {
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& c : text)
      c = static_cast<char>(byte(rng));
    return text;
  }
  // Runs of one character now and then, so that runs cross block edges.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> runlen(1, 90);
  std::size_t i = 0;
  while (i < length) {
    const char c = alphabet[pick(rng)];
    const std::size_t run = (rng() % 8 == 0) ? static_cast<std::size_t>(runlen(rng)) : 1;
    for (std::size_t k = 0; k < run && i < length; ++k)
      text[i++] = c;
  }
  return text;
}

// A word to look for: often a piece of the text itself, sometimes random.
std::string randomword(std::mt19937& rng, const std::string& alphabet, const std::string& text) {
  static const std::size_t kLengths[] = {1, 1, 2, 2, 3, 4, 5, 8, 17, 70};
  const std::size_t length = kLengths[rng() % std::size(kLengths)];
  if (text.size() >= length && rng() % 2 == 0)
    return text.substr(rng() % (text.size() - length + 1), length);
  return randomtext(rng, alphabet, length);
}

std::vector<std::size_t> lengths() {
  std::vector<std::size_t> result;
  for (std::size_t n = 0; n <= 200; ++n)
    result.push_back(n);
  for (std::size_t block = 256; block <= 1024; block += 64)
    for (std::size_t d = 0; d < 5; ++d)
      result.push_back(block + d - 2);
  result.push_back(5000);
  return result;
}

// Cuts text into random pieces, empty and single-character ones included.
std::vector<std::string_view> randompieces(std::mt19937& rng, std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t limit = (rng() % 3 == 0) ? 3 : 150;
    const std::size_t len = std::min<std::size_t>(rng() % (limit + 1), text.size() - i);
    pieces.push_back(text.substr(i, len));
    i += len;
  }
  if (rng() % 2) pieces.push_back(text.substr(text.size()));
  return pieces;
}

class FastPath : public LevelTest {};

TEST_P(FastPath, CharsAndWordsEqualTheDefinition) {
  std::mt19937 rng(1);
  for (const std::string& alphabet : kAlphabets) {
    for (std::size_t n : lengths()) {
      const std::string text = randomtext(rng, alphabet, n);
      ASSERT_EQ(engine::countchars(text), ref::countchars(text)) << testing::PrintToString(text);
      ASSERT_EQ(engine::countwords(text), ref::countwords(text)) << testing::PrintToString(text);
    }
  }
}

TEST_P(FastPath, OccurrencesEqualTheDefinition) {
  std::mt19937 rng(2);
  for (const std::string& alphabet : kAlphabets) {
    for (std::size_t n : lengths()) {
      const std::string text = randomtext(rng, alphabet, n);
      for (int k = 0; k < 3; ++k) {
        const std::string word = randomword(rng, alphabet, text);
        for (bool matchcase : {true, false}) {
          for (bool whole : {false, true}) {
            ASSERT_EQ(engine::countword(text, word, matchcase, whole),
                      ref::countword(text, word, matchcase, whole))
                << "text " << testing::PrintToString(text) << " word "
                << testing::PrintToString(word) << " matchcase " << matchcase << " whole " << whole;
          }
        }
      }
    }
  }
}

TEST_P(FastPath, ReplacementEqualsTheSlidingWindow) {
  std::mt19937 rng(3);
  const std::string tos[] = {"", ",", "xyz", "aa"};
  std::string out = "left over";
  for (const std::string& alphabet : kAlphabets) {
    for (std::size_t n : lengths()) {
      const std::string text = randomtext(rng, alphabet, n);
      const std::string from = randomword(rng, alphabet, text);
      const std::string& to = tos[rng() % std::size(tos)];
      for (bool matchcase : {true, false}) {
        const std::string expected = ref::replaceseq(text, from, to, matchcase);
        ASSERT_EQ(engine::replaceseq(text, from, to, matchcase), expected)
            << "text " << testing::PrintToString(text) << " from " << testing::PrintToString(from)
            << " to " << testing::PrintToString(to);
        engine::replaceseq(text, from, to, matchcase, out);
        ASSERT_EQ(out, expected);
      }
    }
  }
}

// To against From in each of the replacement's cases: within 16 bytes and no longer than From
// (written in place), longer than 16 bytes yet no longer than From, and longer than From. The
// texts are crowded with From and its pieces, so that matches meet the block edges and end at
// the end of the text; they are fed whole and in pieces.
TEST_P(FastPath, ReplacementByLongTo) {
  std::mt19937 rng(7);
  for (std::size_t m : {1, 2, 15, 16, 17, 24, 70}) {
    for (std::size_t tolen : {0, 15, 16, 17, 31, 64, 100}) {
      const std::string from = randomtext(rng, "abA", m);
      const std::string to = randomtext(rng, "<xyz>", tolen);
      for (std::size_t n : {m - 1, m, m + 1, std::size_t{63}, std::size_t{64}, std::size_t{65},
                            std::size_t{130}, std::size_t{1000}}) {
        std::string text;
        while (text.size() < n) {
          switch (rng() % 3) {
          case 0:
            text += from;
            break;
          case 1:
            text += from.substr(0, rng() % m);
            break;
          default:
            text += randomtext(rng, "abA", 1 + rng() % 5);
          }
        }
        text.resize(n);
        for (bool matchcase : {true, false}) {
          const std::string expected = ref::replaceseq(text, from, to, matchcase);
          const std::string context = "text " + testing::PrintToString(text) + " from " +
                                      testing::PrintToString(from) + " to " +
                                      testing::PrintToString(to);
          ASSERT_EQ(engine::replaceseq(text, from, to, matchcase), expected) << context;
          const auto fed = enginetest::stream(randompieces(rng, text), from, to, matchcase, false);
          ASSERT_EQ(fed.replaced, expected) << context;
        }
      }
    }
  }
}

TEST_P(FastPath, PiecesGiveTheWholeTextResults) {
  std::mt19937 rng(4);
  for (const std::string& alphabet : kAlphabets) {
    for (std::size_t n : {0, 1, 2, 3, 7, 64, 65, 130, 700, 3000}) {
      for (int round = 0; round < 6; ++round) {
        const std::string text = randomtext(rng, alphabet, n);
        const std::string word = randomword(rng, alphabet, text);
        const bool matchcase = rng() % 2;
        const bool whole = rng() % 2;
        const std::vector<std::string_view> pieces = randompieces(rng, text);

        const enginetest::Streamed fed = enginetest::stream(pieces, word, "<>", matchcase, whole);
        const std::string context = "text " + testing::PrintToString(text) + " word " +
                                    testing::PrintToString(word) + " matchcase " +
                                    std::to_string(matchcase) + " whole " + std::to_string(whole) +
                                    " pieces " + std::to_string(pieces.size());
        ASSERT_EQ(fed.chars, ref::countchars(text)) << context;
        ASSERT_EQ(fed.words, ref::countwords(text)) << context;
        ASSERT_EQ(fed.occurrences, ref::countword(text, word, matchcase, whole)) << context;
        ASSERT_EQ(fed.replaced, ref::replaceseq(text, word, "<>", matchcase)) << context;
      }
    }
  }
}

// Texts long enough for the replacement's output to grow over many segments.
TEST_P(FastPath, LongTexts) {
  std::mt19937 rng(6);
  for (const std::string& alphabet : {kAlphabets[1], kAlphabets[2], kAlphabets[4]}) {
    const std::string text = randomtext(rng, alphabet, 300000 + rng() % 64);
    for (const std::string& from :
         {text.substr(1000, 1), text.substr(2000, 2), std::string("a-")}) {
      for (const std::string& to : {std::string(""), std::string("#"), std::string("##")}) {
        ASSERT_EQ(engine::replaceseq(text, from, to, false), ref::replaceseq(text, from, to, false))
            << testing::PrintToString(from) << " -> " << testing::PrintToString(to);
      }
      for (bool whole : {false, true})
        EXPECT_EQ(engine::countword(text, from, true, whole),
                  ref::countword(text, from, true, whole));
    }
    EXPECT_EQ(engine::countwords(text), ref::countwords(text));
  }
}

// Two pieces cut at every place, as a gap buffer holds a text.
TEST_P(FastPath, EveryCutOfTwoPieces) {
  std::mt19937 rng(5);
  for (const std::string& alphabet : kAlphabets) {
    const std::string text = randomtext(rng, alphabet, 150);
    const std::string word = randomword(rng, alphabet, text);
    for (bool whole : {false, true}) {
      const std::uint64_t expected = ref::countword(text, word, false, whole);
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        engine::CharWordCounter counts;
        engine::WordOccurrenceCounter occurrences(word, false, whole);
        for (std::string_view piece :
             {std::string_view(text).substr(0, cut), std::string_view(text).substr(cut)}) {
          counts.feed(piece);
          occurrences.feed(piece);
        }
        ASSERT_EQ(counts.words(), ref::countwords(text)) << cut;
        ASSERT_EQ(occurrences.finish(), expected) << cut << " " << testing::PrintToString(word);
      }
    }
  }
}

LEXITALLY_INSTANTIATE_LEVELS(FastPath);

// The dispatcher picks the best level the processor runs, or the one the environment forces
// (ctest runs this test once more under each forced level).
TEST(Dispatch, PicksTheBestSupportedLevelUnlessForced) {
  const Level best = engine::detail::supportedlevel();
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) {
    EXPECT_EQ(best, Level::avx2);
  }
#endif
  const char* forced = std::getenv(engine::detail::kLevelVariable);
  if (forced == nullptr || *forced == '\0') {
    EXPECT_EQ(engine::detail::activelevel(), best);
    return;
  }
  const std::optional<Level> named = engine::detail::parselevel(forced);
  ASSERT_TRUE(named) << engine::detail::kLevelVariable << "=" << forced << " names no level";
  const Level expected = static_cast<int>(*named) <= static_cast<int>(best) ? *named : best;
  EXPECT_EQ(engine::detail::activelevel(), expected);
  EXPECT_EQ(engine::detail::defaultlevel(), expected);
}

TEST(Dispatch, LevelNamesRoundTrip) {
  for (Level level : {Level::portable, Level::ssse3, Level::avx2})
    EXPECT_EQ(engine::detail::parselevel(engine::detail::levelname(level)), level);
  for (const char* wrong : {"", "AVX2", "sse2", "portable ", "best"})
    EXPECT_FALSE(engine::detail::parselevel(wrong)) << wrong;
}

} // namespace
