// What a panel takes from a file: the text before the first NUL and the length it has with
// CR LF line ends, against a literal rewrite of the line ends.
#include "engine/memotext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Every line end written as CR LF, one character at a time.
std::string crlf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST(MemoText, TheTextEndsAtTheFirstNul) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},       {"abc", "abc"},          {"ab\0cd\0"s, "ab"},
      {"\0abc"s, ""}, {"a\r\nb\0"s, "a\r\nb"}, {"\xFF\x01\x80"s, "\xFF\x01\x80"}};
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(engine::filetext(bytes), text) << bytes;
}

TEST(MemoText, LengthWithCrLfLineEnds) {
  const std::vector<std::string> cases = {
      "",     "a",        "\r",      "\n",     "\r\n",  "\n\r",  "a\nb\n",   "a\r\nb\r\n",
      "a\rb", "\r\r\n\n", "x\r\n\r", "\n\n\n", "end\r", "\r\nx", "a\n\rb\r", "\r\r\r\r"};
  for (const std::string& text : cases)
    EXPECT_EQ(engine::crlflength(text), crlf(text).size()) << testing::PrintToString(text);

  // Random line ends among other bytes.
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int round = 0; round < 200; ++round) {
    std::string text(static_cast<std::size_t>(round), 'x');
    for (char& c : text)
      c = "\r\nab\x85\xFF"[pick(rng)];
    EXPECT_EQ(engine::crlflength(text), crlf(text).size()) << testing::PrintToString(text);
  }
}

TEST(MemoText, TheCapacityCountsTheGrownLineEnds) {
  // The machine's own capacity is at least what panels always took.
  EXPECT_GE(engine::memocapacity(), engine::kMemoCapacity);
  engine::setmemocapacity(std::size_t{1} << 20);
  const std::size_t cap = engine::memocapacity();
  EXPECT_TRUE(engine::fitsmemo(std::string(cap, 'a')));
  EXPECT_FALSE(engine::fitsmemo(std::string(cap + 1, 'a')));
  // Half as many LFs fit exactly; one more does not once each is CR LF.
  EXPECT_TRUE(engine::fitsmemo(std::string(cap / 2, '\n')));
  EXPECT_FALSE(engine::fitsmemo(std::string(cap / 2 + 1, '\n')));
  engine::setmemocapacity(0);
}

// A text that arrives in parts, cut anywhere (between CR and LF too), gets the line ends of
// the whole text converted at once.
TEST(MemoText, LineEndsOfATextInParts) {
  std::mt19937 rng(19);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int round = 0; round < 300; ++round) {
    std::string text(static_cast<std::size_t>(round % 60), 'x');
    for (char& c : text)
      c = "\r\nab\x85\xFF"[pick(rng)];
    std::string out;
    engine::CrlfParts parts;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t len = std::uniform_int_distribution<std::size_t>(0, 4)(rng);
      parts.add(std::string_view(text).substr(at, len), out);
      at += len;
    }
    parts.finish(out);
    EXPECT_EQ(out, crlf(text)) << testing::PrintToString(text);
  }
}

TEST(MemoText, TheCapacityFollowsThePhysicalMemory) {
  constexpr std::uint64_t gib = std::uint64_t{1} << 30;
  EXPECT_EQ(engine::capacityformemory(24 * gib), 3 * gib);
  EXPECT_EQ(engine::capacityformemory(256ULL << 20), engine::kMemoCapacity);
}

} // namespace
