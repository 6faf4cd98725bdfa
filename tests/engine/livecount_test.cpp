#include "engine/counting.h"
#include "engine/livecount.h"
#include "gaptext.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using enginetest::GapText;

struct WordCase {
  std::string word;
  bool matchcase;
  bool wholewords;
};

struct Alphabet {
  const char* name;
  std::string chars;
  std::vector<std::string> words;
};

// Alphabets dense in what the rules are about: separators, glue, line breaks, the letters of
// the words counted (so occurrences overlap and crowd), and capitals for the case fold.
const std::vector<Alphabet>& alphabets() {
  static const std::vector<Alphabet> list = {
      {"glue and separators", " '-a.\r\n", {"a", "'", "-", "a-", "'a'"}},
      {"overlapping", "aAb b", {"a", "aa", "ab", "aba", "abab", "A"}},
      {"dense ones", "aaaaA ", {"a", "aa", "aaa", "Aa"}},
      {"english-like", "theTHE me\r\n'-,", {"the", "The", "he", "e", "them", "t"}},
      {"everything", std::string("xa A'-\r\n\xa7\xb0\t\x01\xff", 14), {"a", "x-", "'", "a a"}},
  };
  return list;
}

std::string randomtext(std::mt19937& rng, const std::string& chars, std::size_t len) {
  std::uniform_int_distribution<std::size_t> pick(0, chars.size() - 1);
  std::string text;
  for (std::size_t i = 0; i < len; ++i)
    text.push_back(chars[pick(rng)]);
  return text;
}

// Runs random edits (insertions, deletions, replacements, anywhere, at the ends in particular)
// and checks after each that every live count equals the full count of the whole text.
void runedits(const Alphabet& alphabet, unsigned seed, int steps) {
  std::mt19937 rng(seed);
  auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };

  GapText text(randomtext(rng, alphabet.chars, below(120)));
  std::vector<WordCase> cases;
  for (const std::string& w : alphabet.words)
    for (bool mc : {false, true})
      for (bool ww : {false, true})
        cases.push_back({w, mc, ww});
  engine::LiveCounter cw;
  std::vector<engine::LiveCounter> counters(cases.size());

  for (int step = 0; step <= steps; ++step) {
    if (step > 0) {
      const std::size_t n = text.size();
      std::size_t pos = below(n);
      const int where = static_cast<int>(below(9));
      if (where == 0) pos = 0;
      if (where == 1) pos = n;
      std::size_t len = 0;
      std::string added;
      switch (below(3)) {
      case 0: // insertion, usually a keystroke
        added = randomtext(rng, alphabet.chars, below(3) == 0 ? below(12) : 1);
        break;
      case 1: // deletion
        len = std::min(n - pos, below(3) == 0 ? below(12) : 1);
        break;
      default: // replacement
        len = std::min(n - pos, below(6));
        added = randomtext(rng, alphabet.chars, below(6));
      }
      text.replace(pos, len, added);
      if (below(4) == 0) text.movegap(below(text.size()));
    }

    const std::string whole = text.whole();
    const engine::SplitText pieces = text.pieces();
    const engine::TextEdit* edit = step > 0 ? &text.lastedit() : nullptr;
    const auto got = cw.charswords(pieces, text.serial(), edit);
    ASSERT_EQ(got.chars, engine::countchars(whole)) << "step " << step << " text [" << whole << "]";
    ASSERT_EQ(got.words, engine::countwords(whole)) << "step " << step << " text [" << whole << "]";
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const WordCase& c = cases[i];
      ASSERT_EQ(counters[i].word(pieces, text.serial(), edit, c.word, c.matchcase, c.wholewords),
                engine::countword(whole, c.word, c.matchcase, c.wholewords))
          << "step " << step << " word [" << c.word << "] matchcase " << c.matchcase
          << " wholewords " << c.wholewords << " text [" << whole << "] last edit at "
          << text.lastedit().pos << " removed [" << text.lastedit().removed << "] added "
          << text.lastedit().added;
    }
  }
}

TEST(LiveCount, RandomEditsMatchFullCounts) {
  for (const Alphabet& alphabet : alphabets()) {
    SCOPED_TRACE(alphabet.name);
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      runedits(alphabet, seed, 400);
      if (HasFatalFailure()) return;
    }
  }
}

// The texts below are kept inconsistent on purpose: the counter is handed a text whose far
// part differs from what it counted before, so the result tells whether it recounted the whole
// text or only the edit's neighbourhood.
struct Staged {
  std::string before = std::string(2000, 'x') + " the a " + std::string(2000, 'y');
  std::string after = "the " + before; // an insertion of "the " at 0
  std::string tampered = after + " the the the";
  engine::TextEdit edit{0, "", 4, 2};
};

