#pragma once
// What the parts of the panel view (panelview*.cpp) share.
#include <QChar>
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/blocktext.h"
#include "engine/encoding.h"
#include "engine/utf8chars.h"

namespace platform::paneldetail {

// A line at least this long keeps checkpoints; a shorter one is measured from its start.
inline constexpr std::uint64_t kLong = 2048;
// The distance between two x checkpoints of a long line, in bytes.
inline constexpr std::uint64_t kStep = 256;
// The bytes of a long line that wrap on their own (see PanelView::LongLine).
inline constexpr std::uint64_t kSegment = 64 * 1024;
// The room between the view's left edge and the text.
inline constexpr int kMargin = 4;

// One character of the text: where it starts, its bytes, its code point (an odd byte: the
// byte's value) and whether it is an odd byte.
struct Char {
  std::uint64_t pos = 0;
  std::uint32_t len = 1;
  char32_t code = 0;
  bool odd = false;
};

// Characters shown as a box with their hex code: control characters (C0 and C1) and every odd
// byte, so that a damaged file shows each byte it holds. A tab is a blank, as in every text
// editor.
inline bool ismark(const Char& c) {
  return c.odd || (c.code < 0x20 && c.code != '\t') || (c.code >= 0x7F && c.code < 0xA0);
}

// The kinds of character a word jump and a double click tell apart: 0 blank, 1 a word's
// letter or digit, 2 anything else (each run of punctuation is a word of its own). An odd
// byte is taken as its Windows-1252 character.
inline int charclass(const Char& ch) {
  const char32_t c = ch.odd ? engine::cp1252char(static_cast<unsigned char>(ch.code)) : ch.code;
  if (c == ' ' || c == '\t' || c == 0xA0) return 0;
  if (c == '_') return 1;
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? 1 : 2;
  if (QChar::isSpace(c)) return 0;
  return QChar::isLetterOrNumber(c) || QChar::isMark(c) ? 1 : 2;
}

// Calls f(const Char&) for each character whose first byte lies in [from, to), from standing
// at a character's start, until f returns false. The last one may end beyond `to`. The text
// is read a slice at a time, so a range of any length costs no more memory than a slice.
template <class F>
void eachchar(const engine::BlockText& text, std::uint64_t from, std::uint64_t to, F&& f) {
  constexpr std::uint64_t kSlice = 64 * 1024;
  thread_local std::string buf;
  to = std::min(to, text.size());
  std::uint64_t pos = from;
  while (pos < to) {
    const std::uint64_t stop = std::min(to, pos + kSlice);
    const std::uint64_t end = std::min(text.size(), stop + 3);
    buf.clear();
    text.copy(pos, end - pos, buf);
    const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
    const std::size_t n = buf.size();
    const std::size_t last = static_cast<std::size_t>(stop - pos);
    std::size_t i = 0;
    while (i < last) {
      Char c;
      c.pos = pos + i;
      if (p[i] < 0x80) {
        c.code = p[i];
      } else {
        c.len = static_cast<std::uint32_t>(engine::utf8::charlen(p + i, n - i));
        c.odd = c.len == 1;
        c.code = engine::utf8::decode(p + i, c.len);
      }
      if (!f(static_cast<const Char&>(c))) return;
      i += c.len;
    }
    pos += i;
  }
}

} // namespace platform::paneldetail
