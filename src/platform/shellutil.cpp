#include "shellutil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {

// Parentless boxes are centred on the screen; exec() makes them modal to the application.
QMessageBox::StandardButton showbox(QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption, text, buttons);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return static_cast<QMessageBox::StandardButton>(box.standardButton(box.clickedButton()));
}

} // namespace

void showmsg(const QString& text) {
  showbox(QMessageBox::NoIcon, QStringLiteral("Lexitally"), text, QMessageBox::Ok);
}

void errormsg(const QString& text) {
  showbox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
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

bool isdown(std::int16_t keystate) {
  return keystate < 0;
}

std::int16_t shiftstate() {
  return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
             ? static_cast<std::int16_t>(0x8000)
             : std::int16_t{0};
}

void shellopen(const QString& target) {
  if (target.isEmpty()) return;
  // A scheme of one letter is a drive letter of a path, not an address.
  const QUrl url(target, QUrl::StrictMode);
  if (url.isValid() && url.scheme().size() > 1) {
    QDesktopServices::openUrl(url);
    return;
  }
  const QString path = QFileInfo(QDir::current(), target).absoluteFilePath();
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool browsefolder(const QString& title, const QString& root, QString& folder) {
  folder.clear();
  const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title,
                                                           root, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return false;
  folder = QDir::toNativeSeparators(chosen);
  return true;
}
