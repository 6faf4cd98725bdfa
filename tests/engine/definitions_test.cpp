// The engine's documented cases, and the reference implementation held to them too, so that
// the random comparisons in fastpath_test.cpp rest on a checked base.
#include "engine/counting.h"
#include "engine/numparse.h"
#include "engine/pairs.h"
#include "engine/replace.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Runs all 256 byte values through both engine::charclass and ref::charclass. Apostrophe and
// hyphen are glue ('g'), and the listed bytes are separators ('w'). Everything else is a letter
// ('l'), including tab, '&', '%' and the high bytes other than 0xA7 and 0xB0.
TEST(CharClass, SeparatorsGlueAndLetters) {
  // The string is built from a literal, so it holds no NUL byte; find on byte 0 returns npos and
  // byte 0 is expected to be a letter.
  const std::string separators = "\n\r !\"#()*+,./:;=?[\\]_{|}~\xA7\xB0";
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<unsigned char>(c);
    const char expected = (c == '\'' || c == '-')                                      ? 'g'
                          : separators.find(static_cast<char>(c)) != std::string::npos ? 'w'
                                                                                       : 'l';
    // Streaming c names the failing byte value in the message.
    EXPECT_EQ(engine::charclass(ch), expected) << c;
    EXPECT_EQ(ref::charclass(ch), expected) << c;
  }
}

// One text with its expected word count and character count.
struct CountCase {
  std::string text;
  std::uint64_t words;
  std::uint64_t chars;
};

// Characters are every byte except CR and LF, so "line1\r\nline2" gives 10 and "\r\n\r\n" gives 0.
// Glue joins letters into one word, as in "don't" and "well-known". A lone glue byte between
// separators is no word ("a - b" gives 2), but "--" is ("a -- b" gives 3), and a lone "-" or "'"
// counts only when it ends the text.
TEST(Counting, WordsAndCharacters) {
  const std::vector<CountCase> cases = {
      {"", 0, 0},
      {"one two", 2, 7},
      {"  one   two  ", 2, 13},
      {"don't", 1, 5},
      {"well-known", 1, 10},
      {"a - b", 2, 5},
      {"a -b", 2, 4},
      {"a- b", 2, 4},
      {"a -- b", 3, 6},
      {"-", 1, 1},
      {"- ", 0, 2},
      {"' ", 0, 2},
      {"'", 1, 1},
      {"rock 'n' roll", 3, 13},
      {"a\tb", 1, 3},
      {"a,b", 2, 3},
      {"a.b", 2, 3},
      {"a/b", 2, 3},
      {"a&b", 1, 3},
      {"a%b", 1, 3},
      {"line1\r\nline2", 2, 10},
      {"a\xA7"
       "b",
       2, 3},
      {"it's a well-known fact - really", 5, 31},
      {"\r\n\r\n", 0, 0},
      {"-\r\n", 0, 1},
  };
  for (const CountCase& c : cases) {
    // PrintToString quotes the text with escapes, so CR, LF and high bytes stay readable in a
    // failure message.
    EXPECT_EQ(engine::countwords(c.text), c.words) << testing::PrintToString(c.text);
    EXPECT_EQ(engine::countchars(c.text), c.chars) << testing::PrintToString(c.text);
    EXPECT_EQ(ref::countwords(c.text), c.words) << testing::PrintToString(c.text);
    EXPECT_EQ(ref::countchars(c.text), c.chars) << testing::PrintToString(c.text);
  }
}

// One search: the word, whether case must match, whether only whole words count, and the expected
// count.
struct OccurrenceCase {
  std::string text;
  std::string word;
  bool matchcase;
  bool whole;
  std::uint64_t expected;
};

