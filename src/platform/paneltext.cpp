#include "platform/paneltext.h"

#include "platform/cp1252.h"

namespace platform {

std::string fromqt(QStringView text) {
  return tocp1252(text);
}

std::string fromqtlines(QStringView text) {
  return paneltext(text);
}

std::optional<std::string> searchtext(QStringView text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool linebreak = u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029;
    if (!linebreak && u != u'?' && tocp1252(u) == '?') return std::nullopt;
  }
  return fromqtlines(text);
}

QString toqt(std::string_view text) {
  return fromcp1252(text);
}

} // namespace platform
