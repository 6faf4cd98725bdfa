/*
 * Turns the arguments after the program name into an Options value or a UsageError, and holds the
 * usage and help texts that main prints. The first argument picks the command, or asks for help or
 * the version. The rest are walked once, in order. Files are collected as they come, and each
 * option is looked up among those its command accepts, its value kept as a raw string. After the
 * walk, the encoding and job count are checked, the count command is settled as count or
 * countword, and convert's FROM and TO are decoded with decodeescapes.
 */
#include "cli/options.h"

#include <charconv>
#include <optional>

namespace cli {

namespace {

// Main writes this to standard error right after a usage error's reason.
constexpr std::string_view kUsage =
    "Usage: lexitally-cli count [--encoding E] [--jobs N] [FILE...]\n"
    "       lexitally-cli count --word WORD [--match-case] [--whole-words] [--encoding E]\n"
    "                           [--jobs N] [FILE...]\n"
    "       lexitally-cli convert --from FROM --to TO [--ignore-case] [--encoding E] [FILE]\n"
    "       lexitally-cli --help | --version\n";

// Returned for Command::help, and main writes it to standard output. The counting rules it states
// are carried out by the engine, so it must change when they do.
constexpr std::string_view kHelp =
    "lexitally-cli: Lexitally's counting and conversion for scripts and pipes.\n"
    "\n"
    "Usage: lexitally-cli count [--encoding E] [--jobs N] [FILE...]\n"
    "       lexitally-cli count --word WORD [--match-case] [--whole-words] [--encoding E]\n"
    "                           [--jobs N] [FILE...]\n"
    "       lexitally-cli convert --from FROM --to TO [--ignore-case] [--encoding E] [FILE]\n"
    "       lexitally-cli --help | --version\n"
    "\n"
    "count                 Print for each input its characters, a tab, its words, a tab\n"
    "                      and its name. Characters are all characters except CR and LF.\n"
    "                      A word is a run of characters that are not separators (space,\n"
    "                      CR, LF, !\"#()*+,./:;=?[\\]_{|}~, the section sign and the\n"
    "                      degree sign); an apostrophe or hyphen alone before a separator\n"
    "                      is not a word.\n"
    "count --word WORD     Print for each input the occurrences of WORD, a tab and the\n"
    "                      name, counted as Lexitally's Count command does: occurrences\n"
    "                      inside longer words count, and the character right after an\n"
    "                      occurrence never starts the next one.\n"
    "  --match-case        Tell A-Z from a-z. Otherwise only these 26 letters fold, in\n"
    "                      every encoding: an accented capital matches only itself.\n"
    "  --whole-words       Count the words of the text that equal WORD.\n"
    "  --jobs N            Count N inputs at once (default: one per core); the lines still\n"
    "                      come in the order of the inputs.\n"
    "convert               Write the input to standard output with every occurrence of\n"
    "                      FROM replaced by TO, from left to right, without overlaps. The\n"
    "                      output has the input's encoding and byte order mark.\n"
    "  --from FROM         The sequence to replace: one character or more.\n"
    "  --to TO             Its replacement; may be empty.\n"
    "  --ignore-case       Let A-Z and a-z match each other; copied text keeps its case.\n"
    "\n"
    "--encoding E          How the inputs' bytes are read: auto (the default), utf-8 or\n"
    "                      windows-1252. With auto, a named regular file is UTF-8 when it\n"
    "                      begins with a UTF-8 byte order mark, UTF-16 when it begins with\n"
    "                      a UTF-16 one (read as UTF-8, written back as UTF-16), UTF-8 when\n"
    "                      its well-formed multi-byte characters outnumber its bytes that\n"
    "                      form none, and Windows-1252 otherwise. Standard input and pipes\n"
    "                      are UTF-8 unless they begin with a byte order mark. A mark is\n"
    "                      never counted. In UTF-8, a byte that forms no well-formed\n"
    "                      character counts as one character (its Windows-1252 one) and\n"
    "                      equals only itself.\n"
    "\n"
    "WORD, FROM and TO are UTF-8, as the terminal gives them, and are matched as the\n"
    "same characters in an input of the other encoding; one that Windows-1252 cannot\n"
    "hold matches nothing in a Windows-1252 input, and a TO it cannot hold is refused.\n"
    "In FROM and TO, \\r, \\n, \\t and \\\\ stand for carriage return, line feed, tab and one\n"
    "backslash. A backslash before any other character stays a backslash: \\x is the two\n"
    "characters \\ and x.\n"
    "\n"
    "Inputs are read as raw bytes, without newline translation. Without FILE, or for -,\n"
    "standard input is read, and its line has no name. With two or more inputs a last\n"
    "line gives the totals, named \"total\". Options and FILEs may come in any order after\n"
    "the command; --OPTION=VALUE works as well as --OPTION VALUE; -- ends the options.\n"
    "\n"
    "Exit status: 0 on success; 1 when an input could not be read (the other inputs are\n"
    "still counted) or the output could not be written; 2 for a wrong command line. When\n"
    "the reader of standard output goes away, the program ends quietly, as the standard\n"
    "tools do.\n";

// An argument as the reason shows it: in quotes, with its control characters escaped.
std::string quoted(std::string_view arg) {
  // For example, an argument a, tab, b gives 'a\tb', where \t is two visible characters.
  std::string out = "'";
  out += cli::escapecontrols(arg);
  out += '\'';
  return out;
}

// Reached with only the part before '=' of a --name=value argument, so the value never appears in
// the message.
UsageError unknownoption(std::string_view arg) {
  return {"unknown option " + quoted(arg)};
}

// --help and --version ask for the program's help or version in place of the command, also
// among a command's options.
std::optional<Command> infocommand(std::string_view arg) {
  // -h is the only short form. --version has none.
  if (arg == "--help" || arg == "-h") return Command::help;
  if (arg == "--version") return Command::version;
  return std::nullopt;
}

} // namespace

std::string_view usagetext() {
  return kUsage;
}
std::string_view helptext() {
  return kHelp;
}

// Bytes of 0x80 and above pass unchanged, so a UTF-8 file name stays readable. Only ASCII controls
// are rewritten.
std::string escapecontrols(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (b < 0x20 || b == 0x7F) {
      // High nibble then low nibble: 0x1B becomes \x1B, and 0x7F becomes \x7F.
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Example: backslash, backslash, n decodes to one backslash followed by the letter n. The first
// pair is consumed as an escape, so the n is copied plainly.
std::string decodeescapes(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A lone backslash at the very end has nothing to escape and is copied as it is.
    if (c != '\\' || i + 1 == text.size()) {
      decoded.push_back(c);
      continue;
    }
    switch (text[i + 1]) {
    case 'r':
      decoded.push_back('\r');
      break;
    case 'n':
      decoded.push_back('\n');
      break;
    case 't':
      decoded.push_back('\t');
      break;
    case '\\':
      decoded.push_back('\\');
      break;
    default:
      decoded.push_back('\\');
      // Skipping the ++i below means the following character is examined again as ordinary text.
      // So \q gives a backslash, then q on the next pass.
      continue; // the next character is taken on its own
    }
    // Together with the loop's own ++i, this consumes both the backslash and its letter.
    ++i;
  }
  return decoded;
}

std::variant<Options, UsageError> parseargs(std::span<const char* const> args) {
  // An empty argument list can name no command, so it is refused before anything else.
  if (args.empty()) return UsageError{"missing command"};

  Options options;
  const std::string_view command = args[0];
  // --help or --version in place of the command returns at once, and the arguments after it are
  // not examined.
  if (const std::optional<Command> info = infocommand(command)) {
    options.command = *info;
    return options;
  }
  const bool convert = command == "convert";
  if (!convert && command != "count") {
    // A dash-led first argument such as -x is reported as an unknown option, not as an unknown
    // command.
    if (command.starts_with("-")) return unknownoption(command);
    return UsageError{"unknown command " + quoted(command)};
  }

  std::optional<std::string> word, from, to, encoding, jobs;
  bool optionsended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // "-" is standard input and so a file, not an option. After "--", even dash-led arguments such
    // as -x are file names. Files may come between options.
    if (optionsended || arg == "-" || !arg.starts_with("-")) {
      options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsended = true;
      continue;
    }
    // Help or version wins over the arguments after it, even wrong ones. Errors in earlier
    // arguments have already been returned.
    if (const std::optional<Command> info = infocommand(arg)) {
      options.command = *info;
      return options;
    }

    // --name=value and --name value are both accepted for the options that take a value.
    std::string_view name = arg;
    std::optional<std::string_view> inlinevalue;
    // Only "--" arguments are split, at the first '=', so --from=a=b gives the value a=b. A
    // single-dash argument containing '=' stays whole and ends as an unknown option.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlinevalue = arg.substr(eq + 1);
    }

    // Each accepted name sets exactly one of target or flag. An option of the other command, such
    // as --from under count, falls through to unknown option.
    std::optional<std::string>* target = nullptr;
    bool* flag = nullptr;
    if (!convert && name == "--word")
      target = &word;
    else if (convert && name == "--from")
      target = &from;
    else if (convert && name == "--to")
      target = &to;
    else if (!convert && name == "--match-case")
      flag = &options.matchcase;
    else if (!convert && name == "--whole-words")
      flag = &options.wholewords;
    else if (name == "--encoding")
      target = &encoding;
    else if (!convert && name == "--jobs")
      target = &jobs;
    else if (convert && name == "--ignore-case")
      flag = &options.ignorecase;
    else
      return unknownoption(name);

    // A repeated option is accepted: a later value replaces the earlier one, and a repeated flag
    // simply stays true.
    if (flag != nullptr) {
      if (inlinevalue) return UsageError{"option " + quoted(name) + " takes no value"};
      *flag = true;
    } else if (inlinevalue) {
      *target = std::string(*inlinevalue);
    } else if (i + 1 < args.size()) {
      *target = std::string(args[++i]);
    } else {
      // Reached only when the option is the last argument.
      return UsageError{"option " + quoted(name) + " needs an argument"};
    }
  }

