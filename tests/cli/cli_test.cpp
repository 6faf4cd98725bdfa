// Runs the built lexitally-cli on small files in a private temporary folder and checks its
// standard output, standard error and exit status; large outputs are checked against the
// engine's whole-text functions.
#include "../engine/reference8.h"
#include "engine/counting.h"
#include "engine/encoding.h"
#include "engine/replace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Filled by run: status from waitpid, out from the capture file only when no other output was
// chosen, and err always from its capture file.
struct Result {
  int status = -1; // exit status, or 128 + signal number when killed
  std::string out;
  std::string err;
};

// Each setter returns the same object, so options chain as in RunOptions().from(a).chunked(1). For
// standard output, run prefers outputfd, then outputpath, then its own capture file.
struct RunOptions {
  fs::path input = "/dev/null";       // standard input
  std::optional<fs::path> outputpath; // standard output into this file instead of a capture
  int outputfd = -1;                  // or into this descriptor
  std::optional<std::size_t> chunk;   // read size override
  bool closedoutput = false;          // standard output closed, as by >&-

  RunOptions& from(const fs::path& path) {
    input = path;
    return *this;
  }
  RunOptions& to(const fs::path& path) {
    outputpath = path;
    return *this;
  }
  RunOptions& tofd(int fd) {
    outputfd = fd;
    return *this;
  }
  RunOptions& chunked(std::optional<std::size_t> size) {
    chunk = size;
    return *this;
  }
};

// Reads in binary mode, so CR LF pairs and NUL bytes come back exactly as they were written.
std::string readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writefile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

