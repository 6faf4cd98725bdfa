#include "settings/historyfile.h"

#include "engine/numparse.h"

namespace settingsfile {

std::vector<std::string_view> historylines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::optional<int> historynumber(std::string_view bytes, int limit) {
  // The first line, where historylines would end it. A file without one gives the empty text,
  // which is no number either.
  const std::string_view first =
      bytes.substr(0, bytes.find_first_of(std::string_view("\r\n\0", 3)));
  const std::optional<std::int32_t> number = engine::strtoint(first);
  if (number && *number >= 0 && *number <= limit) return *number;
  return std::nullopt;
}

} // namespace settingsfile
