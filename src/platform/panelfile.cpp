#include "platform/panelfile.h"

#include "engine/memotext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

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

bool writebytes(const QString& path, std::initializer_list<std::string_view> pieces) {
  QSaveFile file(path);
  // The one case in which the file is written in place: its folder refuses the new file.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) return false;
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
