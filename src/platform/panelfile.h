#pragma once
// Files read and written whole, as bytes: the text files of the panels and the program's
// history files.
#include "engine/blocktext.h"
#include "engine/fileformat.h"
#include "engine/splittext.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A file that could not be opened or read: the program's message, and the system's reason
// apart from it, for the error box to show below the message.
class FileError : public std::runtime_error {
public:
  FileError(const std::string& message, QString reason)
      : std::runtime_error(message), reason_(std::move(reason)) {}
  const QString& reason() const { return reason_; }

private:
  QString reason_;
};

// Whether a file of that name exists; a folder is none.
bool fileexists(const QString& path);

// The file's bytes, at most `limit` of them. A file that cannot be opened or read (a missing
// file, a folder, anything but a regular file) raises the error "Cannot open file " with the
// path (a FileError with the system's reason).
std::string readbytes(const QString& path,
                      std::size_t limit = std::numeric_limits<std::size_t>::max());

// A file as a panel holds it: its text in UTF-8 with CR LF at each line break, and the format
// that writes that text back as the file's bytes.
struct PanelFile {
  engine::BlockText text;
  engine::FileFormat format;
};

// The whole file read straight into a panel model, in parts, decoded on the way: the file is
// never held whole beside the model, and nothing is cut (NUL bytes and odd bytes are text).
// Without an encoding the engine's rule decides it; a file that turns out to be Windows-1252 is
// read a second time. progress, when given, is called after every part with the bytes read so
// far in this pass and the file's size (0 when not known). Raises "Cannot open file " with the
// path (a FileError), or "Text exceeds memo capacity" when the decoded text is larger than a
// panel holds; a failed load leaves nothing behind.
using LoadProgress = std::function<void(std::uint64_t read, std::uint64_t size)>;
PanelFile readpanelmodel(const QString& path, const LoadProgress& progress = {},
                         std::optional<engine::FileEncoding> encoding = {});

// Replaces the file's content by the pieces, one after the other. The bytes go to a new file
// that takes the old one's place only once it is complete, so a failure leaves the old file
// as it was; a symbolic link stays and its target is written. The file keeps its identity: the
// new file gets the old one's owner, group and mode before it takes its place, and where it
// cannot (another owner, a folder that refuses new files) or the file has further hard links,
// the file is rewritten in place, from a complete copy of the new text on disk. A target that
// is not a regular file (a device, a FIFO) is written as itself, in place. False when the file
// could not be created, replaced or written whole; reason, when given, then gets the system's
// reason.
bool writebytes(const QString& path, std::span<const std::string_view> pieces,
                QString* reason = nullptr);
inline bool writebytes(const QString& path, std::initializer_list<std::string_view> pieces,
                       QString* reason = nullptr) {
  return writebytes(path, std::span<const std::string_view>(pieces.begin(), pieces.size()), reason);
}

// Where a streamed file's bytes go, in order: false when the write failed (the reason is the
// writer's), after which the source should stop.
using ByteWriter = std::function<bool(std::string_view)>;
// Makes a file's bytes through the writer; false when it stopped, because the writer failed or
// because it could not make them all. It may be asked twice (a rewrite in place makes a copy
// first) and must give the same bytes each time.
using ByteSource = std::function<bool(const ByteWriter&)>;

// As writebytes, the bytes made while they are written. A source that stops leaves the file
// as it was (a device or a FIFO, written in place, may have taken part of them).
bool writestream(const QString& path, const ByteSource& source, QString* reason = nullptr);

enum class SaveResult {
  saved,
  failed, // the file could not be written: reason says why, the file is as it was
  unheld, // the format's encoding cannot hold a character of the text: nothing was written
};
// A panel's text written in a format (engine::FileEncoder), streamed from its pieces.
SaveResult writepanel(const QString& path, const engine::SplitText& text,
                      const engine::FileFormat& format, QString* reason = nullptr);

} // namespace platform
