#pragma once
// The text of a panel as the program holds it: 8-bit text in a gap buffer, with the record of
// the change that led to its current version. Keeping it up to date costs what an edit costs,
// not what the text costs. The editor that shows the text feeds it the edits; nothing here
// knows that editor.
#include "engine/splittext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// One change of a text: at offset pos, the characters `removed` were replaced by `added`
// characters of the new text. serial is the text's version after the change; versions go up
// by one with every change.
struct TextEdit {
  std::size_t pos = 0;
  std::string removed;
  std::size_t added = 0;
  std::uint64_t serial = 0;
};

class TextModel {
public:
  // A change that removes more than this is not kept on record: its removed characters would
  // be a second copy of a large text. A reader then finds lastedit().serial behind serial()
  // and reads the whole text, as after any change it missed.
  static constexpr std::size_t kMaxRecorded = std::size_t{1} << 20;

  std::size_t size() const { return buf_.size() - (gapend_ - gapstart_); }
  // The text in its two pieces, as it lies. Valid until the next change or call of text().
  SplitText pieces() const;
  // The whole text in one piece: the model's own buffer, no copy. Moving the gap behind the
  // text costs a move of the characters after it; the next edit moves it back. Valid until
  // the next change.
  const std::string& text();

  // The text's version: goes up by one with every change.
  std::uint64_t serial() const { return serial_; }
  // The change that led to the current version; see kMaxRecorded.
  const TextEdit& lastedit() const { return last_; }

  // Replaces the characters [pos, pos + removed) by added (which must not point into the
  // model). What the old and the new characters share at their ends is left alone, so the
  // record names only the characters that differ; a replacement that changes nothing is no
  // change.
  void replace(std::size_t pos, std::size_t removed, std::string_view added);
  // Takes text as the whole new text, buffer and all: the room reserved beyond its size is
  // the room for typing (see capacityfor). Recorded as one replacement of what differs.
  void assign(std::string text);
  // Closes the change being made: the replacements since the last call were one change, one
  // step of the serial and one record (an editor may report one edit as several). True when
  // the text changed.
  bool endchange();

  // The memory the model holds: its buffers' capacity.
  std::size_t footprint() const;
  // The capacity to reserve for a text of about size bytes that is to be handed to assign().
  static std::size_t capacityfor(std::size_t size);

private:
  void movegap(std::size_t pos);
  void makeroom(std::size_t need);
  // Records a change already made to the buffer: at pos, removedsize characters (removed,
  // unless the change cannot be kept on record) became `added` characters.
  void record(std::size_t pos, std::string removed, std::size_t removedsize, std::size_t added);
  bool onrecord(std::size_t removedsize) const;
  void droprecord();

  // The text is buf_[0, gapstart_) followed by buf_[gapend_, buf_.size()). With the gap empty
  // and at the end, buf_ holds exactly the text and text() hands it out as it is.
  std::string buf_;
  std::size_t gapstart_ = 0;
  std::size_t gapend_ = 0;
  TextEdit last_;
  std::uint64_t serial_ = 0;
  bool pending_ = false; // a change is being made; endchange() closes it
};

// The pieces in which a text is handed to an editor that takes it in parts: at most kPiece
// characters, one more where a piece would end between CR and LF (the two halves of a pair
// would each read as a line break).
constexpr std::size_t kPiece = 32 * 1024;
// The end of the piece that starts at `at`.
std::size_t pieceend(std::string_view text, std::size_t at, std::size_t piece = kPiece);

} // namespace engine
