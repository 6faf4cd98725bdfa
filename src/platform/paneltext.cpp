/*
 * Converts text between Qt's UTF-16 strings and the panel's UTF-8 bytes, turning line breaks into
 * CR LF and back when asked, and between Qt strings and Windows-1252 bytes for pairs. toutf8 joins
 * surrogate pairs into one code point, fromutf8 splits code points above U+FFFF back into pairs,
 * and a byte at or above 0x80 that charlen reads as one byte is taken as Windows-1252.
 */
#include "platform/paneltext.h"

#include "engine/encoding.h"
#include "engine/utf8chars.h"
#include "platform/cp1252.h"

namespace platform {

namespace {

bool ishigh(char16_t c) {
  return c >= 0xD800 && c < 0xDC00;
}
bool islow(char16_t c) {
  return c >= 0xDC00 && c < 0xE000;
}
bool isbreak(char16_t c) {
  return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029;
}

// The UTF-8 form of text, each line break as CR LF when `lines`.
std::string toutf8(QStringView text, bool lines) {
  const auto* s = reinterpret_cast<const char16_t*>(text.data());
  const std::size_t n = static_cast<std::size_t>(text.size());
  std::string out;
  out.reserve(n + n / 2);
  for (std::size_t i = 0; i < n;) {
    const char16_t c = s[i];
    // With lines, CR and LF skip this branch so that the break branch below handles them.
    if (c < 0x80 && !(lines && (c == u'\r' || c == u'\n'))) {
      out += static_cast<char>(c);
      ++i;
    } else if (lines && isbreak(c)) {
      out += "\r\n";
      // A CR directly followed by LF is one break, so it yields one CR LF, not two; a lone CR, LF,
      // U+2028 or U+2029 each yields one.
      i += (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ? 2 : 1;
    } else if (ishigh(c) && i + 1 < n && islow(s[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      engine::utf8::append(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      i += 2;
    } else {
      // A surrogate without its partner is passed on as its own value.
      engine::utf8::append(out, c);
      ++i;
    }
  }
  return out;
}

void appendchar(QString& out, char32_t u) {
  if (u < 0x10000) {
    out.append(QChar(static_cast<char16_t>(u)));
  } else {
    // For example, 0x1F600 gives the high unit 0xD800 + 0x3D = D83D and the low unit 0xDC00 +
    // 0x200 = DE00.
    out.append(QChar(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10))));
    out.append(QChar(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF))));
  }
}

QString fromutf8(std::string_view text, bool lines) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  QString out;
  out.reserve(static_cast<qsizetype>(n));
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    // Only the pair CR LF becomes LF; a lone CR is kept.
    if (lines && b == '\r' && i + 1 < n && p[i + 1] == '\n') {
      out.append(u'\n');
      i += 2;
      continue;
    }
    if (b < 0x80) {
      out.append(QChar(b));
      ++i;
      continue;
    }
    const std::size_t len = engine::utf8::charlen(p + i, n - i);
    // A high byte that does not start a UTF-8 sequence is read as a Windows-1252 character.
    appendchar(out, len == 1 ? engine::cp1252char(b) : engine::utf8::decode(p + i, len));
    i += len;
  }
  return out;
}

} // namespace

std::string fromqt(QStringView text) {
  return toutf8(text, false);
}

std::string fromqtlines(QStringView text) {
  return toutf8(text, true);
}

std::string searchtext(QStringView text) {
  return fromqtlines(text);
}

QString toqt(std::string_view text) {
  return fromutf8(text, false);
}

QString toqtlines(std::string_view text) {
  return fromutf8(text, true);
}

QString pairtoqt(std::string_view chars) {
  return fromcp1252(chars);
}

std::optional<std::string> pairfromqt(QStringView text, QString* refused) {
  std::string out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const char b = tocp1252(c);
    // A '?' from any character but '?' itself marks one that Windows-1252 cannot hold; refused
    // gets the whole surrogate pair when it is one.
    if (b == '?' && c != u'?') {
      if (refused) {
        const bool pair = ishigh(c) && i + 1 < text.size() && islow(text[i + 1].unicode());
        *refused = text.mid(i, pair ? 2 : 1).toString();
      }
      return std::nullopt;
    }
    out += b;
  }
  return out;
}

std::string pairtext(std::string_view chars) {
  return engine::cp1252toutf8(chars);
}

} // namespace platform
