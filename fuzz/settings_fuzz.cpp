// The settings file's reader and writer: any bytes read without a crash, and the readings agree
// with a plain reading of the lines; writing a key changes its reading to what readback()
// promises and no other reading; the bytes written read back the same.
//
// Input: the section's, the key's and the value's length (one byte each), a byte of choices
// (bit 0: the section and key are those of a key the file already holds, the section's length
// byte picking which; bit 1: the value is repeated to beyond kMaxValue), then the section, key
// and value, then the file's bytes.
#include "check.h"
#include "settings/inifile.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using settingsfile::TIniFile;

namespace {

// The plain reading: each line on its own, the first of a key in file order winning.
struct Reading {
  std::string section, key; // as spelled at their first line
  std::string value;        // as on the line, not yet cut
};
using Folded = std::pair<std::string, std::string>;
using Readings = std::map<Folded, Reading>;

std::string_view trimmed(std::string_view s) {
  const std::size_t from = s.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

Readings readings(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  Readings out;
  std::optional<std::string> section;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
      ++end;
    const std::string_view line = trimmed(bytes.substr(at, end - at));
    at = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const std::string_view inner = line.substr(1);
      section = std::string(trimmed(inner.substr(0, inner.find(']'))));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!section || equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, equals));
    if (key.empty()) continue;
    out.emplace(Folded{folded(*section), folded(key)},
                Reading{*section, std::string(key), std::string(trimmed(line.substr(equals + 1)))});
  }
  return out;
}

std::string describe(const Readings& r) {
  std::string out;
  for (const auto& [name, reading] : r)
    out += "  [" + fuzz::quoted(reading.section) + "] " + fuzz::quoted(reading.key) + " = " +
           fuzz::quoted(reading.value) + "\n";
  return out;
}

bool samereadings(const Readings& a, const Readings& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.first == y.first && x.second.value == y.second.value;
  });
}

// The readings the file gives agree with the plain ones, for the first few keys (a lookup costs
// a pass over the file) and a name no key has.
template <class Context>
void checkvalues(const TIniFile& file, const Readings& expected, const Context& context) {
  std::size_t checked = 0;
  for (const auto& [name, reading] : expected) {
    if (++checked > 32) break;
    const std::optional<std::string> value = file.value(reading.section, reading.key);
    FUZZ_CHECK(value && *value == TIniFile::readback(reading.value),
               context() + "reading [" + reading.section + "] " + reading.key + " gave " +
                   (value ? fuzz::quoted(*value) : "nothing"));
    // The cut keeps short values whole and never adds to a long one.
    FUZZ_CHECK(reading.value.size() > settingsfile::kMaxValue ? reading.value.starts_with(*value)
                                                              : *value == reading.value,
               context() + fuzz::quoted(*value));
  }
  FUZZ_CHECK(!file.value("no such\nsection", "k"), context());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const char* p = reinterpret_cast<const char*>(data) + 4;
  std::size_t left = size - 4;
  auto take = [&](std::size_t n) {
    n = std::min(n, left);
    const std::string out(p, n);
    p += n;
    left -= n;
    return out;
  };
  std::string section = take(data[0]);
  std::string key = take(data[1]);
  std::string value = take(data[2]);
  const std::string_view bytes(p, left);
  const std::uint8_t choices = data[3];
  if (choices & 2)
    while (!value.empty() && value.size() <= settingsfile::kMaxValue + 8)
      value += value;

  const Readings before = readings(bytes);
  if ((choices & 1) && !before.empty()) {
    auto it = before.begin();
    std::advance(it, data[0] % before.size());
    section = it->second.section;
    key = it->second.key;
  }
  TIniFile file(bytes);
  const std::string read = file.bytes();
  std::string written;
  // What went in and what came out, for a report.
  const auto context = [&] {
    return "file " + fuzz::quoted(bytes) + "\nreadings\n" + describe(before) + "read as " +
           fuzz::quoted(read) + "\nwriting [" + fuzz::quoted(section) + "] " + fuzz::quoted(key) +
           " = " + fuzz::quoted(value) + "\nwrote " + fuzz::quoted(written) + "\n";
  };
  // Written as read: the lines the same, every line end CR LF.
  FUZZ_CHECK(TIniFile(read).bytes() == read, context());
  FUZZ_CHECK(samereadings(readings(read), before), context());
  checkvalues(file, before, context);

  const bool storable = TIniFile::storablename(section, true) && TIniFile::storablename(key, false);
  FUZZ_CHECK(file.write(section, key, value) == storable, context());
  written = file.bytes();
  if (!storable) {
    FUZZ_CHECK(written == read, context());
    return 0;
  }

  // Every other reading unchanged, this one what readback() says; the file read again the same.
  const Readings after = readings(written);
  Readings expected = before;
  std::string line = value;
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  expected[{folded(section), folded(key)}].value = std::string(trimmed(line));
  FUZZ_CHECK(samereadings(after, expected), context() + "readings now\n" + describe(after));
  const TIniFile again(written);
  FUZZ_CHECK(again.bytes() == written, context());
  FUZZ_CHECK(file.value(section, key) == TIniFile::readback(value), context());
  FUZZ_CHECK(again.value(section, key) == TIniFile::readback(value), context());
  checkvalues(again, after, context);
  return 0;
}
