/*
 * Converts a typed or stored text into a signed 32-bit integer and gives nothing for any text it
 * cannot take. After the leading blanks, a prefix chooses the hexadecimal path. Otherwise the text
 * takes the signed decimal path.
 */
#include "engine/numparse.h"

namespace engine {

namespace {

int hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

std::optional<std::int32_t> strtoint(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  text.remove_prefix(i);
  if (text.empty()) return std::nullopt;

  // "0x10" fails the first test, since text[0] is '0', and matches the second. A sign before a
  // prefix, as in "-$10", goes down the decimal path and fails on '$'.
  std::size_t hexstart = 0;
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
    hexstart = 1;
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hexstart = 2;
  }
  if (hexstart != 0) {
    if (text.size() == hexstart) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text.substr(hexstart)) {
      int d = hexdigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(d);
      // Checking after every digit keeps value within 64 bits. Leading zeros are free:
      // "$000000001" is 1.
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // A minus sign allows one more, so "-2147483648" parses and "2147483648" does not.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                            : static_cast<std::int64_t>(value));
}

} // namespace engine
