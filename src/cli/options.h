#pragma once
// The command line of lexitally-cli: what to do, with which options, on which inputs.
#include "cli/textstream.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cli {

enum class Command { help, version, count, countword, convert };

struct Options {
  Command command = Command::help;
  // count --word
  std::string word;
  bool matchcase = false;
  bool wholewords = false;
  // convert; from and to hold the bytes after escape decoding
  std::string from;
  std::string to;
  bool ignorecase = false;
  // count and convert
  EncodingChoice encoding = EncodingChoice::automatic;
  // count: inputs counted at once; 0 is one per core
  unsigned jobs = 0;
  // The inputs in the order given; "-" is standard input. Empty means standard input alone.
  std::vector<std::string> files;
};

// Why a command line was refused, in one line (no program name, no newline).
struct UsageError {
  std::string reason;
};

// args excludes the program name.
std::variant<Options, UsageError> parseargs(std::span<const char* const> args);

// \r, \n, \t and \\ become CR, LF, tab and one backslash; a backslash before any other
// character, or at the end, stays as it is.
std::string decodeescapes(std::string_view text);
// Text as a one-line message shows it: CR, LF and tab as \r, \n and \t, any other control
// character as \xHH, so that the message stays one line and the terminal takes none of its
// characters for a command.
std::string escapecontrols(std::string_view text);

std::string_view usagetext();
std::string_view helptext();

} // namespace cli