class CliTest : public ::testing::Test {
protected:
  // The process id and a random number name the folder, so tests that run side by side each get a
  // folder of their own.
  void SetUp() override {
    std::random_device seed;
    dir_ = fs::temp_directory_path() /
           ("lexitally-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // ReportsInputWithoutPermission leaves a file named locked with no permissions. They are given
    // back before the folder is removed, and every error here is ignored, because the file exists
    // only after that test.
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  fs::path file(const std::string& name, std::string_view text) {
    const fs::path path = dir_ / name;
    writefile(path, text);
    return path;
  }

  // Runs the program in a forked child and waits for it. args leave out the program's name, which
  // run puts first itself.
  Result run(const std::vector<std::string>& args, const RunOptions& options = {}) {
    const fs::path outpath = dir_ / "stdout.capture";
    const fs::path errpath = dir_ / "stderr.capture";
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int in = ::open(options.input.c_str(), O_RDONLY);
      const int out = options.outputfd >= 0 ? options.outputfd
                                            : ::open(options.outputpath.value_or(outpath).c_str(),
                                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Any failure to open a descriptor or to change folder ends the child with 126 before exec.
      // Changing into the test folder lets relative names such as -x resolve there.
      if (in < 0 || out < 0 || err < 0 || ::chdir(dir_.c_str()) != 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      // Closing after the dup2 calls leaves descriptor 1 free, so the next descriptor the program
      // opens may get it.
      if (options.closedoutput) ::close(1);
      // Without an override the variable is removed, so a value from the test's own environment
      // cannot change the default read size.
      if (options.chunk)
        ::setenv("LEXITALLY_CLI_CHUNK_SIZE", std::to_string(*options.chunk).c_str(), 1);
      else
        ::unsetenv("LEXITALLY_CLI_CHUNK_SIZE");
      std::vector<char*> argv;
      std::string program = LEXITALLY_CLI_PATH;
      argv.push_back(program.data());
      // execv takes non-const char pointers, so the arguments are copied into strings the child
      // can hand out.
      std::vector<std::string> copies(args);
      for (std::string& arg : copies)
        argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    Result result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A killed child gets 128 plus its signal, as shells report it, so a death by SIGPIPE reads as
    // 128 + SIGPIPE.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // With outputfd or outputpath set, the output went elsewhere and out stays empty.
    if (options.outputfd < 0 && !options.outputpath) result.out = readfile(outpath);
    result.err = readfile(errpath);
    return result;
  }

  fs::path dir_;
};

// Chunk sizes: the default one, and tiny ones that cut every word and every match.
const std::optional<std::size_t> kChunks[] = {std::nullopt, 1, 2, 3};

TEST_F(CliTest, CountsFilesStandardInputAndTotals) {
  const fs::path a = file("a.txt", "it's a well-known fact - really"); // 31 5
  const fs::path b = file("b.txt", "one two\r\nthree");                // 12 3
  const fs::path empty = file("empty.txt", "");
  const std::string as = a.string(), bs = b.string();
  // Every check runs with the default read size and with reads of 1, 2 and 3 bytes. SCOPED_TRACE
  // shows which chunk size failed, with 0 standing for the default.
  for (const auto chunk : kChunks) {
    SCOPED_TRACE(chunk.value_or(0));
    Result r = run({"count", as}, RunOptions().chunked(chunk));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "31\t5\t" + as + "\n");
    EXPECT_EQ(r.err, "");

    r = run({"count", as, bs}, RunOptions().chunked(chunk));
    EXPECT_EQ(r.status, 0);
    // Several inputs add a total line; a single input has none.
    EXPECT_EQ(r.out, "31\t5\t" + as + "\n12\t3\t" + bs + "\n43\t8\ttotal\n");

    r = run({"count"}, RunOptions().from(a).chunked(chunk));
    EXPECT_EQ(r.status, 0);
    // Standard input is counted without a name.
    EXPECT_EQ(r.out, "31\t5\n");

    // Standard input twice: read to its end the first time, on any number of jobs.
    r = run({"count", "--jobs", "2", "-", "-"}, RunOptions().from(a).chunked(chunk));
    EXPECT_EQ(r.out, "31\t5\n0\t0\n31\t5\ttotal\n");

    // A "-" among file names is standard input, read in its place in the order.
    r = run({"count", "-", bs}, RunOptions().from(a).chunked(chunk));
    EXPECT_EQ(r.out, "31\t5\n12\t3\t" + bs + "\n43\t8\ttotal\n");
  }
  // An empty file counts zero characters and zero words and still prints its name.
  EXPECT_EQ(run({"count", empty.string()}).out, "0\t0\t" + empty.string() + "\n");
  // Bytes are bytes: no newline translation, NUL and high bytes are letters, 167 separates.
  const Result raw =
      run({"count"}, RunOptions().from(file("raw.bin", std::string("a\0b\r\r\n\xa7\xe9", 8))));
  EXPECT_EQ(raw.out, "5\t2\n");
}

TEST_F(CliTest, CountsOneWordWithItsOptions) {
  struct Case {
    std::string text, word;
    std::vector<std::string> flags;
    std::string expected;
  };
  // Each case runs with every chunk size, so tiny reads split the word being counted and the text
  // around it.
  const std::vector<Case> cases = {
      {"The theme the", "the", {}, "3"},
      {"The theme the", "the", {"--match-case"}, "2"},
      {"The theme the", "the", {"--whole-words"}, "2"},
      {"The theme the", "the", {"--whole-words", "--match-case"}, "1"},
      {"abab", "ab", {"--match-case"}, "1"},
      {"cat", "t", {"--match-case"}, "0"},
      {"b", "b", {}, "1"},
      {"ice cream", "ice cream", {}, "1"},
      {"ice cream", "ice cream", {"--whole-words"}, "0"},
      {"a - b", "-", {"--whole-words"}, "0"},
      {"a -", "-", {"--whole-words"}, "1"},
      {"", "x", {}, "0"},
  };
  for (const Case& c : cases) {
    const fs::path input = file("word.txt", c.text);
    for (const auto chunk : kChunks) {
      std::vector<std::string> args = {"count", "--word", c.word};
      args.insert(args.end(), c.flags.begin(), c.flags.end());
      const Result r = run(args, RunOptions().from(input).chunked(chunk));
      EXPECT_EQ(r.out, c.expected + "\n")
          << c.word << " in '" << c.text << "', chunk " << chunk.value_or(0);
      EXPECT_EQ(r.status, 0);
    }
  }

  const fs::path a = file("a.txt", "the cat and the hat");
  const fs::path b = file("b.txt", "The theme");
  // The option may follow a file name and take its value after "="; with --word, each line holds
  // only the count and the name.
  const Result r = run({"count", a.string(), "--word=the", b.string()});
  EXPECT_EQ(r.out, "2\t" + a.string() + "\n2\t" + b.string() + "\n4\ttotal\n");
}

TEST_F(CliTest, ConvertsWithEscapesAndIgnoreCase) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
    std::string expected;
  };
  // Matches are found from left to right without overlap, and the replacement is not searched
  // again: "aaa" with aa to b gives ba, and "aa" with a to aa gives aaaa.
  const std::vector<Case> cases = {
      {"a, b, c", {"--from", ", ", "--to", ","}, "a,b,c"},
      {"a, b", {"--from", ", ", "--to", ""}, "ab"},
      {"aaa", {"--from", "aa", "--to", "b"}, "ba"},
      {"aa", {"--from", "a", "--to", "aa"}, "aaaa"},
      {"Line1\r\nLine2\r\n", {"--from", "\\r\\n", "--to", ", "}, "Line1, Line2, "},
      {"a\tb\nc", {"--from", "\\t", "--to", "\\\\"}, "a\\b\nc"},
      {"a\nb", {"--from=\\n", "--to=\\r\\n"}, "a\r\nb"},
      // A backslash before anything else is itself, and so is a trailing one.
      {"a\\yb\\", {"--from", "\\y", "--to", "-"}, "a-b\\"},
      {"a\\", {"--from", "\\", "--to", "/"}, "a/"},
      {"one and two and three", {"--from", " and ", "--to", "+"}, "one+two+three"},
      {"AbAB", {"--from", "ab", "--to", "x"}, "AbAB"},
      {"AbAB", {"--from", "ab", "--to", "x", "--ignore-case"}, "xx"},
      {"Caf\xc9 caf\xe9", {"--from", "CAF\xc9", "--to", "-", "--ignore-case"}, "- caf\xe9"},
  };
  for (const Case& c : cases) {
    const fs::path input = file("in.txt", c.text);
    for (const auto chunk : kChunks) {
      std::vector<std::string> args = {"convert"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      Result r = run(args, RunOptions().from(input).chunked(chunk));
      EXPECT_EQ(r.out, c.expected) << c.args[1] << ", chunk " << chunk.value_or(0);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      // The same conversion, with the file named on the command line instead of given on standard
      // input, must give the same bytes.
      args.push_back(input.string());
      EXPECT_EQ(run(args, RunOptions().chunked(chunk)).out, c.expected);
    }
  }
  // A "-" as the file argument reads standard input.
  const fs::path input = file("dash.txt", "x, y");
  EXPECT_EQ(run({"convert", "--from", ", ", "--to", ";", "-"}, RunOptions().from(input)).out,
            "x;y");
}

// A text dense in everything the counts and the replacement care about, so that words,
// lone glue characters, matches and CR LF pairs fall across every chunk boundary.
std::string randomtext(std::size_t size, unsigned seed) {
  static const std::vector<std::string> pieces = {
      "the", "The", "THE", "theme", "ab",   "abab", "a",    "t",   " ",
      " ",   "  ",  ", ",  ",",     "\r\n", "\r",   "\n",   "-",   "'",
      " - ", "'n'", "\t",  ".",     "\xa7", "\xb0", "\xc4", "\xe4"};
  // A fixed seed gives the same text on every run, so a failure can be repeated.
  std::mt19937 random(seed);
  // pick can give pieces.size(), one past the last piece, and that value adds one random byte, so
  // any byte value can appear.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size());
  std::string text;
  // The longest piece is five bytes, so size + 8 covers the overshoot of the last piece before
  // resize cuts the text back to size, possibly in the middle of a piece.
  text.reserve(size + 8);
  while (text.size() < size) {
    const std::size_t k = pick(random);
    if (k == pieces.size())
      text.push_back(static_cast<char>(random() & 0xff));
    else
      text += pieces[k];
  }
  text.resize(size);
  return text;
}

void expectsame(const std::string& actual, const std::string& expected, const std::string& what) {
  // EXPECT_TRUE with the sizes, instead of EXPECT_EQ, keeps a mismatch on megabytes of text from
  // printing both texts.
  EXPECT_TRUE(actual == expected) << what << ": " << actual.size() << " bytes, expected "
                                  << expected.size();
}

// Every command on one text, compared with the engine's in-memory results.
void checkagainstengine(const std::function<Result(std::vector<std::string>)>& run,
                        const fs::path& path, const std::string& text, const std::string& what) {
  const std::string name = path.string();
  const std::string counts =
      std::to_string(engine::countchars(text)) + "\t" + std::to_string(engine::countwords(text));
  // The file is named twice, so each number on the total line is twice its count.
  expectsame(run({"count", name, name}).out,
             counts + "\t" + name + "\n" + counts + "\t" + name + "\n" +
                 std::to_string(2 * engine::countchars(text)) + "\t" +
                 std::to_string(2 * engine::countwords(text)) + "\ttotal\n",
             what + " count");

  // Four words, each with both settings of matchcase and wholewords: sixteen runs, each compared
  // with engine::countword.
  for (const std::string word : {"the", "ab", "t", "-"}) {
    for (const bool matchcase : {false, true}) {
      for (const bool wholewords : {false, true}) {
        std::vector<std::string> args = {"count", "--word", word, name};
        if (matchcase) args.push_back("--match-case");
        if (wholewords) args.push_back("--whole-words");
        expectsame(run(args).out,
                   std::to_string(engine::countword(text, word, matchcase, wholewords)) + "\t" +
                       name + "\n",
                   what + " --word " + word + (matchcase ? " mc" : "") + (wholewords ? " ww" : ""));
      }
    }
  }

  struct Conversion {
    std::string from, to, fromarg, toarg;
    bool matchcase;
  };
  // from and to go to the engine as bytes, while fromarg and toarg go to the program in its
  // backslash escapes. A matchcase of false adds --ignore-case.
  const Conversion conversions[] = {
      {", ", ",", ", ", ",", true},     {"\r\n", "\n", "\\r\\n", "\\n", true},
      {"ab", "", "ab", "", true},       {"the", "THE", "the", "THE", false},
      {"t", "tttt", "t", "tttt", true}, // output four times the input where t is dense
  };
  for (const Conversion& c : conversions) {
    std::vector<std::string> args = {"convert", "--from", c.fromarg, "--to", c.toarg, name};
    if (!c.matchcase) args.push_back("--ignore-case");
    expectsame(run(args).out, engine::replaceseq(text, c.from, c.to, c.matchcase),
               what + " convert " + c.fromarg);
  }
}

TEST_F(CliTest, LargeFileMatchesEngineAcrossChunkBoundaries) {
  // Three and a bit default chunks: the last read is short, and the sizes are odd.
  const std::string large = randomtext(3 * 1024 * 1024 + 12345, 7);
  const fs::path largepath = file("large.txt", large);
  checkagainstengine([&](std::vector<std::string> args) { return run(args); }, largepath, large,
                     "large");

  const std::string small = randomtext(20011, 11);
  const fs::path smallpath = file("small.txt", small);
  // The small text is read in chunks of 1, 2, 5 and 4099 bytes, with each size a separate pass
  // over every command.
  for (const std::size_t chunk : {1, 2, 5, 4099}) {
    checkagainstengine(
        [&](std::vector<std::string> args) { return run(args, RunOptions().chunked(chunk)); },
        smallpath, small, "chunk " + std::to_string(chunk));
  }
}

TEST_F(CliTest, RefusesWrongCommandLines) {
  const fs::path a = file("a.txt", "x");
  // Each case must end with status 2, nothing on standard output, and a reason line followed by
  // the usage on standard error.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"--bogus"},
      {"count", "--bogus"},
      {"count", "-x", a.string()},
      {"count", "--word"},
      {"count", "--word", ""},
      {"count", "--word="},
      {"count", "--match-case", a.string()},
      {"count", "--word", "x", "--whole-words=yes"},
      {"count", "--from", "a"},
      {"convert", "--to", "x"},
      {"convert", "--from", "a"},
      {"convert", "--from", "", "--to", "x"},
      {"convert", "--from", "a", "--to"},
      {"convert", "--from", "a", "--to", "b", "--match-case"},
      {"convert", "--from", "a", "--to", "b", a.string(), a.string()},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& arg : args)
      joined += "[" + arg + "]";
    const Result r = run(args, RunOptions().from(a));
    EXPECT_EQ(r.status, 2) << joined;
    EXPECT_EQ(r.out, "") << joined;
    // One line of reason, then the usage.
    EXPECT_TRUE(r.err.starts_with("lexitally-cli: ")) << joined << "\n" << r.err;
    EXPECT_NE(r.err.find("\nUsage: lexitally-cli count"), std::string::npos) << joined;
  }

