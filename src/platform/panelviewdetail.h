#pragma once
// What the parts of the panel view (panelview*.cpp) share.
#include <QChar>
#include <cstdint>

#include "platform/cp1252.h"

namespace platform::paneldetail {

// A line at least this long keeps checkpoints; a shorter one is measured from its start.
inline constexpr std::uint64_t kLong = 2048;
// The distance between two x checkpoints of a long line, in bytes.
inline constexpr std::uint64_t kStep = 256;
// The bytes of a long line that wrap on their own (see PanelView::LongLine).
inline constexpr std::uint64_t kSegment = 64 * 1024;
// The room between the view's left edge and the text.
inline constexpr int kMargin = 4;

// Bytes shown as a box with their hex code: control characters and the bytes the code page
// leaves unassigned. A tab is a blank, as in every text editor.
inline bool ismark(unsigned char b) {
  return (b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 ||
         b == 0x9D;
}

// The kinds of character a word jump and a double click tell apart: 0 blank, 1 a word's
// letter or digit, 2 anything else (each run of punctuation is a word of its own).
inline int charclass(unsigned char b) {
  if (b == ' ' || b == '\t' || b == 0xA0) return 0;
  if (b == '_') return 1;
  const QChar c = fromcp1252(b);
  return c.isLetterOrNumber() || c.isMark() ? 1 : 2;
}

} // namespace platform::paneldetail