// With whole set, a match must be a word by charclass. Glue joins, so "don" is not found in
// "don't" and "well" is not found in "well-known". Tab is a letter, so "b" is no word in "a\tb".
// An empty word gives 0 in every mode.
TEST(Counting, Occurrences) {
  const std::vector<OccurrenceCase> cases = {
      {"the cat and the hat", "the", false, false, 2},
      {"The theme", "the", false, false, 2},
      {"The theme", "the", true, false, 1},
      {"The theme the", "the", false, true, 2},
      {"The theme the", "the", true, true, 1},
      {"abab", "ab", true, false, 1},
      {"banana", "ana", true, false, 1},
      {"aaa", "a", true, false, 1},
      {"x y x", "x", true, false, 1},
      {"cat", "t", true, false, 0},
      {"b", "b", true, false, 1},
      {"", "x", true, false, 0},
      {"", "x", false, true, 0},
      {"ice cream", "ice cream", true, false, 1},
      {"ice cream", "ice cream", true, true, 0},
      {"no, no,no", "no", false, true, 3},
      {"don't don", "don", true, true, 1},
      {"well-known well", "well", true, true, 1},
      {"word - word", "word", true, true, 2},
      {" - ", "x", true, true, 0},
      {"a - b", "-", true, true, 0},
      {"a -", "-", true, true, 1},
      {"any text", "", true, false, 0},
      {"any text", "", false, true, 0},
      {"a\tb", "b", true, true, 0},
      {"a\tb", "a\tb", true, true, 1},
      // A to Z fold, accented capitals do not: 196 is not 228.
      {"\xC4"
       "bc \xE4"
       "bc",
       "\xE4"
       "bc",
       false, true, 1},
      {"\xC4"
       "bc \xE4"
       "bc",
       "\xE4"
       "bc",
       false, false, 1},
      {"ABC abc", "abc", false, true, 2},
  };
  for (const OccurrenceCase& c : cases) {
    // std::to_string on a bool prints 1 or 0, which labels the two flags.
    const std::string context = testing::PrintToString(c.text) + " / " +
                                testing::PrintToString(c.word) + " mc " +
                                std::to_string(c.matchcase) + " ww " + std::to_string(c.whole);
    EXPECT_EQ(engine::countword(c.text, c.word, c.matchcase, c.whole), c.expected) << context;
    EXPECT_EQ(ref::countword(c.text, c.word, c.matchcase, c.whole), c.expected) << context;
    // countwholeword takes no whole flag, so it is held only to the whole-word rows.
    if (c.whole) {
      EXPECT_EQ(engine::countwholeword(c.text, c.word, c.matchcase), c.expected) << context;
    }
  }
}

// One replacement with the text expected after it.
struct ReplaceCase {
  std::string text;
  std::string from;
  std::string to;
  bool matchcase;
  std::string expected;
};

// Matches are taken left to right and replaced output is not searched again. So "aaa" with "aa"
// gives "ba", and "aa" with "a" to "aa" gives "aaaa". In "two,  three" only the first comma-space
// pair is replaced. Without matchcase, To is inserted as given, whatever the case of the match,
// and only A to Z fold, so "\xC4" stays.
TEST(Replacement, WorkedExamples) {
  const std::vector<ReplaceCase> cases = {
      {"a, b, c", ", ", ",", true, "a,b,c"},
      {"a, b", ", ", ",", true, "a,b"},
      {"a, b", ", ", "", true, "ab"},
      {"x,", ", ", ",", true, "x,"},
      {"a", ", ", ",", true, "a"},
      {"", ", ", ",", true, ""},
      {"aaa", "aa", "b", true, "ba"},
      {"aaaa", "aa", "b", true, "bb"},
      {"aa", "a", "aa", true, "aaaa"},
      {", ", ", ", ",", true, ","},
      {"ab", ", ", ",", true, "ab"},
      {"one, two,  three", ", ", ",", true, "one,two, three"},
      {"Line1\r\nLine2\r\n", "\r\n", ", ", true, "Line1, Line2, "},
      {"AbAB", "ab", "x", true, "AbAB"},
      {"AbAB", "ab", "x", false, "xx"},
      {"AB aB Ab", "ab", "-", false, "- - -"},
      {"\xC4\xE4", "\xE4", "x", false, "\xC4x"},
      {"Keep Case", "e", "E", false, "KEEp CasE"},
      // An empty From leaves the text as it is.
      {"some text", "", "x", true, "some text"},
      {"some text", "", "", false, "some text"},
  };
  for (const ReplaceCase& c : cases) {
    const std::string context = testing::PrintToString(c.text) + " " +
                                testing::PrintToString(c.from) + " -> " +
                                testing::PrintToString(c.to);
    EXPECT_EQ(engine::replaceseq(c.text, c.from, c.to, c.matchcase), c.expected) << context;
    EXPECT_EQ(ref::replaceseq(c.text, c.from, c.to, c.matchcase), c.expected) << context;
  }
}

// Records what decodepair reports.
class RecordingSink : public engine::PairErrorSink {
public:
  // Keeps a copy of each message, so the test can read it after decodepair returns.
  void report(std::string_view message) override { messages.emplace_back(message); }
  // Counted apart from messages, so the test can check that each error brings both a report and a
  // termination request.
  void requesttermination() override { ++terminations; }
  std::vector<std::string> messages;
  int terminations = 0;
};

struct DecodeCase {
  std::string stored;
  std::string expected; // the destination afterwards; it starts as "old"
  int errors;
};

