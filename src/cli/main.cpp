// lexitally-cli: the text engine for scripts and pipes. Every input is streamed through one
// reused buffer, so memory stays flat however large a file is; the engine's streaming
// counters and replacer give the same results as the whole-text functions wherever a read
// happens to cut the text. Many inputs are counted on every core, one input per worker.
#include "cli/options.h"
#include "cli/rawio.h"
#include "cli/readsize.h"
#include "cli/textstream.h"
#include "engine/counting.h"
#include "engine/replace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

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

std::string inputcomplaint(const cli::InputFile& input) {
  return cli::escapecontrols(input.displayname()) + ": " + cli::errortext(input.error());
}

// A reader that went away ends the program as it ends the standard tools: by SIGPIPE, with
// nothing said. Any other failure to write is reported.
int reportoutput(const cli::Output& output) {
  if (output.error() == EPIPE) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
  cli::complain("standard output: " + cli::errortext(output.error()));
  return kExitFailure;
}

int finishoutput(cli::Output& output, int status) {
  if (!output.close()) return reportoutput(output);
  return status;
}

std::vector<std::string> inputsof(const cli::Options& options) {
  if (options.files.empty()) return {"-"};
  return options.files;
}

// What counting one input gave: its numbers, or the complaint of a failed read.
struct Counted {
  std::uint64_t a = 0, b = 0;
  std::optional<std::string> complaint;
};

template <typename Counter> void feedall(cli::TextSource& source, Counter& counter) {
  for (;;) {
    const std::string_view piece = source.next();
    if (piece.empty()) break;
    counter.feed(piece);
  }
}

Counted countinput(const cli::Options& options, const std::string& name, Buffer& buffer) {
  cli::InputFile input(name);
  cli::TextSource source(input, buffer.span(), options.encoding);
  Counted result;
  if (options.command == cli::Command::count) {
    engine::CharWordCounter counter(source.textencoding());
    feedall(source, counter);
    result.a = counter.chars();
    result.b = counter.words();
  } else {
    // A word that Windows-1252 cannot hold occurs nowhere in Windows-1252 text.
    const std::optional<std::string> word = cli::argumenttext(options.word, source.textencoding());
    engine::WordOccurrenceCounter counter(word.value_or(""), options.matchcase, options.wholewords,
                                          source.textencoding());
    feedall(source, counter);
    result.a = counter.finish();
  }
  if (input.error() != 0) result.complaint = inputcomplaint(input);
  return result;
}

// Counts the inputs on up to `jobs` threads, each with a buffer of its own, and hands the
// results to `done` in the order of the inputs, as soon as each one and those before it are
// in. done returns false to stop: the inputs not started yet are left alone.
template <typename Done>
void countall(const cli::Options& options, const std::vector<std::string>& inputs,
              std::size_t chunk, Done done) {
  // Standard input given twice is read to its end the first time: that order needs one worker.
  const bool stdinput = std::count(inputs.begin(), inputs.end(), "-") >= 2;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      stdinput ? 1 : std::min<std::size_t>(inputs.size(), options.jobs != 0 ? options.jobs : cores);
  if (workers <= 1) {
    Buffer buffer(chunk);
    for (const std::string& name : inputs)
      if (!done(name, countinput(options, name, buffer))) return;
    return;
  }
  std::vector<std::optional<Counted>> results(inputs.size());
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<std::size_t> nextinput{0};
  std::atomic<bool> stop{false};
  std::vector<std::jthread> threads;
  for (std::size_t w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      Buffer buffer(chunk);
      for (std::size_t i = nextinput++; i < inputs.size() && !stop; i = nextinput++) {
        Counted counted = countinput(options, inputs[i], buffer);
        const std::lock_guard lock(mutex);
        results[i] = std::move(counted);
        ready.notify_all();
      }
    });
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return results[i].has_value(); });
    const Counted counted = std::move(*results[i]);
    results[i].reset();
    lock.unlock();
    if (!done(inputs[i], counted)) {
      stop = true;
      return; // the threads finish the inputs they hold and are joined
    }
  }
}

