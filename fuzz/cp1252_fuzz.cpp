// The panels' crossing between Unicode and Windows-1252, both ways: read as 8-bit text and as
// UTF-16 text, the input goes through every conversion, and the conversions agree with each
// other.
#include "check.h"
#include "platform/cp1252.h"

#include <QString>

#include <cstdint>
#include <string>

namespace {

std::string units(const QString& text) {
  std::string out;
  for (QChar c : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(c.unicode()));
    out += hex;
  }
  return out;
}

void bytesside(const std::string& bytes) {
  const std::string context = fuzz::quoted(bytes);
  // Every byte survives the way to Unicode and back.
  FUZZ_CHECK(platform::tocp1252(platform::fromcp1252(std::string_view(bytes))) == bytes, context);
  // An editor's text and back is the text with CR LF at every line break.
  const std::string crlf = platform::crlftext(bytes);
  const QString editor = platform::editortext(bytes);
  FUZZ_CHECK(platform::paneltext(editor) == crlf, context);
  FUZZ_CHECK(platform::crlftext(crlf) == crlf, context);
  QString reused = QStringLiteral("left over, longer than some inputs");
  platform::editortext(bytes, reused);
  FUZZ_CHECK(reused == editor, context);
  FUZZ_CHECK(platform::sanitize(editor) == editor, context);
  std::string appended = "x";
  FUZZ_CHECK(platform::appendcrlf(bytes, appended) == crlf.size() && appended == "x" + crlf,
             context);
}

void unicodeside(const QString& text) {
  const std::string context = units(text);
  const QString clean = platform::sanitize(text);
  FUZZ_CHECK(platform::sanitize(clean) == clean, context);
  // Apart from line and paragraph separators, which the two treat as line breaks in their
  // own ways, a text and its sanitized form give the same bytes, and the bytes give back the
  // sanitized form.
  QString plain = text;
  plain.replace(QChar(0x2028), QChar(u'x')).replace(QChar(0x2029), QChar(u'x'));
  const QString plainclean = platform::sanitize(plain);
  const std::string bytes = platform::tocp1252(plain);
  FUZZ_CHECK(platform::tocp1252(plainclean) == bytes, context);
  FUZZ_CHECK(platform::fromcp1252(std::string_view(bytes)) == plainclean, context);
  FUZZ_CHECK(platform::paneltext(plain) == platform::crlftext(bytes), context);
  std::string appended = "x";
  platform::appendpaneltext(text, appended);
  FUZZ_CHECK(appended == "x" + platform::paneltext(text), context);
  for (QChar c : text)
    FUZZ_CHECK(platform::tocp1252(c.unicode()) == platform::tocp1252(QString(c)).front(), context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  bytesside(bytes);
  QString text;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    text.append(QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8)));
  unicodeside(text);
  return 0;
}
