// The operations the window runs over a panel's text as it lies, in the two pieces of its gap
// buffer: each gives what it gives on the whole text, wherever the cut falls.
#include "engine/counting.h"
#include "engine/join.h"
#include "engine/replace.h"
#include "gaptext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using enginetest::everycut;

std::string show(const engine::SplitText& cut) {
  std::string shown(cut.head);
  shown += " | ";
  shown += cut.tail;
  return shown;
}

TEST(SplitText, ReplaceAllGivesThePanelsNewTextOrNothingWithoutAnOccurrence) {
  const struct {
    std::string text, from, to;
    bool matchcase;
    std::optional<std::string> result; // nothing: the panel stays as it is
  } cases[] = {
      {"a,b,c", ",", ";", true, "a;b;c"},
      {"a, b, c", ", ", "", true, "abc"},
      {"a b", " ", "\r\n", true, "a\r\nb"},
      {"x\r\ny\r\n", "\r\n", " | ", true, "x | y | "},
      // Left to right, not overlapping.
      {"aaaa", "aa", "b", true, "bb"},
      {"aaa", "aa", "b", true, "ba"},
      // Case: only A-Z fold, and the text outside a match keeps its case.
      {"Abc aBC abc", "ABC", "x", false, "x x x"},
      {"Abc aBC abc", "ABC", "x", true, std::nullopt},
      {"\xC9t\xE9", "\xE9", "e", false, "\xC9te"},
      // Growing and shrinking texts, and a To that holds From.
      {"ab", "b", "bbbbbbbb", true, "abbbbbbbb"},
      {"abab", "ab", "abab", true, "abababab"},
      // Nothing to replace: no occurrence, a From longer than the text, an empty From.
      {"a,b,c", ";", ",", true, std::nullopt},
      {"ab", "abc", "x", true, std::nullopt},
      {"abc", "", "x", true, std::nullopt},
      {"", "a", "b", true, std::nullopt},
      // Every byte is a character, code 0 and code 1 included.
      {std::string("a\0b\x01", 4), std::string("\0", 1), "-", true, std::string("a-b\x01")},
  };
  for (const auto& c : cases) {
    for (const engine::SplitText& cut : everycut(c.text)) {
      EXPECT_EQ(engine::replaceall(cut, c.from, c.to, c.matchcase), c.result)
          << show(cut) << " '" << c.from << "' -> '" << c.to << "'";
      std::string out = "left over";
      engine::replaceseq(cut, c.from, c.to, c.matchcase, out);
      EXPECT_EQ(out, c.result.value_or(c.text)) << show(cut);
    }
  }
}

TEST(SplitText, LastCharsReadTheEndWhereverItLies) {
  const struct {
    std::string text;
    std::size_t n;
    std::string last;
  } cases[] = {
      {"one\r\n", 2, "\r\n"}, {"one", 2, "ne"},  {"x", 2, "x"},     {"", 2, ""},
      {"abc", 0, ""},         {"abc", 3, "abc"}, {"abc", 9, "abc"}, {"ab\r", 1, "\r"},
  };
  for (const auto& c : cases)
    for (const engine::SplitText& cut : everycut(c.text))
      EXPECT_EQ(cut.lastchars(c.n), c.last) << show(cut) << " n " << c.n;
}

// The counts of the Count command, and the join's source, read in two pieces.
TEST(SplitText, CountsAndJoinsReadBothPiecesAsOneText) {
  const std::string texts[] = {
      "",
      "one two  three",
      "it's a well-known - 'fact'\r\nsecond line\r\n",
      "aaaa aa a",
      "ab\xA0"
      "cd\te\x85",
  };
  const struct {
    std::string word;
    bool matchcase, wholewords;
  } words[] = {{"a", true, false},    {"aa", false, false}, {"aa", true, true},
               {"LINE", false, true}, {"'", true, false},   {"", true, false}};
  for (const std::string& text : texts) {
    for (const engine::SplitText& cut : everycut(text)) {
      EXPECT_EQ(engine::countchars(cut), engine::countchars(text)) << show(cut);
      EXPECT_EQ(engine::countwords(cut), engine::countwords(text)) << show(cut);
      for (const auto& w : words)
        EXPECT_EQ(engine::countword(cut, w.word, w.matchcase, w.wholewords),
                  engine::countword(text, w.word, w.matchcase, w.wholewords))
            << show(cut) << " word '" << w.word << "'";
      for (const std::string destination : {"", "x", "x\r\n"})
        EXPECT_EQ(engine::jointail(destination, cut), engine::jointail(destination, text))
            << show(cut);
    }
  }
}

} // namespace
