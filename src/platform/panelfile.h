#pragma once
// Files read and written whole, as bytes: the text files of the panels and the program's
// history files.
#include <QString>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace platform {

// Whether a file of that name exists; a folder is none.
bool fileexists(const QString& path);

// The file's bytes, at most `limit` of them. A file that cannot be opened or read (a missing
// file, a folder, anything but a regular file) raises the error "Cannot open file " with the
// path.
std::string readbytes(const QString& path,
                      std::size_t limit = std::numeric_limits<std::size_t>::max());

// The text a panel takes from a file: its bytes before the first NUL, line ends as they are
// (the panel makes them CR LF). Raises "Cannot open file " with the path, or "Text exceeds
// memo capacity" for a text the panel cannot hold; either way nothing is lost.
std::string readpanelfile(const QString& path);

// Replaces the file's content by the pieces, one after the other. The bytes go to a new file
// that takes the old one's place only once it is complete, so a failure leaves the old file
// as it was; a symbolic link stays and its target is written. A target that is not a regular
// file (a device, a FIFO) is written as itself, in place; so is a file whose folder refuses a
// new file but which can be written itself. False when the file could not be created, replaced
// or written whole.
bool writebytes(const QString& path, std::initializer_list<std::string_view> pieces);

} // namespace platform