  // The encoding is checked only after the walk, so an unknown option later on the line is
  // reported first.
  if (encoding) {
    if (*encoding == "auto") {
      options.encoding = EncodingChoice::automatic;
    } else if (*encoding == "utf-8") {
      options.encoding = EncodingChoice::utf8;
    } else if (*encoding == "windows-1252") {
      options.encoding = EncodingChoice::windows1252;
    } else {
      return UsageError{"unknown encoding " + quoted(*encoding) + " (auto, utf-8 or windows-1252)"};
    }
  }
  if (jobs) {
    unsigned n = 0;
    // For an unsigned type, from_chars accepts no sign and reports overflow as an error. The end
    // check refuses trailing text such as "4x", while "08" is read as 8.
    const auto [end, ec] = std::from_chars(jobs->data(), jobs->data() + jobs->size(), n);
    if (ec != std::errc() || end != jobs->data() + jobs->size() || n == 0 || n > 1024)
      return UsageError{"--jobs takes a number from 1 to 1024, not " + quoted(*jobs)};
    options.jobs = n;
  }

  // Plain count cannot use the word-only flags. Their presence without --word is a usage error,
  // not ignored.
  if (!convert) {
    if (!word) {
      if (options.matchcase || options.wholewords)
        return UsageError{"--match-case and --whole-words need --word"};
      options.command = Command::count;
      return options;
    }
    // An empty word can only come from "--word=" or an empty separate argument.
    if (word->empty()) return UsageError{"WORD must not be empty"};
    options.command = Command::countword;
    options.word = std::move(*word);
    return options;
  }

  // Missing --from is reported before missing --to.
  if (!from) return UsageError{"missing --from"};
  if (!to) return UsageError{"missing --to"};
  // Escapes are decoded before the empty check. Decoding never empties a non-empty string, so only
  // an empty argument fails it.
  options.from = decodeescapes(*from);
  options.to = decodeescapes(*to);
  if (options.from.empty()) return UsageError{"FROM must not be empty"};
  // Convert reads a single input. With no FILE, main reads standard input.
  if (options.files.size() > 1) return UsageError{"convert takes at most one FILE"};
  options.command = Command::convert;
  return options;
}

} // namespace cli
