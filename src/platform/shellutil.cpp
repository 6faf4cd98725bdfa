#include "shellutil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace platform {

namespace {

// A history entry or an error text may hold a path of any length; laying out a megabyte in a
// label takes seconds and a box as wide as the screen.
constexpr qsizetype kBoxLine = 300;
// Longer runs without a blank get break chances (zero-width spaces), so the box can wrap them.
constexpr qsizetype kBoxRun = 60;

QString shortline(const QString& line) {
  if (line.size() <= kBoxLine) return line;
  const QString dots = QStringLiteral("...");
  qsizetype head = (kBoxLine - dots.size()) / 2;
  qsizetype tail = kBoxLine - dots.size() - head;
  // Cut between characters, never through a surrogate pair.
  if (line[head].isLowSurrogate()) --head;
  if (line[line.size() - tail].isLowSurrogate()) --tail;
  return line.left(head) + dots + line.right(tail);
}

} // namespace

QString boxtext(const QString& text) {
  QString out;
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) out += u'\n';
    qsizetype run = 0;
    for (QChar c : shortline(lines[i])) {
      run = c.isSpace() ? 0 : run + 1;
      if (run > kBoxRun && !c.isLowSurrogate()) {
        out += QChar(0x200B);
        run = 1;
      }
      out += c;
    }
  }
  return out;
}

// Parentless boxes are centred on the screen; exec() makes them modal to the application.
QMessageBox::StandardButton showbox(QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    const QString& reason) {
  QMessageBox box(icon, caption, boxtext(text), buttons);
  box.setTextFormat(Qt::PlainText);
  if (!reason.isEmpty()) box.setInformativeText(boxtext(reason));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return static_cast<QMessageBox::StandardButton>(box.standardButton(box.clickedButton()));
}

} // namespace platform

using platform::showbox;

void showmsg(const QString& text) {
  showbox(QMessageBox::NoIcon, QStringLiteral("Lexitally"), text, QMessageBox::Ok);
}

void errormsg(const QString& text) {
  failuremsg(text, QString());
}

void failuremsg(const QString& text, const QString& reason) {
  showbox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, reason);
}

void warningmsg(const QString& text) {
  showbox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
}

void infomsg(const QString& text) {
  showbox(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok);
}

bool askyesno(const QString& text) {
  return showbox(QMessageBox::Warning, QStringLiteral("Warning"), text,
                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool askquestion(const QString& text) {
  return showbox(QMessageBox::Question, QStringLiteral("Lexitally"), text,
                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool askorcancel(const QString& text) {
  return showbox(QMessageBox::Question, QStringLiteral("Lexitally"), text,
                 QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
}

bool isdown(std::int16_t keystate) {
  return keystate < 0;
}

std::int16_t shiftstate() {
  return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
             ? static_cast<std::int16_t>(0x8000)
             : std::int16_t{0};
}

bool shellopen(const QString& target) {
  if (target.isEmpty()) return false;
  // A scheme of one letter is a drive letter of a path, not an address.
  const QUrl url(target, QUrl::StrictMode);
  if (url.isValid() && url.scheme().size() > 1) return QDesktopServices::openUrl(url);
  const QString path = QFileInfo(QDir::current(), target).absoluteFilePath();
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool browsefolder(const QString& title, const QString& root, QString& folder) {
  folder.clear();
  const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title,
                                                           root, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return false;
  folder = QDir::toNativeSeparators(chosen);
  return true;
}
