/*
 * Turns conversion pairs between their stored form, one or two decimal codes joined by "&", and
 * their characters, and names those characters for messages. Each damaged stored value goes to the
 * caller's sink, which shows the message and is asked to end the program.
 */
#include "engine/pairs.h"

#include "engine/numparse.h"

#include <optional>

namespace engine {

namespace {

void damaged(PairErrorSink& errors) {
  errors.report(kDamagedIniMessage);
  errors.requesttermination();
}

// Only the low eight bits are kept: 321 and 65 both give 'A', and -1 gives byte FF.
char lowbyte(std::int32_t value) {
  return static_cast<char>(static_cast<unsigned char>(static_cast<std::uint32_t>(value) & 0xFFu));
}

// Only the characters listed have names. Any other gives an empty view, which describechars
// replaces with the character itself.
std::string_view charname(unsigned char c) {
  switch (c) {
  case 10:
    return "line feed";
  case 13:
    return "carriage return";
  case 32:
    return "space";
  case 34:
    return "double quote";
  case 39:
    return "single quote";
  case 44:
    return "comma";
  case 45:
    return "hyphen";
  case 46:
    return "dot";
  case 47:
    return "slash";
  case 92:
    return "backslash";
  case 95:
    return "underscore";
  default:
    return {};
  }
}

} // namespace

bool decodepair(std::string_view stored, std::string& dest, PairErrorSink& errors) {
  if (stored.empty()) {
    dest.clear();
    return true;
  }
  // A well-formed value is at most two three-digit codes and the "&". Decoding still goes on,
  // so a value that is also unconvertible is reported a second time.
  if (stored.size() > 7) damaged(errors);

  // A leading "&" is not taken as a separator: "&10" goes whole to strtoint, which refuses it.
  const std::size_t amp = stored.find('&');
  if (amp == std::string_view::npos || amp == 0) {
    const std::optional<std::int32_t> code = strtoint(stored);
    if (!code) {
      damaged(errors);
      return false;
    }
    dest.assign(1, lowbyte(*code));
    return true;
  }
  const std::optional<std::int32_t> first = strtoint(stored.substr(0, amp));
  // "65&" fails here, because an empty text is not a number. "65&66&67" fails on "66&67".
  const std::optional<std::int32_t> second =
      first ? strtoint(stored.substr(amp + 1)) : std::nullopt;
  if (!first || !second) {
    damaged(errors);
    return false;
  }
  dest.clear();
  dest.push_back(lowbyte(*first));
  dest.push_back(lowbyte(*second));
  return true;
}

std::string encodepair(std::string_view chars) {
  std::string stored;
  if (chars.empty()) return stored;
  // Codes run 0-255 whatever the sign of char, so "A," becomes "65&44". Characters after the
  // second are dropped.
  stored = std::to_string(static_cast<unsigned char>(chars[0]));
  if (chars.size() >= 2) {
    stored += '&';
    stored += std::to_string(static_cast<unsigned char>(chars[1]));
  }
  return stored;
}

std::string describechars(std::string_view chars) {
  std::string text = "\"";
  if (chars.empty()) {
    text += "no characters";
  } else {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (i > 0) text += "\" and \"";
      const std::string_view name = charname(static_cast<unsigned char>(chars[i]));
      if (name.empty()) {
        text += chars[i];
      } else {
        text += name;
      }
    }
  }
  text += '"';
  return text;
}

} // namespace engine
