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
      // Words much longer than the ones counted, so that the whole-word recount starts and
      // stops inside them.
      {"long words", "aaaaaaabbbbbA'- ", {"a", "ab", "ba", "aab", "b'"}},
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

// The piece over and over, to at least size characters.
std::string repeated(std::string_view piece, std::size_t size) {
  std::string text;
  while (text.size() < size)
    text += piece;
  return text;
}

// Live counters for characters and words and for every word of a list, with and without case
// and whole words, checked against full counts.
class Checked {
public:
  explicit Checked(const std::vector<std::string>& words,
                   engine::Encoding encoding = engine::Encoding::windows1252)
      : encoding_(encoding), cw_(encoding) {
    for (const std::string& w : words)
      for (bool mc : {false, true})
        for (bool ww : {false, true})
          cases_.push_back({w, mc, ww});
    counters_.assign(cases_.size(), engine::LiveCounter(encoding));
  }

  // Every live count of text must equal the full count of the whole text; edited: the counters
  // are told the text's last edit (else they count from nothing).
  void check(const GapText& text, bool edited, int step) {
    const std::string whole = text.whole();
    const engine::SplitText pieces = text.pieces();
    const engine::TextEdit* edit = edited ? &text.lastedit() : nullptr;
    const engine::TextEdit& last = text.lastedit();
    const std::string shown =
        whole.size() <= 200 ? whole : std::to_string(whole.size()) + " characters";
    const auto got = cw_.charswords(pieces, text.serial(), edit);
    ASSERT_EQ(got.chars, engine::countchars(whole, encoding_))
        << "step " << step << " text [" << shown << "]";
    ASSERT_EQ(got.words, engine::countwords(whole, encoding_))
        << "step " << step << " text [" << shown << "]";
    for (std::size_t i = 0; i < cases_.size(); ++i) {
      const WordCase& c = cases_[i];
      ASSERT_EQ(counters_[i].word(pieces, text.serial(), edit, c.word, c.matchcase, c.wholewords),
                engine::countword(whole, c.word, c.matchcase, c.wholewords, encoding_))
          << "step " << step << " word [" << c.word << "] matchcase " << c.matchcase
          << " wholewords " << c.wholewords << " text [" << shown << "] last edit at " << last.pos
          << " removed " << last.removed.size() << " [" << last.removed.substr(0, 40) << "] added "
          << last.added << " in " << pieces.pieces().size() << " pieces";
    }
  }

private:
  engine::Encoding encoding_;
  std::vector<WordCase> cases_;
  engine::LiveCounter cw_;
  std::vector<engine::LiveCounter> counters_;
};

