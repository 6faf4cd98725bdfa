#pragma once
// Plain read(2)/write(2) I/O for the command-line companion: no stdio buffering, no newline
// translation, every byte as it is, and every failure reported to the caller.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace cli {

inline constexpr std::string_view kProgramName = "lexitally-cli";

// Writes text to standard error as it is. Failures are ignored: there is nowhere left to
// report them.
void writestderr(std::string_view text);

// "lexitally-cli: " + message + newline on standard error.
void complain(std::string_view message);

// The text of an errno value.
std::string errortext(int error);

// One input: a file opened by name, or standard input for "-". Closes what it opened.
class InputFile {
public:
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // 0 while all is well, otherwise the errno value of the failed open or read.
  int error() const { return error_; }
  int fd() const { return fd_; }
  // The name for messages: the file name, or "standard input".
  const std::string& displayname() const { return displayname_; }
  bool isstandardinput() const { return standardinput_; }

  // The next piece of the input, at most buffer.size() bytes, stored in buffer. Empty at the
  // end of the input and after a failure; error() tells them apart.
  std::string_view read(std::span<char> buffer);

private:
  int fd_ = -1;
  bool owned_ = false;
  bool standardinput_ = false;
  int error_ = 0;
  std::string displayname_;
};

// Standard output through one reused buffer. Small pieces are gathered; large ones go out in
// a single write of their own, so that converted text is never copied twice. After the first
// failed write everything else is refused and failed() stays true.
class Output {
public:
  explicit Output(int fd);
  bool put(std::string_view data);
  bool flush();
  // Flushes and closes the descriptor, so that a failure reported only at close (a network
  // file system, a full disk with delayed allocation) is still seen.
  bool close();
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

private:
  bool writeall(std::string_view data);

  int fd_;
  int error_ = 0;
  bool closed_ = false;
  std::string buffer_;
};

} // namespace cli
