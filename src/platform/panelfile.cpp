#include "platform/panelfile.h"

#include "engine/memotext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void cannotopen(const QString& path) {
  throw std::runtime_error("Cannot open file " + path.toStdString());
}

} // namespace

bool fileexists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

std::string readbytes(const QString& path, std::size_t limit) {
  QFile file(path);
  // Only a regular file (or a link to one) is read. Qt opens a folder as an empty file; a
  // FIFO would block the program until some other program writes into it, and a device such
  // as /dev/zero never ends.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    cannotopen(path);
  std::string bytes;
  // A regular file in one piece of its size...
  if (const qint64 size = file.size(); size > 0) {
    bytes.resize(std::min(limit, static_cast<std::size_t>(size)));
    const qint64 got = file.read(bytes.data(), static_cast<qint64>(bytes.size()));
    if (got < 0) cannotopen(path);
    bytes.resize(static_cast<std::size_t>(got));
  }
  // ...then whatever follows: all of a file whose size is unknown (as under /proc), or what a
  // file gained since its size was taken.
  char chunk[64 * 1024];
  while (bytes.size() < limit) {
    const auto want = static_cast<qint64>(std::min(sizeof chunk, limit - bytes.size()));
    const qint64 got = file.read(chunk, want);
    if (got < 0) cannotopen(path);
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::string readpanelfile(const QString& path) {
  // One byte beyond the capacity tells a text that is too long; the rest is not read.
  std::string bytes = readbytes(path, engine::kMemoCapacity + 1);
  bytes.resize(engine::filetext(bytes).size());
  if (!engine::fitsmemo(bytes)) throw std::runtime_error("Text exceeds memo capacity");
  return bytes;
}

namespace {

// Writes into the file itself: what a device or a FIFO takes is its input, not a file that
// could be replaced. The open does not wait for a FIFO's reader (without one it fails); the
// writes then do wait, as for any reader that is slow. A reader that goes away makes the write
// fail instead of ending the program with SIGPIPE.
bool writeinplace(const QString& path, std::initializer_list<std::string_view> pieces) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  sigset_t pipe, before;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &before);
  bool ok = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
  bool broken = false;
  for (std::string_view piece : pieces) {
    while (ok && !piece.empty()) {
      const ssize_t n = ::write(fd, piece.data(), piece.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EPIPE) broken = true;
      if (n <= 0)
        ok = false;
      else
        piece.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  ok = ::close(fd) == 0 && ok;
  // The SIGPIPE that a broken pipe raised is taken here, unless one was pending before.
  if (broken && !sigismember(&before, SIGPIPE)) {
    const timespec now{};
    while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return ok;
}

} // namespace

bool writebytes(const QString& path, std::initializer_list<std::string_view> pieces) {
  // Anything but a regular file or a folder (a device such as /dev/full, a FIFO), also behind a
  // link: a new file renamed over it would take away the device node or the FIFO.
  if (const QFileInfo target(path); target.exists() && !target.isFile() && !target.isDir())
    return writeinplace(path, pieces);
  QSaveFile file(path);
  // The one case in which the file is written in place: its folder refuses the new file.
  file.setDirectWriteFallback(true);
  // Unbuffered: QSaveFile notes a failed write only where the write itself fails, not where its
  // buffer is flushed as the file is committed; buffered, a disk that fills up would have the
  // cut-off file take the old one's place and count as written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (file.write(piece.data(), static_cast<qint64>(piece.size())) !=
        static_cast<qint64>(piece.size())) {
      file.cancelWriting();
      break;
    }
  }
  return file.commit();
}

} // namespace platform
