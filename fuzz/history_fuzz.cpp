// The history's item and number files: any bytes read without a crash; the lines cover the file
// up to its first NUL, each ended by CR LF, a lone CR or a lone LF (the last one perhaps by the
// end), and what the history writes back of them, CR LF after each, reads as the same lines;
// a number is within its range or nothing, as its first line says, and reads back from the
// form the history writes it in.
//
// Input: two bytes of the number's limit, then the file's bytes.
#include "check.h"
#include "engine/numparse.h"
#include "settings/historyfile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int limit = data[0] << 8 | data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto context = [&] { return fuzz::quoted(bytes); };

  const std::vector<std::string_view> lines = settingsfile::historylines(bytes);
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    FUZZ_CHECK(line.data() == text.data() + at, context() + " line " + std::to_string(i));
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
               context() + " line " + std::to_string(i));
    at += line.size();
    const std::string_view end = text.substr(at, 2);
    if (end == "\r\n") {
      at += 2;
    } else if (!end.empty()) {
      FUZZ_CHECK(end[0] == '\r' || end[0] == '\n', context() + " line " + std::to_string(i));
      ++at;
    } else {
      // Only the last line may end with the file, and only a line with something in it.
      FUZZ_CHECK(i + 1 == lines.size() && !line.empty(), context());
    }
  }
  FUZZ_CHECK(at == text.size(), context() + " lines end at " + std::to_string(at));

  std::string rewritten;
  for (std::string_view line : lines) {
    rewritten += line;
    rewritten += "\r\n";
  }
  const std::vector<std::string_view> again = settingsfile::historylines(rewritten);
  FUZZ_CHECK(again.size() == lines.size(), context());
  for (std::size_t i = 0; i < lines.size(); ++i)
    FUZZ_CHECK(again[i] == lines[i], context() + " line " + std::to_string(i));

  const std::optional<int> number = settingsfile::historynumber(bytes, limit);
  const std::optional<std::int32_t> first =
      lines.empty() ? std::nullopt : engine::strtoint(lines.front());
  const bool inrange = first && *first >= 0 && *first <= limit;
  FUZZ_CHECK(inrange ? number == first : !number,
             context() + " limit " + std::to_string(limit) + " gave " +
                 (number ? std::to_string(*number) : "nothing"));
  if (number) {
    const std::string written = std::to_string(*number) + "\r\n";
    FUZZ_CHECK(settingsfile::historynumber(written, limit) == number, context());
    FUZZ_CHECK(settingsfile::historynumber(written, *number) == number, context());
    FUZZ_CHECK(*number == 0 || !settingsfile::historynumber(written, *number - 1), context());
  }
  return 0;
}
