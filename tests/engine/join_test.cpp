#include "engine/join.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Join, TheSourceFollowsAsNewLines) {
  struct Case {
    std::string destination, source, joined;
  };
  const Case cases[] = {
      // Empty destination: the source and a line break.
      {"", "abc", "abc\r\n"},
      {"", "", "\r\n"},
      // Destination ending with a line break: the source and a line break after it.
      {"abc\r\n", "abc", "abc\r\nabc\r\n"},
      {"one\r\n", "two\r\nthree", "one\r\ntwo\r\nthree\r\n"},
      {"one\r\n", "", "one\r\n\r\n"},
      // Any other destination: a line break, then the source as it is.
      {"one", "two", "one\r\ntwo"},
      {"one", "two\r\n", "one\r\ntwo\r\n"},
      {"one", "", "one\r\n"},
      // Only CR LF ends a line: a lone CR or LF at the end does not.
      {"one\r", "two", "one\r\r\ntwo"},
      {"one\n", "two", "one\n\r\ntwo"},
      // Every byte of the source moves as it is.
      {"x", std::string("\0\xA0\xFF", 3), std::string("x\r\n\0\xA0\xFF", 6)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.destination + engine::jointail(c.destination, c.source), c.joined)
        << "destination '" << c.destination << "', source '" << c.source << "'";
}

} // namespace
