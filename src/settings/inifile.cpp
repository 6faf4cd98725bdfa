/*
 * Holds an INI file as its lines, without their line ends, and answers reads and edits from them.
 * The constructor splits the bytes into lines, value and write scan the lines from the top with
 * parseline and track which section each line falls in, and bytes joins the lines again with CR
 * LF. Nothing parsed is kept between calls, so a write is seen by the next read, and every line
 * the parser ignores survives a round trip unchanged.
 */
#include "settings/inifile.h"

namespace settingsfile {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isblank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isblank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isblank(s.back()))
    s.remove_suffix(1);
  return s;
}

// Folds only ASCII capitals; any byte from 0x80 up is left alone, so names with other letters
// match only byte for byte.
char folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool samename(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

// The length of the UTF-8 sequence at s[i], or 0 where none starts there.
std::size_t utf8sequence(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF; // the second byte's range, narrowed against overlong
  if (lead >= 0xC2 && lead <= 0xDF) {    // forms, surrogates and values beyond U+10FFFF
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    // For example E0 80 80 is refused here because its second byte is below A0, and ED A0 80
    // because its second byte is above 9F.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

// The first kMaxValue characters: UTF-8 characters where the whole value is valid UTF-8
// (a character is never cut in two), bytes where it is not.
std::string_view cut(std::string_view value) {
  if (value.size() <= kMaxValue) return value;
  std::size_t at = 0, characters = 0, end = 0;
  while (at < value.size()) {
    const std::size_t n = utf8sequence(value, at);
    if (n == 0) return value.substr(0, kMaxValue);
    at += n;
    // end marks where the kMaxValue-th character stops; the loop still runs to the end to learn
    // whether the whole value is valid.
    if (++characters == kMaxValue) end = at;
  }
  // For example, 2048 two-byte characters (4096 bytes) count 2048, and end stops at byte 4094.
  // Only 2047 of them (4094 bytes) would come back whole, since characters is then not above
  // kMaxValue.
  return characters > kMaxValue ? value.substr(0, end) : value;
}

enum class Kind { other, section, key };

struct Parsed {
  Kind kind = Kind::other;
  std::string_view name;
  std::string_view value;
};

Parsed parseline(std::string_view line) {
  const std::string_view text = trimmed(line);
  if (text.empty() || text.front() == ';' || text.front() == '#') return {};
  if (text.front() == '[') {
    const std::string_view inner = text.substr(1);
    // Without a "]", find gives npos and the name runs to the line's end: "[ Count ] x" names
    // Count, and so does "[Count".
    return {Kind::section, trimmed(inner.substr(0, inner.find(']'))), {}};
  }
  // Only the first "=" splits, so "a = b = c" is key a with the value "b = c".
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view name = trimmed(text.substr(0, equals));
  if (name.empty()) return {};
  return {Kind::key, name, trimmed(text.substr(equals + 1))};
}

std::string oneline(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

} // namespace

TIniFile::TIniFile(std::string_view bytes) {
  if (bytes.starts_with(kBom)) {
    bom_ = true;
    bytes.remove_prefix(kBom.size());
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines_.emplace_back(bytes.substr(start));
      break;
    }
    lines_.emplace_back(bytes.substr(start, end - start));
    // A CR is taken together with an LF only when the LF follows it directly, so "a" CR CR LF "b"
    // gives the lines a, an empty one and b. A line end as the last bytes adds no empty last line.
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
}

std::optional<std::string> TIniFile::value(std::string_view section, std::string_view key) const {
  bool inside = false;
  for (const std::string& line : lines_) {
    const Parsed p = parseline(line);
    // Each section line decides anew, so a later section of the same name is searched again. Key
    // lines before the first section are never inside.
    if (p.kind == Kind::section)
      inside = samename(p.name, section);
    else if (inside && p.kind == Kind::key && samename(p.name, key))
      return std::string(cut(p.value));
  }
  return std::nullopt;
}

std::string TIniFile::readstring(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
  std::optional<std::string> found = value(section, key);
  return found ? std::move(*found) : std::string(fallback);
}

bool TIniFile::write(std::string_view section, std::string_view key, std::string_view value) {
  if (!storablename(section, true) || !storablename(key, false)) return false;
  bool inside = false;  // in a section of that name
  bool infirst = false; // in the first of them, where a missing key goes
  bool sectionfound = false;
  // A missing key goes after the last line of the first section that is not blank, so that
  // blank lines between sections stay between them.
  std::size_t insertat = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = parseline(lines_[i]);
    if (p.kind == Kind::section) {
      inside = samename(p.name, section);
      // Only the first section line of the name sets infirst. A later one of the same name is
      // searched for the key, but a new key never goes there.
      infirst = inside && !sectionfound;
      if (infirst) {
        sectionfound = true;
        insertat = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (p.kind == Kind::key && samename(p.name, key)) {
      // The line is rebuilt from the trimmed name as the file spells it, so indentation and blanks
      // around "=" are dropped. The value is stored untrimmed; readback gives what value will then
      // return.
      lines_[i] = std::string(p.name) + '=' + oneline(value);
      return true;
    }
    // Comment lines and lines without "=" also move insertat. Example: [Count], a=1, an empty
    // line, [Convert] gives insertat 2, so the new key goes before the empty line.
    if (infirst && !trimmed(lines_[i]).empty()) insertat = i + 1;
  }
  std::string line = std::string(key) + '=' + oneline(value);
  if (sectionfound) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertat), std::move(line));
  } else {
    lines_.push_back('[' + std::string(section) + ']');
    lines_.push_back(std::move(line));
  }
  return true;
}

std::string TIniFile::bytes() const {
  std::size_t size = bom_ ? kBom.size() : 0;
  for (const std::string& line : lines_)
    size += line.size() + 2;
  std::string out;
  out.reserve(size);
  if (bom_) out += kBom;
  for (const std::string& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string TIniFile::readback(std::string_view written) {
  const std::string line = oneline(written);
  return std::string(cut(trimmed(line)));
}

bool TIniFile::storablename(std::string_view name, bool section) {
  if (name.empty() || name != trimmed(name)) return false;
  if (name.find_first_of("\r\n") != std::string_view::npos) return false;
  // A section name may start with ";", "#" or "[": its line begins with the "[" written before it,
  // so it is still read as a section.
  if (section) return name.find(']') == std::string_view::npos;
  const char first = name.front();
  return first != ';' && first != '#' && first != '[' && name.find('=') == std::string_view::npos;
}

} // namespace settingsfile