TEST(LiveCount, EditIsCountedFromItsNeighbourhood) {
  const Staged s;
  engine::LiveCounter cw;
  engine::LiveCounter sub;
  engine::LiveCounter whole;
  cw.charswords({s.before, {}}, 1, nullptr);
  sub.word({s.before, {}}, 1, nullptr, "the", false, false);
  whole.word({s.before, {}}, 1, nullptr, "the", false, true);

  const engine::SplitText tampered{s.tampered, {}};
  const auto got = cw.charswords(tampered, 2, &s.edit);
  EXPECT_EQ(got.chars, engine::countchars(s.after));
  EXPECT_EQ(got.words, engine::countwords(s.after));
  EXPECT_EQ(sub.word(tampered, 2, &s.edit, "the", false, false), 2u);
  EXPECT_EQ(whole.word(tampered, 2, &s.edit, "the", false, true), 2u);
}

TEST(LiveCount, MissedEditChangedWordOrNoEditCountsEverything) {
  const Staged s;
  const engine::SplitText tampered{s.tampered, {}};
  const std::uint64_t all = engine::countword(s.tampered, "the", false, false);
  ASSERT_EQ(all, 5u);

  // A version was skipped: the edit does not lead from what the counter holds.
  engine::LiveCounter skipped;
  skipped.word({s.before, {}}, 1, nullptr, "the", false, false);
  engine::TextEdit later = s.edit;
  later.serial = 3;
  EXPECT_EQ(skipped.word(tampered, 3, &later, "the", false, false), all);
  engine::LiveCounter skippedcw;
  skippedcw.charswords({s.before, {}}, 1, nullptr);
  EXPECT_EQ(skippedcw.charswords(tampered, 3, &later).words, engine::countwords(s.tampered));

  // The edit's serial disagrees with the version passed.
  engine::LiveCounter mismatched;
  mismatched.word({s.before, {}}, 1, nullptr, "the", false, false);
  EXPECT_EQ(mismatched.word(tampered, 2, &later, "the", false, false), all);

  // Another word or other options: the cached count belongs to something else.
  for (const WordCase& c : {WordCase{"THE", false, false}, WordCase{"the", true, false},
                            WordCase{"the", false, true}, WordCase{"he", false, false}}) {
    engine::LiveCounter changed;
    changed.word({s.before, {}}, 1, nullptr, "the", false, false);
    EXPECT_EQ(changed.word(tampered, 2, &s.edit, c.word, c.matchcase, c.wholewords),
              engine::countword(s.tampered, c.word, c.matchcase, c.wholewords))
        << c.word << " " << c.matchcase << " " << c.wholewords;
  }

  // No edit, or after invalidate().
  engine::LiveCounter noedit;
  noedit.word({s.before, {}}, 1, nullptr, "the", false, false);
  EXPECT_EQ(noedit.word(tampered, 2, nullptr, "the", false, false), all);
  engine::LiveCounter forgot;
  forgot.word({s.before, {}}, 1, nullptr, "the", false, false);
  forgot.invalidate();
  EXPECT_EQ(forgot.word(tampered, 2, &s.edit, "the", false, false), all);
}

TEST(LiveCount, WholeTextReplacedAndEmptied) {
  // Large edits, such as setting a new text or deleting everything, stay exact.
  GapText text("the cat sat on the mat");
  engine::LiveCounter cw;
  engine::LiveCounter sub;
  cw.charswords(text.pieces(), text.serial(), nullptr);
  sub.word(text.pieces(), text.serial(), nullptr, "at", true, false);

  text.replace(0, text.size(), "a bat, a hat\r\nand that");
  EXPECT_EQ(cw.charswords(text.pieces(), text.serial(), &text.lastedit()).words, 6u);
  EXPECT_EQ(sub.word(text.pieces(), text.serial(), &text.lastedit(), "at", true, false), 3u);

  text.replace(0, text.size(), "");
  const auto empty = cw.charswords(text.pieces(), text.serial(), &text.lastedit());
  EXPECT_EQ(empty.chars, 0u);
  EXPECT_EQ(empty.words, 0u);
  EXPECT_EQ(sub.word(text.pieces(), text.serial(), &text.lastedit(), "at", true, false), 0u);
}

TEST(SplitText, CopyAcrossTheCut) {
  const engine::SplitText text{"abc", "defg"};
  for (std::size_t pos = 0; pos <= text.size(); ++pos)
    for (std::size_t len = 0; pos + len <= text.size(); ++len) {
      std::string out = ">";
      text.copy(pos, len, out);
      std::string expected = ">";
      expected.append(std::string_view("abcdefg").substr(pos, len));
      EXPECT_EQ(out, expected) << pos << " " << len;
    }
}

} // namespace