  // After "--" a name that looks like an option is a file (the child runs in the folder).
  file("-x", "one two");
  EXPECT_EQ(run({"count", "--", "-x"}).out, "7\t2\t-x\n");
}

// A refused argument is echoed in the reason with its control characters escaped: the reason
// stays one line, and no escape sequence reaches the terminal.
TEST_F(CliTest, EchoedArgumentsKeepTheReasonOnOneLine) {
  // The echo writes CR, LF and tab as backslash letters, and other control bytes as \x with two
  // capital hex digits. For a refused value, only the option's name is echoed.
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"fr\nob\x1b[2J"}, "unknown command 'fr\\nob\\x1B[2J'"},
      {{"count", "--bo\r\tgus"}, "unknown option '--bo\\r\\tgus'"},
      {{"count", "--match-case=\x7f"}, "option '--match-case' takes no value"},
      {{"convert", "--from", "a", "--to", "b", "--x\x01"}, "unknown option '--x\\x01'"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.reason;
    // Checking the reason up to "\nUsage: " proves it takes exactly one line.
    EXPECT_TRUE(r.err.starts_with("lexitally-cli: " + c.reason + "\nUsage: ")) << r.err;
  }
}

// So is the name of an input that cannot be read.
TEST_F(CliTest, AnUnreadableInputsNameKeepsTheComplaintOnOneLine) {
  const std::string missing = (dir_ / "mi\x1b[2Jss\ning").string();
  // A missing input is an input error, with status 1 rather than the 2 of a wrong command line.
  // The line holds only the escaped name and the system's reason.
  const Result r = run({"count", missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "lexitally-cli: " + dir_.string() + "/mi\\x1B[2Jss\\ning: No such file or directory\n");
}

TEST_F(CliTest, PrintsHelpAndVersion) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"count", "--help"}, {"convert", "--from", "a", "--help"}}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: lexitally-cli count"), std::string::npos);
    EXPECT_NE(r.out.find("\\r, \\n, \\t and \\\\"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  const Result r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  // The window's About box shows the same version (issue 19).
  EXPECT_EQ(r.out, "lexitally-cli 2.0\n");
}

TEST_F(CliTest, ReportsUnreadableInputsAndCountsTheOthers) {
  const fs::path a = file("a.txt", "one two");
  const fs::path b = file("b.txt", "three");
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string folder = dir_.string();

  // Unreadable inputs are reported in their order and skipped. The readable ones are still printed
  // and summed in the total, and the status is 1.
  Result r = run({"count", a.string(), missing, folder, b.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "7\t2\t" + a.string() + "\n5\t1\t" + b.string() + "\n12\t3\ttotal\n");
  EXPECT_EQ(r.err, "lexitally-cli: " + missing + ": No such file or directory\n" +
                       "lexitally-cli: " + folder + ": Is a directory\n");

  r = run({"count", "--word", "t", missing, b.string()});
  EXPECT_EQ(r.status, 1);
  // With --word, the total counts only the readable file.
  EXPECT_EQ(r.out, "1\t" + b.string() + "\n1\ttotal\n");

  // convert on a folder writes nothing to standard output.
  r = run({"convert", "--from", "a", "--to", "b", folder});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "lexitally-cli: " + folder + ": Is a directory\n");
}

TEST_F(CliTest, ReportsInputWithoutPermission) {
  // The root user can read a file without permissions, so the check would not hold.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path locked = file("locked", "secret");
  // TearDown gives the permissions back before removing the folder.
  fs::permissions(locked, fs::perms::none);
  const Result r = run({"count", locked.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "lexitally-cli: " + locked.string() + ": Permission denied\n");
}

TEST_F(CliTest, FailedWritesAreErrors) {
  const fs::path small = file("small.txt", "one two");
  const fs::path large = file("large.txt", randomtext(300000, 3));
  const std::vector<std::vector<std::string>> commands = {
      {"count", small.string()},
      {"count", "--word", "the", small.string()},
      {"convert", "--from", "a", "--to", "b", small.string()},
      {"convert", "--from", "a", "--to", "b", large.string()}, // written straight, not gathered
      {"--help"},
  };
  for (const auto& args : commands) {
    // /dev/full makes every write fail with ENOSPC, and the program must report it with status 1,
    // for --help too.
    Result r = run(args, RunOptions().to("/dev/full"));
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, "lexitally-cli: standard output: No space left on device\n") << args[0];

    // A pipe whose reader is gone ends the program quietly, by SIGPIPE, as it ends cat and wc:
    // never a success, and no message in the middle of a pipeline (issue 19).
    int pipefds[2];
    // The read end is closed before the run, so the child's first write to the pipe raises
    // SIGPIPE. The parent closes its write end once the child has ended.
    ASSERT_EQ(::pipe(pipefds), 0);
    ::close(pipefds[0]);
    r = run(args, RunOptions().tofd(pipefds[1]));
    ::close(pipefds[1]);
    EXPECT_EQ(r.status, 128 + SIGPIPE) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
  }
}

// The pipeline of issue 19: many lines into `head -c1`, run by the shell.
TEST_F(CliTest, EndsQuietlyWhenThePipelineStopsReading) {
  file("a", "one two");
  const fs::path status = dir_ / "status", err = dir_ / "err";
  // bash runs the pipeline so that PIPESTATUS gives the program's own status. The printf expands
  // to 30000 copies of the file a, so output continues long after head has read its one byte.
  const std::string script = "cd '" + dir_.string() +
                             "' && '" LEXITALLY_CLI_PATH "' count --jobs 2" +
                             " $(printf 'a %.0s' $(seq 30000)) 2>err | head -c1 >/dev/null;" +
                             " echo ${PIPESTATUS[0]} >status";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // This checks only bash's own status, which is that of the final echo.
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
  // The status file holds the program's status, which must be death by SIGPIPE, and err must stay
  // empty.
  EXPECT_EQ(readfile(status), std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(readfile(err), "");
}

// Started with standard output closed (>&-), the input file would get descriptor 1; the
// program says what is wrong instead of calling the input its own output (issue 19).
TEST_F(CliTest, SaysThatStandardOutputIsClosed) {
  const fs::path path = file("f.txt", "a a");
  RunOptions closed;
  closed.closedoutput = true;
  closed.outputfd = 2; // nothing is captured; the descriptor is closed in the child
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"convert", "--from", "a", "--to", "b", path.string()}, {"count", path.string()}}) {
    const Result r = run(args, closed);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, "lexitally-cli: standard output is closed\n") << args[0];
  }
  // The input file must keep its bytes.
  EXPECT_EQ(readfile(path), "a a");
}

