// lexitally-cli: the text engine for scripts and pipes. Every input is streamed through one
// reused buffer, so memory stays flat however large a file is; the engine's streaming
// counters and replacer give the same results as the whole-text functions wherever a read
// happens to cut the text.
#include "cli/options.h"
#include "cli/rawio.h"
#include "engine/counting.h"
#include "engine/replace.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// A read this size stays in the core's L2 cache while the engine scans it; a 1 MiB read measured
// up to twice as slow end to end on these machines.
constexpr std::size_t kDefaultChunk = 256 * 1024;

// The read size. LEXITALLY_CLI_CHUNK_SIZE (bytes, deliberately not in --help) lets the tests
// shrink it so that a small file crosses many chunk boundaries.
std::size_t chunksize() {
  const char* text = std::getenv("LEXITALLY_CLI_CHUNK_SIZE");
  if (text == nullptr) return kDefaultChunk;
  const std::string_view view(text);
  std::size_t size = 0;
  const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), size);
  if (ec != std::errc() || end != view.data() + view.size() || size == 0 ||
      size > (std::size_t{1} << 30))
    return kDefaultChunk;
  return size;
}

class Buffer {
public:
  explicit Buffer(std::size_t size)
      : data_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}
  std::span<char> span(std::size_t limit) { return {data_.get(), std::min(limit, size_)}; }
  std::span<char> span() { return {data_.get(), size_}; }

private:
  std::unique_ptr<char[]> data_;
  std::size_t size_;
};

void appendnumber(std::string& line, std::uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  line.append(digits, result.ptr);
}

// One output line: the numbers separated by tabs, then the name unless it is standard input.
std::string countline(std::initializer_list<std::uint64_t> numbers, std::string_view name) {
  std::string line;
  bool first = true;
  for (const std::uint64_t n : numbers) {
    if (!first) line.push_back('\t');
    appendnumber(line, n);
    first = false;
  }
  if (name != "-") line.append("\t").append(name);
  line.push_back('\n');
  return line;
}

void reportinput(const cli::InputFile& input) {
  cli::complain(cli::escapecontrols(input.displayname()) + ": " + cli::errortext(input.error()));
}

int reportoutput(const cli::Output& output) {
  cli::complain("standard output: " + cli::errortext(output.error()));
  return kExitFailure;
}

int finishoutput(cli::Output& output, int status) {
  if (!output.close()) return reportoutput(output);
  return status;
}

// Feeds every piece of one input to the counter. False when the input could not be read to
// its end (already reported).
template <typename Counter>
bool feedinput(cli::InputFile& input, Buffer& buffer, Counter& counter) {
  if (input.error() != 0) {
    reportinput(input);
    return false;
  }
  for (;;) {
    const std::string_view piece = input.read(buffer.span());
    if (piece.empty()) break;
    counter.feed(piece);
  }
  if (input.error() != 0) {
    reportinput(input);
    return false;
  }
  return true;
}

std::vector<std::string> inputsof(const cli::Options& options) {
  if (options.files.empty()) return {"-"};
  return options.files;
}

// Lines are written as each input is done, so a pipeline sees results while later files
// are still being read; a dead output stops the run at once.
int runcount(const cli::Options& options, cli::Output& output) {
  const std::vector<std::string> inputs = inputsof(options);
  Buffer buffer(chunksize());
  int status = kExitOk;
  std::uint64_t totalchars = 0, totalwords = 0;
  for (const std::string& name : inputs) {
    cli::InputFile input(name);
    engine::CharWordCounter counter;
    if (!feedinput(input, buffer, counter)) {
      status = kExitFailure;
      continue;
    }
    totalchars += counter.chars();
    totalwords += counter.words();
    if (!output.put(countline({counter.chars(), counter.words()}, name)) || !output.flush())
      return reportoutput(output);
  }
  if (inputs.size() >= 2 && !output.put(countline({totalchars, totalwords}, "total")))
    return reportoutput(output);
  return finishoutput(output, status);
}

int runcountword(const cli::Options& options, cli::Output& output) {
  const std::vector<std::string> inputs = inputsof(options);
  Buffer buffer(chunksize());
  int status = kExitOk;
  std::uint64_t total = 0;
  for (const std::string& name : inputs) {
    cli::InputFile input(name);
    engine::WordOccurrenceCounter counter(options.word, options.matchcase, options.wholewords);
    if (!feedinput(input, buffer, counter)) {
      status = kExitFailure;
      continue;
    }
    const std::uint64_t count = counter.finish();
    total += count;
    if (!output.put(countline({count}, name)) || !output.flush()) return reportoutput(output);
  }
  if (inputs.size() >= 2 && !output.put(countline({total}, "total"))) return reportoutput(output);
  return finishoutput(output, status);
}

// Reading a file while appending our own output to it would never reach its end.
bool sameregularfile(int a, int b) {
  struct stat sa, sb;
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int runconvert(const cli::Options& options, cli::Output& output) {
  cli::InputFile input(options.files.empty() ? std::string("-") : options.files.front());
  if (input.error() != 0) {
    reportinput(input);
    return finishoutput(output, kExitFailure);
  }
  if (sameregularfile(input.fd(), STDOUT_FILENO)) {
    cli::complain(cli::escapecontrols(input.displayname()) + ": input file is output file");
    return finishoutput(output, kExitFailure);
  }

  // A To longer than From makes the output grow; reading less at a time keeps each chunk's
  // output near the buffer size however long To is.
  const std::size_t growth =
      std::max<std::size_t>(1, (options.to.size() + options.from.size() - 1) / options.from.size());
  Buffer buffer(chunksize());
  const std::size_t readsize = std::max<std::size_t>(1, buffer.span().size() / growth);

  engine::SequenceReplacer replacer(options.from, options.to, !options.ignorecase);
  std::string converted;
  converted.reserve(buffer.span().size() + options.to.size() + options.from.size());
  for (;;) {
    const std::string_view piece = input.read(buffer.span(readsize));
    if (piece.empty()) break;
    converted.clear();
    replacer.feed(piece, converted);
    if (!output.put(converted)) return reportoutput(output);
  }
  if (input.error() != 0) {
    // What was converted so far is out already; the failure still decides the status.
    reportinput(input);
    return finishoutput(output, kExitFailure);
  }
  converted.clear();
  replacer.finish(converted);
  if (!output.put(converted)) return reportoutput(output);
  return finishoutput(output, kExitOk);
}

int runtext(std::string_view text, cli::Output& output) {
  if (!output.put(text)) return reportoutput(output);
  return finishoutput(output, kExitOk);
}

} // namespace

int main(int argc, char** argv) {
  // A closed pipe must show up as a failed write (EPIPE), not as a silent death.
  std::signal(SIGPIPE, SIG_IGN);

  const auto parsed =
      cli::parseargs(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    cli::complain(error->reason);
    cli::writestderr(cli::usagetext());
    return kExitUsage;
  }
  const auto& options = std::get<cli::Options>(parsed);
  cli::Output output(STDOUT_FILENO);
  switch (options.command) {
  case cli::Command::help:
    return runtext(cli::helptext(), output);
  case cli::Command::version:
    return runtext(std::string(cli::kProgramName) + " " LEXITALLY_VERSION "\n", output);
  case cli::Command::count:
    return runcount(options, output);
  case cli::Command::countword:
    return runcountword(options, output);
  case cli::Command::convert:
    return runconvert(options, output);
  }
  return kExitUsage;
}
