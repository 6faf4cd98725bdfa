#pragma once
// Character offsets over a panel's bytes (issue 16). Screen readers and automation address a
// text in UTF-16 units of the text as shown, the model in bytes. In Windows-1252 one byte is one
// unit and the two are the same numbers: the index then holds nothing and costs nothing. In
// UTF-8 a well-formed sequence is one unit (two for a four-byte one, a surrogate pair) and an
// odd byte one unit, as the engine reads UTF-8 (engine/encoding.h).
//
// A UTF-8 conversion must not walk from the start of the text: on a gigabyte panel that walk,
// on every caret move, is seconds per key. The index keeps checkpoints (a byte offset at a
// character start with the units before it) about every 64 KiB, the size of the model's blocks,
// so a conversion decodes at most one stretch between two of them. They are made lazily, as far
// as the asked offsets reach, and follow the text's edits through its change record: the
// checkpoints after an edit move by what it changed (found by decoding the one stretch around
// it), the ones before it stay.
#include "engine/encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BlockText;

// The UTF-16 units of bytes of a text in the encoding, as the index counts them (an odd byte of
// UTF-8 as its Windows-1252 character), appended to out. The bytes begin at a character and
// end at one (or at the text's end).
void appendunits(Encoding encoding, std::string_view bytes, std::u16string& out);

class CharIndex {
public:
  static constexpr std::uint64_t kStride = 64 * 1024;

  // stride: the bytes between checkpoints (the tests use small ones).
  explicit CharIndex(Encoding encoding = Encoding::windows1252, std::uint64_t stride = kStride);

  Encoding encoding() const { return encoding_; }
  void setencoding(Encoding encoding);

  // Every function below first brings the index up to date with the text it is given (by the
  // text's serial and change record, see follow()).

  // The units of the whole text.
  std::uint64_t unitcount(const BlockText& text);
  // The units before the character that holds the byte at `byte` (an offset inside a sequence
  // counts as its start); unitcount() from size() on.
  std::uint64_t unitof(const BlockText& text, std::uint64_t byte);
  // The byte offset of the character that holds unit `unit` (the second unit of a surrogate
  // pair belongs to its character); size() from unitcount() on.
  std::uint64_t byteof(const BlockText& text, std::uint64_t unit);
  // The start of the character that holds the byte at `byte` (size() from size() on). Reads a
  // few bytes around it; no checkpoint needed.
  std::uint64_t charstart(const BlockText& text, std::uint64_t byte) const;

  // Brings the checkpoints up to date with the text: nothing when its serial is the one seen;
  // the recorded edit when it is the next change, or the change seen when it was still open;
  // otherwise (a change off the record, an exchange, another text, a change seen open and
  // closed since) the checkpoints go and come back lazily, a walk over the text. So the view
  // asks the index only after closing its changes (BlockText::endchange()).
  void follow(const BlockText& text);
  // Forgets the checkpoints (and the text seen).
  void clear();

  // What the index holds and has done, for the tests of the no-walk rule.
  std::size_t checkpoints() const { return points_.size(); }
  std::uint64_t decoded() const { return decoded_; } // bytes decoded since construction

private:
  struct Point {
    std::uint64_t byte = 0;
    std::uint64_t units = 0; // before byte
  };
  struct Applied { // the record of the change last applied
    std::uint64_t serial = 0;
    std::uint64_t pos = 0;
    std::uint64_t removed = 0;
    std::uint64_t added = 0;
  };

  Point walk(const BlockText& text, Point from, std::uint64_t bytelimit, std::uint64_t unitlimit);
  Point nextpoint(const BlockText& text, Point from);
  void step(const BlockText& text);
  std::size_t before(std::uint64_t byte) const;
  void edited(const BlockText& text, std::uint64_t pos, std::uint64_t removed, std::uint64_t added);
  void reset();

  Encoding encoding_;
  std::uint64_t stride_;
  // points_[0] is the text's start; a point at size() marks a complete index. Sorted by byte.
  std::vector<Point> points_;
  const BlockText* text_ = nullptr;
  std::uint64_t serial_ = 0;
  std::uint64_t size_ = 0;
  Applied applied_;
  bool open_ = false; // the change seen was still open
  std::uint64_t decoded_ = 0;
};

} // namespace engine
