#include "platform/panelfile.h"

#include "engine/memotext.h"
#include "engine/textmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Pieces = std::span<const std::string_view>;

QString systemreason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void cannotopen(const QString& path, const QString& reason) {
  throw FileError("Cannot open file " + path.toStdString(), reason);
}

} // namespace

bool fileexists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

namespace {

// Opens a file to be read: only a regular file (or a link to one). Qt opens a folder as an
// empty file; a FIFO would block the program until some other program writes into it, and a
// device such as /dev/zero never ends.
void openregular(QFile& file) {
  const QString path = file.fileName();
  struct ::stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) cannotopen(path, systemreason(errno));
  if (S_ISDIR(st.st_mode)) cannotopen(path, systemreason(EISDIR));
  if (!S_ISREG(st.st_mode)) cannotopen(path, QStringLiteral("Not a regular file"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) cannotopen(path, file.errorString());
  // Read start to end: the kernel then reads ahead twice as far, and a file not yet in the page
  // cache comes from the disk in larger requests (1 GB fresh: 1.0-1.5 s down to 0.6-0.7 s of
  // reading on these machines).
  ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

} // namespace

std::string readbytes(const QString& path, std::size_t limit) {
  QFile file(path);
  openregular(file);
  std::string bytes;
  // A regular file in one piece of its size...
  if (const qint64 size = file.size(); size > 0) {
    bytes.resize(std::min(limit, static_cast<std::size_t>(size)));
    const qint64 got = file.read(bytes.data(), static_cast<qint64>(bytes.size()));
    if (got < 0) cannotopen(path, file.errorString());
    bytes.resize(static_cast<std::size_t>(got));
  }
  // ...then whatever follows: all of a file whose size is unknown (as under /proc), or what a
  // file gained since its size was taken.
  char chunk[64 * 1024];
  while (bytes.size() < limit) {
    const auto want = static_cast<qint64>(std::min(sizeof chunk, limit - bytes.size()));
    const qint64 got = file.read(chunk, want);
    if (got < 0) cannotopen(path, file.errorString());
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::string readpanelfile(const QString& path, std::size_t* cutat) {
  // One byte beyond the capacity tells a text that is too long; the rest is not read.
  std::string bytes = readbytes(path, engine::memocapacity() + 1);
  const std::size_t kept = engine::filetext(bytes).size();
  if (cutat) *cutat = kept < bytes.size() ? kept : std::string::npos;
  bytes.resize(kept);
  if (!engine::fitsmemo(bytes)) throw std::runtime_error("Text exceeds memo capacity");
  return bytes;
}

engine::BlockText readpanelmodel(const QString& path, std::size_t* cutat,
                                 const LoadProgress& progress) {
  QFile file(path);
  openregular(file);
  const std::size_t capacity = engine::memocapacity();
  const auto size = static_cast<std::uint64_t>(std::max<qint64>(file.size(), 0));
  if (cutat) *cutat = std::string::npos;
  // A file larger than the capacity may still fit: its text ends at its first NUL byte. So the
  // refusal comes as soon as the text read passes the capacity, not from the file's size.
  engine::BlockText::Builder builder;
  engine::CrlfParts crlf;
  // A part of the size the machine's caches favour: the bytes just read are still in the
  // cache as they are converted.
  std::string part(engine::kPiece * 32, '\0');
  std::string converted;
  std::uint64_t read = 0;
  std::uint64_t kept = 0;
  for (;;) {
    const qint64 got = file.read(part.data(), static_cast<qint64>(part.size()));
    if (got < 0) cannotopen(path, file.errorString());
    if (got == 0) break;
    std::string_view bytes(part.data(), static_cast<std::size_t>(got));
    const std::string_view text = engine::filetext(bytes);
    converted.clear();
    crlf.add(text, converted);
    kept += converted.size();
    if (kept > capacity) throw std::runtime_error("Text exceeds memo capacity");
    builder.append(converted);
    read += static_cast<std::uint64_t>(got);
    if (progress) progress(read, size);
    if (text.size() < bytes.size()) {
      if (cutat) *cutat = static_cast<std::size_t>(read - bytes.size() + text.size());
      break;
    }
  }
  converted.clear();
  crlf.finish(converted);
  if (kept + converted.size() > capacity) throw std::runtime_error("Text exceeds memo capacity");
  builder.append(converted);
  return builder.finish();
}

namespace {

// Writes into the file itself: what a device or a FIFO takes is its input, not a file that
// could be replaced. The open does not wait for a FIFO's reader (without one it fails); the
// writes then do wait, as for any reader that is slow. A reader that goes away makes the write
// fail instead of ending the program with SIGPIPE.
bool writeinplace(const QString& path, Pieces pieces, QString& reason) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = systemreason(errno);
    return false;
  }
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
      if (n < 0) reason = systemreason(errno);
      if (n <= 0)
        ok = false;
      else
        piece.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  if (::close(fd) != 0 && ok) {
    reason = systemreason(errno);
    ok = false;
  }
  // The SIGPIPE that a broken pipe raised is taken here, unless one was pending before.
  if (broken && !sigismember(&before, SIGPIPE)) {
    const timespec now{};
    while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return ok;
}

// Every piece written at the descriptor's offset; false with errno set.
bool writeall(int fd, Pieces pieces) {
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      const ssize_t n = ::write(fd, piece.data(), piece.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      piece.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  return true;
}

// Rewrites a regular file in place, so that it keeps its owner, group, mode and hard links.
// The new text is first complete on disk in a copy of its own (beside the file, or in the
// temporary folder where the file's folder refuses one), and the room for it is taken before
// the file changes, so a full disk leaves the file as it was. Should the rewrite itself fail,
// the copy stays and the reason names it.
bool rewriteinplace(const QString& path, Pieces pieces, QString& reason) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = systemreason(errno);
    return false;
  }
  auto fail = [&](int error) {
    reason = systemreason(error);
    ::close(fd);
    return false;
  };
  QTemporaryFile copy(QFileInfo(path).absolutePath() + QStringLiteral("/.lexitally-XXXXXX"));
  if (!copy.open()) {
    copy.setFileTemplate(QDir::temp().filePath(QStringLiteral("lexitally-XXXXXX")));
    if (!copy.open()) {
      reason = copy.errorString();
      ::close(fd);
      return false;
    }
  }
  if (!writeall(copy.handle(), pieces) || ::fsync(copy.handle()) != 0) return fail(errno);
  off_t size = 0;
  for (std::string_view piece : pieces)
    size += static_cast<off_t>(piece.size());
  if (const int error = size > 0 ? ::posix_fallocate(fd, 0, size) : 0;
      error != 0 && error != EOPNOTSUPP && error != EINVAL)
    return fail(error);
  if (!writeall(fd, pieces) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) {
    const int error = errno;
    copy.setAutoRemove(false);
    fail(error);
    reason += QStringLiteral(" (the new text is kept in ") + copy.fileName() + QStringLiteral(")");
    return false;
  }
  if (::close(fd) != 0) {
    reason = systemreason(errno);
    copy.setAutoRemove(false);
    return false;
  }
  return true;
}

} // namespace

bool writebytes(const QString& path, std::span<const std::string_view> pieces, QString* reason) {
  QString unused;
  QString& why = reason ? *reason : unused;
  why.clear();
  const QFileInfo target(path);
  if (target.isDir()) {
    why = systemreason(EISDIR);
    return false;
  }
  // Anything but a regular file or a folder (a device such as /dev/full, a FIFO), also behind a
  // link: a new file renamed over it would take away the device node or the FIFO.
  if (target.exists() && !target.isFile()) return writeinplace(path, pieces, why);
  struct ::stat old {};
  const bool existing =
      ::stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode);
  // A new file in its place would part the file from its other names.
  if (existing && old.st_nlink > 1) return rewriteinplace(path, pieces, why);
  QSaveFile file(path);
  // Unbuffered: QSaveFile notes a failed write only where the write itself fails, not where its
  // buffer is flushed as the file is committed; buffered, a disk that fills up would have the
  // cut-off file take the old one's place and count as written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    // The folder refuses the new file (or the file refuses writing, which the rewrite reports).
    if (existing) return rewriteinplace(path, pieces, why);
    why = file.errorString();
    return false;
  }
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (file.write(piece.data(), static_cast<qint64>(piece.size())) !=
        static_cast<qint64>(piece.size())) {
      why = file.errorString();
      file.cancelWriting();
      file.commit();
      return false;
    }
  }
  // The new file takes the old one's owner and group (the owner first: a change of owner
  // clears the set-user-ID bits) and mode; where it cannot, the old file is rewritten.
  if (existing && (::fchown(file.handle(), old.st_uid, old.st_gid) != 0 ||
                   ::fchmod(file.handle(), old.st_mode & 07777) != 0)) {
    file.cancelWriting();
    file.commit();
    return rewriteinplace(path, pieces, why);
  }
  if (file.commit()) return true;
  why = file.errorString();
  return false;
}

} // namespace platform
