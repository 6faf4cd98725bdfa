#include "engine/join.h"

namespace engine {

std::string jointail(std::string_view destination, std::string_view source) {
  constexpr std::string_view kBreak = "\r\n";
  const bool openline = !destination.empty() && !destination.ends_with(kBreak);
  std::string tail;
  tail.reserve(source.size() + kBreak.size());
  if (openline) tail += kBreak;
  tail += source;
  if (!openline) tail += kBreak;
  return tail;
}

} // namespace engine
