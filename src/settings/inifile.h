#pragma once
// The settings file's INI format, read and written as bytes (the file is UTF-8 text; this
// layer never looks inside a value's characters except to cut it, see kMaxValue).
//
// How lines are read:
// - A line ends at CR LF, a lone LF or a lone CR; a UTF-8 byte-order mark before the first
//   line is skipped on reading and written back.
// - A line whose first non-blank character is ";" or "#" is a comment: kept, never read.
// - A line whose first non-blank character is "[" starts a section; its name runs to the first
//   "]" (or the end of the line), blanks at either end dropped; text after the "]" is ignored.
// - Any other line with an "=" is a key of the section above it: the name is the text before
//   the first "=", the value the text after it, each without blanks (spaces, tabs) at either
//   end. A key line before the first section, a line without "=" and a key with an empty name
//   belong to nothing and are only kept.
// - Names match without regard to the case of A-Z. Sections of the same name are one section;
//   the first line of a key in file order is the one read and written, later ones are kept.
// - Quotes have no meaning: a value written with quotes reads back with them.
// - A key present with an empty value reads as the empty text; only a missing key is missing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settingsfile {

// A value reads back to at most this many characters (UTF-8 characters where the value is
// valid UTF-8, bytes otherwise), as the desktop's own profile functions give.
inline constexpr std::size_t kMaxValue = 2047;

class TIniFile {
public:
  TIniFile() = default;
  // Reads any bytes; nothing is ever an error.
  explicit TIniFile(std::string_view bytes);

  // The value of a key, cut to kMaxValue characters; nothing when the section or key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // The value, or fallback when the key is missing.
  std::string readstring(std::string_view section, std::string_view key,
                         std::string_view fallback) const;

  // Writes a key: its line gets the new value where section and key exist (the key keeps its
  // spelling), otherwise the key is added after the section's last line, and the section at
  // the end of the file where it is missing. Every other line stays as it was. A CR or LF in
  // the value cannot be kept on one line and is written as a space. False, and nothing
  // changed, for a name that could not be read back as given (see storablename).
  bool write(std::string_view section, std::string_view key, std::string_view value);

  // The file's bytes: every line followed by CR LF.
  std::string bytes() const;

  // What value() gives for a key after write(section, key, written).
  static std::string readback(std::string_view written);
  // A section or key name that reads back as itself: not empty, no blanks at either end, no
  // line break, not starting with ";", "#" or "["; no "]" in a section name, no "=" in a key.
  static bool storablename(std::string_view name, bool section);

private:
  std::vector<std::string> lines_; // without their line ends
  bool bom_ = false;
};

} // namespace settingsfile