// Stored text is one or two numbers joined by '&', each giving one byte. Only the low byte is
// kept: 300 gives 44 (a comma), -1 gives 0xFF and 256 gives NUL. "$2C" is read as hex. An empty
// string decodes to an empty destination and counts as written. A malformed string leaves the
// destination alone with one error; an overlong one reports one error yet may still decode.
TEST(Pairs, Decode) {
  const std::vector<DecodeCase> cases = {
      {"44&32", ", ", 0},
      {"44", ",", 0},
      {"32", " ", 0},
      {"13&10", "\r\n", 0},
      {"", "", 0},
      {"300", ",", 0},
      {"-1", "\xFF", 0},
      {"256", std::string(1, '\0'), 0},
      {"$2C", ",", 0},
      {"&44", "old", 1},
      {"44&", "old", 1},
      {"44&32&1", "old", 1},
      {"4a", "old", 1},
      {"44 ", "old", 1},
      {"00044&00032", ", ", 1},  // too long, still decoded
      {"44&32&10000", "old", 2}, // too long and unconvertible
      {"x&y", "old", 1},
  };
  for (const DecodeCase& c : cases) {
    RecordingSink sink;
    // A destination still reading "old" shows nothing was written, so no case may decode to "old".
    std::string dest = "old";
    const bool written = engine::decodepair(c.stored, dest, sink);
    EXPECT_EQ(dest, c.expected) << c.stored;
    EXPECT_EQ(written, c.expected != "old") << c.stored;
    EXPECT_EQ(sink.terminations, c.errors) << c.stored;
    // ASSERT stops this case on a wrong count before the messages are compared one by one.
    ASSERT_EQ(sink.messages.size(), static_cast<std::size_t>(c.errors)) << c.stored;
    for (const std::string& m : sink.messages)
      EXPECT_EQ(m, "The ini-file been messed up! Please delete it from program folder.");
  }
}

// encodepair writes the decimal codes of at most the first two bytes joined by '&', so "abc" gives
// "97&98". The grid pairs byte values from 0 up to 255 in steps of 5 and 7, and the trailing 'z'
// must be dropped.
TEST(Pairs, EncodeAndRoundTrip) {
  EXPECT_EQ(engine::encodepair(", "), "44&32");
  EXPECT_EQ(engine::encodepair(","), "44");
  EXPECT_EQ(engine::encodepair("abc"), "97&98");
  EXPECT_EQ(engine::encodepair(""), "");
  EXPECT_EQ(engine::encodepair("\xFF"), "255");
  for (int a = 0; a < 256; a += 5) {
    for (int b = 0; b < 256; b += 7) {
      const std::string chars = {static_cast<char>(a), static_cast<char>(b), 'z'};
      RecordingSink sink;
      std::string dest;
      ASSERT_TRUE(engine::decodepair(engine::encodepair(chars), dest, sink));
      EXPECT_EQ(dest, chars.substr(0, 2));
      EXPECT_TRUE(sink.messages.empty());
    }
  }
  RecordingSink sink;
  std::string dest;
  // Decoding "300" stores 44, and re-encoding yields "44", not "300": only the reduced byte
  // survives.
  engine::decodepair("300", dest, sink);
  EXPECT_EQ(engine::encodepair(dest), "44");
}

TEST(Pairs, Describe) {
  // Known punctuation and control bytes get quoted names, other bytes are quoted as themselves
  // (even a raw tab), and items are joined by " and ".
  EXPECT_EQ(engine::describechars(""), "\"no characters\"");
  EXPECT_EQ(engine::describechars(", "), "\"comma\" and \"space\"");
  EXPECT_EQ(engine::describechars("\r\n"), "\"carriage return\" and \"line feed\"");
  EXPECT_EQ(engine::describechars("a."), "\"a\" and \"dot\"");
  EXPECT_EQ(engine::describechars("a"), "\"a\"");
  EXPECT_EQ(engine::describechars("\t"), "\"\t\"");
  EXPECT_EQ(engine::describechars("\"'-/\\_"),
            "\"double quote\" and \"single quote\" and \"hyphen\" and \"slash\" and "
            "\"backslash\" and \"underscore\"");
}

// Leading blanks are skipped but trailing ones fail. Decimal outside the int32 range fails, while
// hex after "$", "x", "X", "0x" or "0X" takes up to 32 bits and wraps, so "$FFFFFFFF" gives -1. A
// sign before hex, a bare prefix or sign, and empty input all give nullopt.
TEST(Numbers, TextToInteger) {
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
      {"0", 0},
      {"44", 44},
      {"  44", 44},
      {"+7", 7},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$FF", 255},
      {"xff", 255},
      {"X10", 16},
      {"0x1A", 26},
      {"0X1a", 26},
      {"$FFFFFFFF", -1},
      {"$100000000", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"44 ", std::nullopt},
      {"4 4", std::nullopt},
      {"12a", std::nullopt},
      {"-$10", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(engine::strtoint(text), expected) << testing::PrintToString(text);
}

} // namespace
