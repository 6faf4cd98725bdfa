#pragma once
// Files read and written whole, as bytes: the text files of the panels and the program's
// history files.
#include "engine/blocktext.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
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

// The text a panel takes from a file: its bytes before the first NUL, line ends as they are
// (the panel makes them CR LF). Raises "Cannot open file " with the path, or "Text exceeds
// memo capacity" for a text the panel cannot hold; either way nothing is lost. cutat, when
// given, gets the offset of that NUL byte, or npos when the text is the whole file.
std::string readpanelfile(const QString& path, std::size_t* cutat = nullptr);

// The same text read straight into a panel model, in parts, its line ends made CR LF on the
// way: the file is never held whole beside the model. progress, when given, is called after
// every part with the bytes read so far and the file's size (0 when not known). Raises as
// readpanelfile does; a failed load leaves nothing behind.
using LoadProgress = std::function<void(std::uint64_t read, std::uint64_t size)>;
engine::BlockText readpanelmodel(const QString& path, std::size_t* cutat = nullptr,
                                 const LoadProgress& progress = {});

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

} // namespace platform
