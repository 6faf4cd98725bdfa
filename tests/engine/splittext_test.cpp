// The operations the window runs over a panel's text as it lies, in the two pieces of a gap
// buffer or the many blocks of a panel's model: each gives what it gives on the whole text,
// however many pieces there are and wherever the cuts fall.
#include "engine/counting.h"
#include "engine/findnext.h"
#include "engine/join.h"
#include "engine/memotext.h"
#include "engine/replace.h"
#include "gaptext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using enginetest::Cut;
using enginetest::everycut;

std::string joined(const engine::BlockText& text) {
  std::string out;
  for (std::string_view block : text.blocks())
    out += block;
  return out;
}

std::string withcrlf(std::string_view text) {
  std::string out;
  engine::CrlfParts lines;
  lines.add(text, out);
  lines.finish(out);
  return out;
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
    for (const Cut& cut : everycut(c.text)) {
      EXPECT_EQ(engine::replaceall(cut.text(), c.from, c.to, c.matchcase), c.result)
          << cut.shown() << " '" << c.from << "' -> '" << c.to << "'";
      std::string out = "left over";
      engine::replaceseq(cut.text(), c.from, c.to, c.matchcase, out);
      EXPECT_EQ(out, c.result.value_or(c.text)) << cut.shown();
      // Written straight into a panel model: the same text, with its line ends made CR LF.
      const std::optional<engine::BlockText> model =
          engine::replaceallmodel(cut.text(), c.from, c.to, c.matchcase);
      ASSERT_EQ(model.has_value(), c.result.has_value()) << cut.shown();
      if (model) {
        EXPECT_EQ(joined(*model), withcrlf(*c.result)) << cut.shown();
      }
    }
  }
}

// Into a model, a text larger than the slices the replacement runs in, with matches across
// every slice's edge, and a To that brings lone line ends: they come out CR LF.
TEST(SplitText, ReplacementIntoAModelCrossesSlicesAndMakesLineEndsCrlf) {
  std::string text;
  while (text.size() < 1100 * 1024)
    text += "ab|cd|";
  const std::string pieces[] = {text.substr(0, 300001), text.substr(300001)};
  const engine::SplitText split{pieces[0], pieces[1]};
  for (const char* to : {"\n", "\r", "\r\n", ""}) {
    const std::string expected = withcrlf(engine::replaceseq(text, "|", to, true));
    EXPECT_EQ(joined(engine::replacedmodel(split, "|", to, true)), expected) << to;
    EXPECT_EQ(joined(engine::replacedmodel(engine::SplitText(text), "|", to, true)), expected);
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
    for (const Cut& cut : everycut(c.text))
      EXPECT_EQ(cut.text().lastchars(c.n), c.last) << cut.shown() << " n " << c.n;
}

// Reading by position, a byte or a range, from either end and to and fro.
TEST(SplitText, ReadsEveryByteAndRangeWhereverItLies) {
  const std::string text = "ab\r\ncd\xC3\xA9"
                           "f";
  for (const Cut& cut : everycut(text)) {
    const engine::SplitText split = cut.text();
    ASSERT_EQ(split.size(), text.size()) << cut.shown();
    for (std::size_t pos = 0; pos <= text.size(); ++pos)
      for (std::size_t len = 0; pos + len <= text.size(); ++len) {
        std::string out = ">";
        split.copy(pos, len, out);
        std::string expected = ">";
        expected.append(text, pos, len);
        ASSERT_EQ(out, expected) << cut.shown() << " " << pos << " " << len;
      }
    engine::SplitText::Reader reader(split);
    // Backwards from the end, then forwards, then leaping: the reader follows.
    for (std::size_t i = text.size(); i-- > 0;)
      ASSERT_EQ(reader[i], static_cast<unsigned char>(text[i])) << cut.shown() << " at " << i;
    for (std::size_t i = 0; i < text.size(); ++i)
      ASSERT_EQ(split[i], static_cast<unsigned char>(text[i])) << cut.shown() << " at " << i;
    for (std::size_t i : {8u, 0u, 5u, 7u, 1u})
      ASSERT_EQ(reader.from(i).front(), text[i]) << cut.shown() << " at " << i;
    std::size_t filled = 0;
    for (std::string_view piece : cut.pieces)
      filled += piece.empty() ? 0 : 1;
    std::string_view whole;
    EXPECT_EQ(split.single(whole), filled <= 1) << cut.shown();
  }
}

// The counts of the Count command, Find Next, and the join's source, read in pieces.
TEST(SplitText, CountsFindsAndJoinsReadThePiecesAsOneText) {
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
    for (const Cut& cut : everycut(text)) {
      const engine::SplitText split = cut.text();
      EXPECT_EQ(engine::countchars(split), engine::countchars(text)) << cut.shown();
      EXPECT_EQ(engine::countwords(split), engine::countwords(text)) << cut.shown();
      for (const auto& w : words) {
        EXPECT_EQ(engine::countword(split, w.word, w.matchcase, w.wholewords),
                  engine::countword(text, w.word, w.matchcase, w.wholewords))
            << cut.shown() << " word '" << w.word << "'";
        EXPECT_EQ(engine::findnext(split, 1, w.word, w.matchcase),
                  engine::findnext(engine::SplitText(text), 1, w.word, w.matchcase))
            << cut.shown() << " word '" << w.word << "'";
      }
      for (const std::string destination : {"", "x", "x\r\n"})
        EXPECT_EQ(engine::jointail(destination, split), engine::jointail(destination, text))
            << cut.shown();
    }
  }
}

// The same in UTF-8: a character cut between pieces (one byte of it in each of three pieces)
// is one character, and a line break cut between CR and LF is one break.
TEST(SplitText, Utf8CountsReadCharactersCutBetweenPieces) {
  constexpr auto kUtf8 = engine::Encoding::utf8;
  const std::string texts[] = {
      "",
      "caf\xC3\xA9 na\xC3\xAFve\r\n\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80!",
      "\xC3\xA9\xC3\xA9\xA9\xC3 \xC2\xA7-\xC2\xB0 x",
      "\xE2\x80\x99tis \xE2\x80\x94 a\xE2\x80\x94"
      "b",
  };
  const struct {
    std::string word;
    bool matchcase, wholewords;
  } words[] = {{"\xC3\xA9", true, false},
               {"\xA9", true, false},
               {"NA\xC3\xAFVE", false, true},
               {"\xF0\x9F\x98\x80", true, false}};
  for (const std::string& text : texts) {
    for (const Cut& cut : everycut(text)) {
      const engine::SplitText split = cut.text();
      EXPECT_EQ(engine::countchars(split, kUtf8), engine::countchars(text, kUtf8)) << cut.shown();
      EXPECT_EQ(engine::countwords(split, kUtf8), engine::countwords(text, kUtf8)) << cut.shown();
      for (const auto& w : words)
        EXPECT_EQ(engine::countword(split, w.word, w.matchcase, w.wholewords, kUtf8),
                  engine::countword(text, w.word, w.matchcase, w.wholewords, kUtf8))
            << cut.shown() << " word '" << w.word << "'";
    }
  }
}

} // namespace
