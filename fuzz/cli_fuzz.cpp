// The companion's command line: any arguments parse to options or a usage error without a
// crash, and what parses keeps the promises the program relies on. The escape decoding: the
// whole input, escaped, decodes back to itself.
//
// Input: the arguments, separated by NUL bytes.
#include "check.h"
#include "cli/options.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace {

std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '\r':
      out += "\\r";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\\':
      out += "\\\\";
      break;
    default:
      out += c;
    }
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> args;
  for (std::size_t start = 0;;) {
    const std::size_t nul = input.find('\0', start);
    args.push_back(input.substr(start, nul == std::string::npos ? nul : nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  if (input.empty()) args.clear();
  std::vector<const char*> argv;
  for (const std::string& a : args)
    argv.push_back(a.c_str());

  const auto parsed = cli::parseargs(argv);
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    FUZZ_CHECK(!error->reason.empty() && error->reason.find('\n') == std::string::npos,
               fuzz::quoted(input) + " gave " + fuzz::quoted(error->reason));
  } else {
    const cli::Options& o = std::get<cli::Options>(parsed);
    const std::string context = fuzz::quoted(input);
    FUZZ_CHECK(!args.empty(), context);
    if (o.command == cli::Command::countword) FUZZ_CHECK(!o.word.empty(), context);
    if (o.command == cli::Command::convert) {
      FUZZ_CHECK(!o.from.empty(), context);
      FUZZ_CHECK(o.files.size() <= 1, context);
    }
    for (const std::string& f : o.files)
      FUZZ_CHECK(
          f == "-" || !f.starts_with("-") ||
              [&] {
                for (const std::string& a : args)
                  if (a == "--") return true;
                return false;
              }(),
          context + " took " + fuzz::quoted(f) + " for a file");
  }

  // Escapes: no decoded text is longer than its source; an escaped text decodes to itself.
  const std::string decoded = cli::decodeescapes(input);
  FUZZ_CHECK(decoded.size() <= input.size(), fuzz::quoted(input));
  FUZZ_CHECK(cli::decodeescapes(escape(input)) == input, fuzz::quoted(input));
  if (input.find('\\') == std::string::npos) FUZZ_CHECK(decoded == input, fuzz::quoted(input));
  return 0;
}