// Runs random edits (insertions, deletions, replacements, anywhere, at the ends in particular)
// and checks after each that every live count equals the full count of the whole text.
void runedits(const Alphabet& alphabet, unsigned seed, int steps, GapText::Layout layout,
              engine::Encoding encoding = engine::Encoding::windows1252) {
  std::mt19937 rng(seed);
  auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };

  GapText text(randomtext(rng, alphabet.chars, below(120)), layout, seed);
  Checked counts(alphabet.words, encoding);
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
    counts.check(text, step > 0, step);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(LiveCount, RandomEditsMatchFullCounts) {
  for (const Alphabet& alphabet : alphabets()) {
    SCOPED_TRACE(alphabet.name);
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      for (const auto layout : {GapText::Layout::gap, GapText::Layout::blocks}) {
        runedits(alphabet, seed, 400, layout);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// UTF-8 text edited a byte or a few at a time: lead bytes typed before continuation bytes,
// one byte of a sequence deleted, characters split and joined, the section and degree signs
// made and unmade, and odd bytes everywhere.
TEST(LiveCount, Utf8EditsSplittingAndJoiningCharactersMatchFullCounts) {
  const std::vector<Alphabet> utf8 = {
      {"bytes of sequences",
       "a \xC3\xA9\xA7\xC2\xB0\xE6\x97\xA5\xF0\x9F\x98\x80-'\r\n",
       {"\xC3\xA9", "a", "\xA7", "\xC2\xA7", "a\xC2", "\xF0\x9F\x98\x80"}},
      {"dense",
       "\xC3\xA9\xC3\xA9"
       "a",
       {"\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xA9\xC3"}},
  };
  for (const Alphabet& alphabet : utf8) {
    SCOPED_TRACE(alphabet.name);
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      for (const auto layout : {GapText::Layout::gap, GapText::Layout::blocks}) {
        runedits(alphabet, seed, 400, layout, engine::Encoding::utf8);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Texts shaped against counting from the edit, large enough that the counter's budget for the
// edit's neighbourhood runs out on them: one word of many thousand characters, the counted
// word back to back, separators only, one line without breaks. Keystrokes and pastes, at the
// gap (the cut between the two pieces), at the text's ends and elsewhere; after each, every
// count must equal a full count.
struct Shape {
  const char* name;
  std::string text;
  std::string typed; // characters typed and pasted
  std::vector<std::string> words;
};

std::vector<Shape> shapes() {
  std::mt19937 rng(7);
  const std::string base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  return {
      {"one huge word",
       randomtext(rng, base64, 20000),
       base64 + "xyxy  ",
       {"xy", "Xy", "x", "A0", randomtext(rng, "ab", 300)}},
      {"the word back to back",
       std::string(20000, 'a'),
       "aaaaaaaab ",
       {"aa", "a", "aaa", "aaaa", "ab"}},
      {"a pair back to back", repeated("xy", 20000), "xyxyxyz.", {"xy", "xyx", "yx", "y"}},
      {"separators only",
       randomtext(rng, " .,;:!?()[]{}#*+/=~_\xa7\xb0\r\n", 20000),
       " .,\r\nxy-'",
       {"xy", ". ", "'", "-"}},
      {"one line",
       repeated("the cat sat there, then the theme of the day - don't ", 20000),
       "the ,-'x",
       {"the", "he", "t", "-"}},
  };
}

TEST(LiveCount, AdversarialShapesMatchFullCountsAfterEveryEdit) {
  for (const Shape& shape : shapes()) {
    SCOPED_TRACE(shape.name);
    std::mt19937 rng(11);
    auto below = [&](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n)(rng);
    };
    GapText text(shape.text);
    std::size_t cursor = text.size() / 2;
    text.movegap(cursor);
    Checked counts(shape.words);
    for (int step = 0; step <= 300; ++step) {
      if (step > 0) {
        const std::size_t n = text.size();
        cursor = std::min(cursor, n);
        const std::size_t kind = below(19);
        if (kind == 0) cursor = 0;
        if (kind == 1) cursor = n;
        if (kind == 2) cursor = below(n);
        if (kind == 3) { // a paste larger than the budget for the edit's neighbourhood
          text.replace(cursor, 0, randomtext(rng, shape.typed, 300 + below(700)));
        } else if (kind == 4) { // a large block deleted
          text.replace(cursor, std::min(n - cursor, below(900)), "");
        } else if (kind == 5 && cursor > 0) { // Backspace
          text.replace(--cursor, 1, "");
        } else { // a keystroke; the gap is at the cursor, as in an editor
          text.replace(cursor++, 0, randomtext(rng, shape.typed, 1));
        }
      }
      counts.check(text, step > 0, step);
      if (HasFatalFailure()) return;
    }
  }
}

// Where the occurrence scan cannot start afresh near the edit, the counter rescans from a
// point it left before the cursor on its last pass. An edit at every place of the text, before,
// at and after that point, then a key at the cursor: each count must equal a full count.
TEST(LiveCount, EditsAtEveryPlaceThenAKeyAtTheCursor) {
  struct Case {
    const char* name;
    std::string text;
    std::string word;
  };
  const std::string english = repeated("the cat saw a bat. ", 300);
  const std::vector<Case> cases = {
      {"prose then the word back to back", english + std::string(1300, 'a'), "aa"},
      {"prose then one letter", english + std::string(1300, 'a'), "a"},
      {"a pair back to back", repeated("xy", 1600), "xyx"},
  };
  struct Edit {
    const char* name;
    std::size_t len; // characters removed; SIZE_MAX: all to the end
    std::string added;
  };
  const std::vector<Edit> edits = {
      {"insert", 0, "a"}, {"delete", 1, ""}, {"replace", 1, " "}, {"cut the rest", SIZE_MAX, ""}};
  // Cursors a character apart put the scan at every phase of the repeated word at its point.
  for (const Case& c : cases)
    for (std::size_t cursor = c.text.size() - 103; cursor <= c.text.size() - 100; ++cursor)
      for (const Edit& e : edits)
        for (std::size_t pos = 0; pos <= c.text.size(); ++pos) {
          GapText text(c.text);
          text.movegap(cursor);
          engine::LiveCounter counter;
          counter.word(text.pieces(), text.serial(), nullptr, c.word, true, false);
          const std::size_t len = std::min(e.len, c.text.size() - pos);
          text.replace(pos, len, e.added);
          ASSERT_EQ(
              counter.word(text.pieces(), text.serial(), &text.lastedit(), c.word, true, false),
              engine::countword(text.whole(), c.word, true, false))
              << c.name << ", cursor at " << cursor << ", " << e.name << " at " << pos;
          const std::size_t key = std::min(cursor, text.size());
          text.replace(key, 0, c.word.substr(0, 1));
          ASSERT_EQ(
              counter.word(text.pieces(), text.serial(), &text.lastedit(), c.word, true, false),
              engine::countword(text.whole(), c.word, true, false))
              << c.name << ", cursor at " << cursor << ", " << e.name << " at " << pos
              << ", then a key at " << key;
        }
}

// A one-character word is never counted at the last place of a text of two or more
// characters. Tiny texts typed a character at a time, then taken back with Backspace, meet
// that rule on both sides at every length.
TEST(LiveCount, OneCharacterWordAtTheEndOfATinyText) {
  for (const std::string target : {"a", "ba", "aa", "aba", "cat", "bab", "aab"})
    for (const std::string word : {"a", "b", "t", "A"}) {
      GapText text;
      engine::LiveCounter counter;
      counter.word(text.pieces(), text.serial(), nullptr, word, false, false);
      // From the edit, and counted afresh.
      auto check = [&] {
        const std::uint64_t full = engine::countword(text.whole(), word, false, false);
        EXPECT_EQ(counter.word(text.pieces(), text.serial(), &text.lastedit(), word, false, false),
                  full)
            << "[" << text.whole() << "] word " << word;
        EXPECT_EQ(
            engine::LiveCounter().word(text.pieces(), text.serial(), nullptr, word, false, false),
            full)
            << "[" << text.whole() << "] word " << word;
      };
      for (char c : target) {
        text.replace(text.size(), 0, std::string(1, c));
        check();
      }
      while (text.size() > 0) {
        text.replace(text.size() - 1, 1, "");
        check();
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
