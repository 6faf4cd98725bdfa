#include "platform/paneltext.h"

#include "platform/cp1252.h"

namespace platform {

std::string fromqt(QStringView text) {
  return tocp1252(text);
}

std::string fromqtlines(QStringView text) {
  return paneltext(text);
}

QString toqt(std::string_view text) {
  return fromcp1252(text);
}

} // namespace platform