TEST_F(CliTest, RefusesToAppendToItsOwnInput) {
  const fs::path path = file("self.txt", "a a a a");
  // The file opened for appending becomes the program's standard output, so input and output are
  // the same file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  const Result appended =
      run({"convert", "--from", "a", "--to", "aa", path.string()}, RunOptions().tofd(fd));
  ::close(fd);
  EXPECT_EQ(appended.status, 1);
  EXPECT_EQ(appended.err, "lexitally-cli: " + path.string() + ": input file is output file\n");
  // Refused before any write, the file keeps its bytes; appending while reading would otherwise
  // keep feeding the program its own output.
  EXPECT_EQ(readfile(path), "a a a a");
}

// The same words in UTF-8, Windows-1252, UTF-8 with a mark and UTF-16 count the same with
// --encoding auto, read whole or a byte at a time; the mark is never counted.
TEST_F(CliTest, CountsEveryEncodingAlike) {
  const std::string utf8 = "caf\xC3\xA9 na\xC3\xAFve \xC2\xA7 d\xC3\xA9j\xC3\xA0\r\n"; // 17 3
  const std::string cp1252 = "caf\xE9 na\xEFve \xA7 d\xE9j\xE0\r\n";
  // The UTF-16 files are made with engine::fromtext from the same UTF-8 text, and the mark file by
  // putting engine::kUtf8Bom in front of it.
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"utf8.txt", utf8},
      {"cp1252.txt", cp1252},
      {"bom.txt", std::string(engine::kUtf8Bom) + utf8},
      {"le.txt", engine::fromtext(utf8, engine::FileEncoding::utf16le)},
      {"be.txt", engine::fromtext(utf8, engine::FileEncoding::utf16be)},
  };
  for (const auto chunk : kChunks) {
    SCOPED_TRACE(chunk.value_or(0));
    for (const auto& f : files) {
      const fs::path path = file(f.name, f.bytes);
      Result r = run({"count", path.string()}, RunOptions().chunked(chunk));
      EXPECT_EQ(r.out, "17\t3\t" + path.string() + "\n") << f.name;
      r = run({"count", "--word", "d\xC3\xA9j\xC3\xA0", path.string()},
              RunOptions().chunked(chunk));
      EXPECT_EQ(r.out, "1\t" + path.string() + "\n") << f.name;
      // Standard input: UTF-8 unless a mark says otherwise.
      if (f.bytes != cp1252) {
        EXPECT_EQ(run({"count"}, RunOptions().from(path).chunked(chunk)).out, "17\t3\n") << f.name;
      }
    }
  }
  const fs::path u = dir_ / "utf8.txt", c = dir_ / "cp1252.txt";
  EXPECT_EQ(run({"count", "--encoding", "windows-1252", u.string()}).out,
            "22\t4\t" + u.string() + "\n"); // the lead byte of the section sign is a word
  EXPECT_EQ(run({"count", "--encoding=utf-8", c.string()}).out, "17\t3\t" + c.string() + "\n");
  // A word Windows-1252 cannot hold occurs nowhere in Windows-1252 text.
  EXPECT_EQ(run({"count", "--word", "\xE6\x97\xA5", c.string()}).out, "0\t" + c.string() + "\n");
  // An encoding name other than the three is a command-line error: status 2, with the reason
  // naming the accepted ones.
  const Result bad = run({"count", "--encoding", "latin1", u.string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
            "lexitally-cli: unknown encoding 'latin1' (auto, utf-8 or windows-1252)");
}

