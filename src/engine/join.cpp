/*
 * Builds the text a join appends: a line break before the source when the destination ends
 * mid-line, otherwise after it; the string_view form wraps its source as one SplitText.
 */
#include "engine/join.h"

namespace engine {

std::string jointail(std::string_view destination, SplitText source) {
  constexpr std::string_view kBreak = "\r\n";
  const bool openline = !destination.empty() && !destination.ends_with(kBreak);
  std::string tail;
  tail.reserve(source.size() + kBreak.size());
  if (openline) tail += kBreak;
  for (std::string_view piece : source.pieces())
    tail += piece;
  // Example: destination "a", source "b" gives "\r\nb"; an empty destination gives "b\r\n".
  if (!openline) tail += kBreak;
  return tail;
}

std::string jointail(std::string_view destination, std::string_view source) {
  return jointail(destination, SplitText{source});
}

} // namespace engine
