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

namespace {

// One pass over the file into a model, decoded as `encoding`; each part also goes to the
// decider when one is given.
PanelFile decodefile(QFile& file, engine::FileEncoding encoding, engine::EncodingDecider* decider,
                     const LoadProgress& progress) {
  const QString path = file.fileName();
  if (!file.seek(0)) cannotopen(path, file.errorString());
  const std::size_t capacity = engine::memocapacity();
  const auto size = static_cast<std::uint64_t>(std::max<qint64>(file.size(), 0));
  engine::BlockText::Builder builder;
  std::uint64_t kept = 0;
  // The refusal comes from the decoded size as it grows, not from the file's size: Windows-1252
  // and UTF-16 text changes size as it becomes UTF-8, and CR or LF line ends grow to CR LF.
  engine::FileDecoder decoder(encoding, [&](std::string_view text) {
    kept += text.size();
    if (kept > capacity) throw std::runtime_error("Text exceeds memo capacity");
    builder.append(text);
  });
  // A part of the size the machine's caches favour: the bytes just read are still in the
  // cache as they are decoded and tallied.
  std::string part(engine::kPiece * 32, '\0');
  std::uint64_t read = 0;
  for (;;) {
    const qint64 got = file.read(part.data(), static_cast<qint64>(part.size()));
    if (got < 0) cannotopen(path, file.errorString());
    if (got == 0) break;
    const std::string_view bytes(part.data(), static_cast<std::size_t>(got));
    if (decider) decider->feed(bytes);
    decoder.feed(bytes);
    read += static_cast<std::uint64_t>(got);
    if (progress) progress(read, size);
  }
  decoder.finish();
  return {builder.finish(), decoder.format()};
}

// The encoding the file's first part points to: a mark decides at once, and a file that is
// Windows-1252 nearly always shows it early, so the one pass mostly decodes it right.
engine::FileEncoding firstguess(QFile& file) {
  std::string head(engine::kPiece * 32, '\0');
  const qint64 got = file.read(head.data(), static_cast<qint64>(head.size()));
  engine::EncodingDecider decider;
  decider.feed(std::string_view(head.data(), static_cast<std::size_t>(std::max<qint64>(got, 0))));
  const engine::FileEncoding guess = decider.result();
  return guess == engine::FileEncoding::utf8bom ? engine::FileEncoding::utf8 : guess;
}

bool sameencoding(engine::FileEncoding decided, engine::FileEncoding decoded) {
  using engine::FileEncoding;
  if (decoded == FileEncoding::utf8)
    return decided == FileEncoding::utf8 || decided == FileEncoding::utf8bom;
  return decided == decoded;
}

} // namespace

PanelFile readpanelmodel(const QString& path, const LoadProgress& progress,
                         std::optional<engine::FileEncoding> encoding) {
  QFile file(path);
  openregular(file);
  // Every byte of UTF-8 and Windows-1252 text is at least a byte of the panel's, so a larger
  // file is refused before it is read (a sparse file of many GB would take minutes). UTF-16
  // can shrink by half and is left to the decoded size. (The guess is asked for nothing else
  // when the encoding is given.)
  const engine::FileEncoding first = encoding ? *encoding : firstguess(file);
  const bool utf16 =
      first == engine::FileEncoding::utf16le || first == engine::FileEncoding::utf16be;
  if (!utf16 && file.size() > static_cast<qint64>(engine::memocapacity() + engine::kUtf8Bom.size()))
    throw std::runtime_error("Text exceeds memo capacity");
  if (encoding) return decodefile(file, *encoding, nullptr, progress);
  // One pass decodes the file in the encoding its first part points to while the decider
  // tallies the whole file. Only a file whose later bytes change the decision is read again.
  const engine::FileEncoding guess = first;
  engine::EncodingDecider decider;
  PanelFile decoded = decodefile(file, guess, &decider, progress);
  const engine::FileEncoding decided = decider.result();
  if (sameencoding(decided, guess)) return decoded;
  decoded = {};
  return decodefile(file, decided, nullptr, progress);
}