// Lines are written as each input is done, so a pipeline sees results while later files
// are still being read; a dead output stops the run at once.
int runcount(const cli::Options& options, cli::Output& output) {
  const std::vector<std::string> inputs = inputsof(options);
  const bool word = options.command == cli::Command::countword;
  int status = kExitOk;
  bool outputfailed = false;
  std::uint64_t totala = 0, totalb = 0;
  countall(options, inputs, cli::readsize(), [&](const std::string& name, const Counted& c) {
    if (c.complaint) {
      cli::complain(*c.complaint);
      status = kExitFailure;
      return true;
    }
    totala += c.a;
    totalb += c.b;
    const std::string line = word ? countline({c.a}, name) : countline({c.a, c.b}, name);
    outputfailed = !output.put(line) || !output.flush();
    return !outputfailed;
  });
  if (outputfailed) return reportoutput(output);
  if (inputs.size() >= 2 &&
      !output.put(word ? countline({totala}, "total") : countline({totala, totalb}, "total")))
    return reportoutput(output);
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
    cli::complain(inputcomplaint(input));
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
  Buffer buffer(cli::readsize());
  const std::size_t readsize = std::max<std::size_t>(1, buffer.span().size() / growth);
  cli::TextSource source(input, buffer.span(readsize), options.encoding);
  if (input.error() != 0) {
    cli::complain(inputcomplaint(input));
    return finishoutput(output, kExitFailure);
  }
  const engine::Encoding encoding = source.textencoding();
  const std::optional<std::string> from = cli::argumenttext(options.from, encoding);
  const std::optional<std::string> to = cli::argumenttext(options.to, encoding);
  if (!to) {
    cli::complain(cli::escapecontrols(input.displayname()) +
                  ": TO has characters that Windows-1252 cannot hold");
    return finishoutput(output, kExitFailure);
  }
  // A From that Windows-1252 cannot hold matches nothing: the text goes through unchanged.
  engine::SequenceReplacer replacer(from.value_or(""), *to, !options.ignorecase, encoding);
  cli::TextSink sink(output, source.encoding());
  std::string converted;
  for (;;) {
    const std::string_view piece = source.next();
    if (piece.empty()) break;
    converted.clear();
    replacer.feed(piece, converted);
    if (!sink.put(converted)) return reportoutput(output);
  }
  if (input.error() != 0) {
    // What was converted so far is out already; the failure still decides the status.
    cli::complain(inputcomplaint(input));
    return finishoutput(output, kExitFailure);
  }
  converted.clear();
  replacer.finish(converted);
  if (!sink.put(converted) || !sink.finish(source.oddtail())) return reportoutput(output);
  return finishoutput(output, kExitOk);
}

int runtext(std::string_view text, cli::Output& output) {
  if (!output.put(text)) return reportoutput(output);
  return finishoutput(output, kExitOk);
}

} // namespace

int main(int argc, char** argv) {
  // A closed pipe shows up as a failed write (EPIPE), so that buffered output is dealt with
  // in one place; reportoutput then ends the program as SIGPIPE would have.
  std::signal(SIGPIPE, SIG_IGN);

  const auto parsed =
      cli::parseargs(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    cli::complain(error->reason);
    cli::writestderr(cli::usagetext());
    return kExitUsage;
  }
  // Started with standard output closed, the first file opened would take its descriptor and
  // the output would go into that file.
  if (::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
    cli::complain("standard output is closed");
    return kExitFailure;
  }
  const auto& options = std::get<cli::Options>(parsed);
  cli::Output output(STDOUT_FILENO);
  switch (options.command) {
  case cli::Command::help:
    return runtext(cli::helptext(), output);
  case cli::Command::version:
    return runtext(std::string(cli::kProgramName) + " " LEXITALLY_VERSION "\n", output);
  case cli::Command::count:
  case cli::Command::countword:
    return runcount(options, output);
  case cli::Command::convert:
    return runconvert(options, output);
  }
  return kExitUsage;
}
