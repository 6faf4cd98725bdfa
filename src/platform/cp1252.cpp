#include "platform/cp1252.h"

#include "engine/encoding.h"

#include <array>

namespace platform {

namespace {

// Byte to character: the engine's table, the one the counts use (engine::cp1252char). The five
// bytes Windows-1252 leaves unassigned keep their Latin-1 value, so every byte survives a
// round trip.
const std::array<char16_t, 256> kDecode = [] {
  std::array<char16_t, 256> t{};
  for (int i = 0; i < 256; ++i)
    t[i] = static_cast<char16_t>(engine::cp1252char(static_cast<unsigned char>(i)));
  return t;
}();

// Character below U+0100 to byte; 0 marks a C1 control the code page lacks (byte 0 itself is
// handled before the table is consulted).
const std::array<unsigned char, 256> kEncodeLow = [] {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i)
    t[i] = static_cast<unsigned char>(i);
  for (int i = 0x80; i < 0xA0; ++i)
    t[i] = 0;
  for (int i = 0x80; i < 0xA0; ++i)
    if (kDecode[i] < 0x100) t[kDecode[i]] = static_cast<unsigned char>(i);
  return t;
}();

inline bool ishigh(char16_t c) {
  return c >= 0xD800 && c < 0xDC00;
}
inline bool islow(char16_t c) {
  return c >= 0xDC00 && c < 0xE000;
}

// The byte of a character at or above U+0100, or 0 when the code page lacks it.
unsigned char encodehigh(char16_t c) {
  for (int i = 0x80; i < 0xA0; ++i)
    if (kDecode[i] == c) return static_cast<unsigned char>(i);
  return 0;
}

// The byte of c, or -1 when the code page lacks it.
inline int encode(char16_t c) {
  if (c < 0x80) return c;
  if (c < 0x100) {
    unsigned char b = kEncodeLow[c];
    return b ? b : -1;
  }
  unsigned char b = encodehigh(c);
  return b ? b : -1;
}

// Units taken by the character starting at i: a surrogate pair is one character (one '?').
inline std::size_t unitsat(const char16_t* s, std::size_t i, std::size_t n) {
  return (ishigh(s[i]) && i + 1 < n && islow(s[i + 1])) ? 2 : 1;
}

} // namespace

char tocp1252(char16_t c) {
  int b = encode(c);
  return static_cast<char>(b < 0 ? '?' : b);
}

QChar fromcp1252(unsigned char c) {
  return QChar(kDecode[c]);
}

QString sanitize(QStringView text) {
  const auto* s = reinterpret_cast<const char16_t*>(text.data());
  const std::size_t n = static_cast<std::size_t>(text.size());
  std::size_t i = 0;
  while (i < n && s[i] != 0x2028 && encode(s[i]) >= 0)
    ++i;
  if (i == n) return text.toString();

  QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
  auto* d = reinterpret_cast<char16_t*>(out.data());
  std::copy(s, s + i, d);
  std::size_t o = i;
  while (i < n) {
    char16_t c = s[i];
    if (c == 0x2028) {
      // A line separator would hide a line break inside a paragraph, where the panel's
      // position arithmetic counts only paragraph breaks: make it a paragraph break.
      d[o++] = u'\n';
      ++i;
    } else if (c == 0x2029 || encode(c) >= 0) {
      d[o++] = c;
      ++i;
    } else {
      d[o++] = u'?';
      i += unitsat(s, i, n);
    }
  }
  out.truncate(static_cast<qsizetype>(o));
  return out;
}

void appendpaneltext(QStringView document, std::string& out) {
  const auto* s = reinterpret_cast<const char16_t*>(document.data());
  const std::size_t n = static_cast<std::size_t>(document.size());
  // Every break may grow by one byte; counting them first lets the output be sized once.
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = s[i];
    breaks += (c == u'\n') | (c == u'\r') | (c == 0x2028) | (c == 0x2029);
  }
  const std::size_t start = out.size();
  out.resize(start + n + breaks);
  char* d = out.data() + start;
  std::size_t i = 0;
  while (i < n) {
    char16_t c = s[i];
    if (c < 0x80 && c != u'\r' && c != u'\n') {
      *d++ = static_cast<char>(c);
      ++i;
      continue;
    }
    if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
      *d++ = '\r';
      *d++ = '\n';
      i += (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ? 2 : 1;
      continue;
    }
    int b = encode(c);
    if (b >= 0) {
      *d++ = static_cast<char>(b);
      ++i;
    } else {
      *d++ = '?';
      i += unitsat(s, i, n);
    }
  }
  out.resize(static_cast<std::size_t>(d - out.data()));
}

std::string paneltext(QStringView document) {
  std::string out;
  appendpaneltext(document, out);
  return out;
}

void editortext(std::string_view text, QString& out) {
  const std::size_t n = text.size();
  // resize() keeps the memory out already has: on these machines touching fresh memory costs
  // far more than the conversion itself.
  out.resize(static_cast<qsizetype>(n));
  auto* d = reinterpret_cast<char16_t*>(out.data());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t o = 0;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char b = s[i];
    if (b == '\r') {
      if (i + 1 < n && s[i + 1] == '\n') ++i;
      d[o++] = u'\n';
    } else {
      d[o++] = kDecode[b];
    }
  }
  out.truncate(static_cast<qsizetype>(o));
}

QString editortext(std::string_view text) {
  QString out;
  if (text.size() < (1u << 20)) {
    editortext(text, out);
    return out;
  }
  // Large texts reuse one buffer per thread while no caller holds on to the last result.
  thread_local QString cache;
  if (!cache.isDetached()) cache = QString();
  editortext(text, cache);
  out = cache;
  return out;
}

QString fromcp1252(std::string_view text) {
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  auto* d = reinterpret_cast<char16_t*>(out.data());
  for (unsigned char b : text)
    *d++ = kDecode[b];
  return out;
}

std::string tocp1252(QStringView text) {
  const auto* s = reinterpret_cast<const char16_t*>(text.data());
  const std::size_t n = static_cast<std::size_t>(text.size());
  std::string out(n, '\0');
  std::size_t o = 0;
  for (std::size_t i = 0; i < n;) {
    int b = encode(s[i]);
    if (b >= 0) {
      out[o++] = static_cast<char>(b);
      ++i;
    } else {
      out[o++] = '?';
      i += unitsat(s, i, n);
    }
  }
  out.resize(o);
  return out;
}

std::size_t appendcrlf(std::string_view text, std::string& out) {
  const std::size_t n = text.size();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t grow = 0;
  for (std::size_t i = 0; i < n; ++i)
    grow += (s[i] == '\r') | (s[i] == '\n');
  const std::size_t start = out.size();
  out.resize(start + n + grow);
  char* d = out.data() + start;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char b = s[i];
    if (b == '\r' || b == '\n') {
      *d++ = '\r';
      *d++ = '\n';
      if (b == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
    } else {
      *d++ = static_cast<char>(b);
    }
  }
  const std::size_t added = static_cast<std::size_t>(d - (out.data() + start));
  out.resize(start + added);
  return added;
}

std::string crlftext(std::string_view text) {
  std::string out;
  appendcrlf(text, out);
  return out;
}

} // namespace platform
