#include "cli/rawio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

// Gathering stops here: larger pieces are written straight from the caller's memory.
constexpr std::size_t kGatherCapacity = 64 * 1024;

} // namespace

void writestderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void complain(std::string_view message) {
  std::string line;
  line.reserve(kProgramName.size() + message.size() + 3);
  line.append(kProgramName).append(": ").append(message).push_back('\n');
  writestderr(line);
}

std::string errortext(int error) {
  return std::strerror(error);
}

// ---------------------------------------------------------------------------------------------

InputFile::InputFile(const std::string& name) {
  if (name == "-") {
    fd_ = STDIN_FILENO;
    standardinput_ = true;
    displayname_ = "standard input";
    return;
  }
  displayname_ = name;
  do {
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  owned_ = true;
  // Only a hint for the read-ahead of a cold file; it cannot change a result.
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() {
  if (owned_) ::close(fd_);
}

std::string_view InputFile::read(std::span<char> buffer) {
  if (error_ != 0 || buffer.empty()) return {};
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return {buffer.data(), static_cast<std::size_t>(n)};
    if (errno == EINTR) continue;
    error_ = errno; // a folder opens fine and fails here with EISDIR
    return {};
  }
}

// ---------------------------------------------------------------------------------------------

Output::Output(int fd) : fd_(fd) {
  buffer_.reserve(kGatherCapacity);
}

bool Output::put(std::string_view data) {
  if (failed()) return false;
  if (buffer_.size() + data.size() <= kGatherCapacity) {
    buffer_.append(data);
    return true;
  }
  if (!flush()) return false;
  if (data.size() < kGatherCapacity) {
    buffer_.append(data);
    return true;
  }
  return writeall(data);
}

bool Output::flush() {
  if (failed()) return false;
  const bool ok = writeall(buffer_);
  buffer_.clear();
  return ok;
}

bool Output::close() {
  if (closed_) return !failed();
  const bool flushed = flush();
  closed_ = true;
  // Linux closes the descriptor even when close() reports EINTR, so it is never retried.
  if (::close(fd_) != 0 && errno != EINTR && flushed) error_ = errno;
  return !failed();
}

bool Output::writeall(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      return false;
    }
    if (n == 0) { // no progress and no reason given: do not spin
      error_ = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

} // namespace cli
