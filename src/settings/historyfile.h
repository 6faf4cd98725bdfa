#pragma once
// The recent-items history's files as bytes: the item file, one entry a line, and the number
// files, a number on the first line. What a line's bytes mean as text is the window's business.
#include <optional>
#include <string_view>
#include <vector>

namespace settingsfile {

// The lines of a history file: split at CR LF, a lone CR or a lone LF; a last line without a
// line end counts; the file ends at its first NUL byte. The lines point into bytes.
std::vector<std::string_view> historylines(std::string_view bytes);

// A number file's number: its first line as a number (engine::strtoint) within [0, limit].
// Nothing for a file without a first line or with anything else there. The program never
// writes a number outside the range, so one there was put in by hand and is no number either,
// so that no menu or list ever sees it.
std::optional<int> historynumber(std::string_view bytes, int limit);

} // namespace settingsfile