namespace {

// Writes into the file itself: what a device or a FIFO takes is its input, not a file that
// could be replaced. The open does not wait for a FIFO's reader (without one it fails); the
// writes then do wait, as for any reader that is slow. A reader that goes away makes the write
// fail instead of ending the program with SIGPIPE.
bool writeinplace(const QString& path, const ByteSource& source, QString& reason) {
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
  if (ok)
    ok = source([&](std::string_view piece) {
      while (!piece.empty()) {
        const ssize_t n = ::write(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) broken = true;
        if (n < 0) reason = systemreason(errno);
        if (n <= 0) return false;
        piece.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    });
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

// The source's bytes written at the descriptor's offset, counted into size; false with errno
// set when a write failed (0 when the source stopped on its own).
bool writeall(int fd, const ByteSource& source, off_t& size) {
  size = 0;
  errno = 0;
  return source([&](std::string_view piece) {
    while (!piece.empty()) {
      const ssize_t n = ::write(fd, piece.data(), piece.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      piece.remove_prefix(static_cast<std::size_t>(n));
      size += static_cast<off_t>(n);
    }
    return true;
  });
}

// Rewrites a regular file in place, so that it keeps its owner, group, mode and hard links.
// The new text is first complete on disk in a copy of its own (beside the file, or in the
// temporary folder where the file's folder refuses one), and the room for it is taken before
// the file changes, so a full disk leaves the file as it was. Should the rewrite itself fail,
// the copy stays and the reason names it.
bool rewriteinplace(const QString& path, const ByteSource& source, QString& reason) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = systemreason(errno);
    return false;
  }
  auto fail = [&](int error) {
    if (error != 0) reason = systemreason(error);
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
  off_t size = 0;
  if (!writeall(copy.handle(), source, size)) return fail(errno);
  if (::fsync(copy.handle()) != 0) return fail(errno);
  if (const int error = size > 0 ? ::posix_fallocate(fd, 0, size) : 0;
      error != 0 && error != EOPNOTSUPP && error != EINVAL)
    return fail(error);
  off_t again = 0;
  if (!writeall(fd, source, again) || again != size || ::ftruncate(fd, size) != 0 ||
      ::fsync(fd) != 0) {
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

bool writestream(const QString& path, const ByteSource& source, QString* reason) {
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
  if (target.exists() && !target.isFile()) return writeinplace(path, source, why);
  struct ::stat old {};
  const bool existing =
      ::stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode);
  // A new file in its place would part the file from its other names.
  if (existing && old.st_nlink > 1) return rewriteinplace(path, source, why);
  QSaveFile file(path);
  // Unbuffered: QSaveFile notes a failed write only where the write itself fails, not where its
  // buffer is flushed as the file is committed; buffered, a disk that fills up would have the
  // cut-off file take the old one's place and count as written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    // The folder refuses the new file (or the file refuses writing, which the rewrite reports).
    if (existing) return rewriteinplace(path, source, why);
    why = file.errorString();
    return false;
  }
  const bool written = source([&](std::string_view piece) {
    if (piece.empty()) return true;
    if (file.write(piece.data(), static_cast<qint64>(piece.size())) ==
        static_cast<qint64>(piece.size()))
      return true;
    why = file.errorString();
    return false;
  });
  if (!written) {
    file.cancelWriting();
    file.commit();
    return false;
  }
  // The new file takes the old one's owner and group (the owner first: a change of owner
  // clears the set-user-ID bits) and mode; where it cannot, the old file is rewritten.
  if (existing && (::fchown(file.handle(), old.st_uid, old.st_gid) != 0 ||
                   ::fchmod(file.handle(), old.st_mode & 07777) != 0)) {
    file.cancelWriting();
    file.commit();
    return rewriteinplace(path, source, why);
  }
  if (file.commit()) return true;
  why = file.errorString();
  return false;
}

bool writebytes(const QString& path, std::span<const std::string_view> pieces, QString* reason) {
  return writestream(
      path,
      [pieces](const ByteWriter& write) {
        for (const std::string_view piece : pieces)
          if (!write(piece)) return false;
        return true;
      },
      reason);
}

namespace {

// The text through an encoder into the writer; false when either stopped.
bool encodeinto(const engine::SplitText& text, const engine::FileFormat& format,
                const ByteWriter& write, bool& unheld) {
  // The encoder hands out small runs; the file gets them gathered, in few large writes.
  constexpr std::size_t kGather = std::size_t{1} << 20;
  std::string gathered;
  gathered.reserve(kGather + engine::kPiece);
  bool ok = true;
  engine::FileEncoder encoder(format, [&](std::string_view bytes) {
    gathered += bytes;
    if (gathered.size() < kGather) return;
    if (ok) ok = write(gathered);
    gathered.clear();
  });
  for (const std::string_view piece : text.pieces()) {
    encoder.feed(piece);
    if (!ok) return false;
    if (encoder.cannothold()) {
      unheld = true;
      return false;
    }
  }
  encoder.finish();
  if (encoder.cannothold()) unheld = true;
  if (ok && !unheld && !gathered.empty()) ok = write(gathered);
  return ok && !unheld;
}

} // namespace

SaveResult writepanel(const QString& path, const engine::SplitText& text,
                      const engine::FileFormat& format, QString* reason) {
  using engine::FileEncoding;
  // A device or a FIFO takes bytes as they come, so a Windows-1252 text is tried whole before
  // any goes out. A file is replaced only when complete, so there the write itself finds out.
  const QFileInfo target(path);
  if (format.encoding == FileEncoding::windows1252 && target.exists() && !target.isFile() &&
      !target.isDir()) {
    bool unheld = false;
    encodeinto(
        text, format, [](std::string_view) { return true; }, unheld);
    if (unheld) return SaveResult::unheld;
  }
  // The panel's own form (UTF-8 with CR LF) needs no encoder: its blocks go out as they lie.
  const bool itself =
      format.lineend == engine::LineEnd::crlf &&
      (format.encoding == FileEncoding::utf8 || format.encoding == FileEncoding::utf8bom);
  bool unheld = false;
  const bool written = writestream(
      path,
      [&](const ByteWriter& write) {
        if (!itself) return encodeinto(text, format, write, unheld);
        if (format.encoding == FileEncoding::utf8bom && !write(engine::kUtf8Bom)) return false;
        for (const std::string_view piece : text.pieces())
          if (!write(piece)) return false;
        return true;
      },
      reason);
  if (unheld) return SaveResult::unheld;
  return written ? SaveResult::saved : SaveResult::failed;
}

} // namespace platform