// Convert writes the input's encoding and mark back; From and To are UTF-8 on the command line.
TEST_F(CliTest, ConvertsInTheInputsEncoding) {
  // Only the From text is replaced; the four-byte sequence must pass through every encoding
  // unchanged.
  const std::string utf8 = "caf\xC3\xA9, th\xC3\xA9 \xF0\x9F\x98\x80";
  const std::string converted = "cafe, the \xF0\x9F\x98\x80";
  const struct {
    const char* name;
    engine::FileEncoding encoding;
  } kinds[] = {{"utf8.txt", engine::FileEncoding::utf8},
               {"bom.txt", engine::FileEncoding::utf8bom},
               {"le.txt", engine::FileEncoding::utf16le},
               {"be.txt", engine::FileEncoding::utf16be}};
  for (const auto chunk : kChunks) {
    SCOPED_TRACE(chunk.value_or(0));
    for (const auto& k : kinds) {
      const fs::path path = file(k.name, engine::fromtext(utf8, k.encoding));
      const Result r = run({"convert", "--from", "\xC3\xA9", "--to", "e", path.string()},
                           RunOptions().chunked(chunk));
      EXPECT_EQ(r.status, 0) << k.name;
      // The expected bytes are the converted text put back into the same encoding.
      EXPECT_EQ(r.out, engine::fromtext(converted, k.encoding)) << k.name;
    }
    const fs::path c = file("cp1252.txt", "caf\xE9, th\xE9");
    EXPECT_EQ(run({"convert", "--from", "\xC3\xA9", "--to", "\xE2\x82\xAC", c.string()},
                  RunOptions().chunked(chunk))
                  .out,
              "caf\x80, th\x80"); // the euro sign is 0x80 in Windows-1252
    // A From that Windows-1252 cannot hold matches nothing, and the text comes back unchanged with
    // no error.
    EXPECT_EQ(run({"convert", "--from", "\xE6\x97\xA5", "--to", "x", c.string()}).out,
              "caf\xE9, th\xE9");
    // An odd-length UTF-16 file that nothing matches in comes back byte for byte.
    for (const auto encoding : {engine::FileEncoding::utf16le, engine::FileEncoding::utf16be}) {
      // One byte more than whole UTF-16 units: with no match, the output must equal the input
      // exactly, the extra byte included.
      const std::string odd = engine::fromtext(utf8, encoding) + "A";
      const fs::path o = file("odd.txt", odd);
      EXPECT_EQ(run({"convert", "--from", "q", "--to", "x", "--encoding", "auto", o.string()},
                    RunOptions().chunked(chunk))
                    .out,
                odd);
    }
  }
  const fs::path c = dir_ / "cp1252.txt";
  // A To that Windows-1252 cannot hold is refused for that file, with status 1 and no output.
  const Result refused = run({"convert", "--from", "a", "--to", "\xE6\x97\xA5", c.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "lexitally-cli: " + c.string() + ": TO has characters that Windows-1252 cannot hold\n");
}

// Real UTF-8 files of this machine, counted on two cores, against the plain reference.
TEST_F(CliTest, RealFilesMatchTheReference) {
  std::vector<std::string> names;
  for (const char* folder : {"/usr/share/vim/vim90/keymap", "/usr/share/xml/iso-codes",
                             "/usr/share/publicsuffix", "/usr/share/i18n/locales"}) {
    // With an error code, a folder that is missing sets ec and gives an empty range instead of
    // throwing.
    std::error_code ec;
    // At most 60 regular files below 1 MiB are taken, across all folders.
    for (const auto& entry : fs::directory_iterator(folder, ec))
      if (entry.is_regular_file() && entry.file_size() < (1u << 20) && names.size() < 60)
        names.push_back(entry.path().string());
  }
  if (names.empty()) GTEST_SKIP() << "no text files to read here";
  // --jobs 2 comes first and every name after it; the expected lines are built in the same order.
  std::vector<std::string> args = {"count", "--jobs", "2"};
  args.insert(args.end(), names.begin(), names.end());
  std::string expected;
  std::uint64_t chars = 0, words = 0;
  for (const std::string& name : names) {
    const std::string bytes = readfile(name);
    // The reference is picked per file by engine::decideencoding: ref8 for files taken as UTF-8,
    // ref for the rest.
    const bool utf8 = engine::decideencoding(bytes) == engine::FileEncoding::utf8;
    const std::uint64_t c = utf8 ? ref8::countchars(bytes) : ref::countchars(bytes);
    const std::uint64_t w = utf8 ? ref8::countwords(bytes) : ref::countwords(bytes);
    expected += std::to_string(c) + "\t" + std::to_string(w) + "\t" + name + "\n";
    chars += c;
    words += w;
  }
  expected += std::to_string(chars) + "\t" + std::to_string(words) + "\ttotal\n";
  const Result r = run(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  // args[2] is the value after --jobs; one job must print the same lines in the same order.
  args[2] = "1";
  EXPECT_EQ(run(args).out, expected);
}

} // namespace
