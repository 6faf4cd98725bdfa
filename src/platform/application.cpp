#include "platform/application.h"

#include "platform/cp1252.h"
#include "platform/guard.h"
#include "platform/panelfile.h"
#include "platform/shellutil.h"

#include <QMessageBox>
#include <QStringDecoder>
#include <QThread>
#include <exception>
#include <string_view>

namespace platform {

namespace {

QString& programfileoverride() {
  static QString path;
  return path;
}

} // namespace

QString errortext(std::string_view what) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(what.data(), static_cast<qsizetype>(what.size())));
  if (utf8.hasError()) text = fromcp1252(what);
  return text;
}

void reportcurrenterror() noexcept {
  try {
    throw;
  } catch (const FileError& error) {
    showerror(errortext(error.what()), error.reason());
  } catch (const std::exception& error) {
    showerror(errortext(error.what()));
  } catch (...) {
    showerror(QStringLiteral("Unknown error"));
  }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the name: a display name would be appended to every window caption by the desktop.
  setApplicationName(QStringLiteral("Lexitally"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // A handler that escaped runguarded: a fault of the program, reported all the same.
    qWarning("Lexitally: an error crossed Qt's event delivery");
    reportcurrenterror();
  }
  return false;
}

void showerror(const QString& text, const QString& reason) {
  // The box ends the text with a full stop, unless it already ends a sentence of its own.
  QString shown = text;
  if (!shown.endsWith(u'.') && !shown.endsWith(u'!') && !shown.endsWith(u'?')) shown += u'.';
  showbox(QMessageBox::Critical, QStringLiteral("Lexitally"), shown, QMessageBox::Ok, reason);
}

QString programfile() {
  const QString& path = programfileoverride();
  return path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
}

void setprogramfile(const QString& path) {
  programfileoverride() = path;
}

void requestexit() {
  if (QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(0);
    return;
  }
  // Before the loop runs exit() does nothing; this call waits in the queue for the loop.
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace platform
