/*
 * A BusyWork lives for one long task: progress is called often, and the destructor ends the task.
 * Progress stays silent for 500 ms, then at most every 100 ms sets the wait cursor once, hands
 * text to show and lets painting run; only the destructor restores the cursor.
 */
#include "platform/busy.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

namespace platform {

namespace {
constexpr qint64 kQuietMs = 500;  // work shorter than this shows nothing
constexpr qint64 kUpdateMs = 100; // the status line and the window's painting after that
} // namespace

BusyWork::BusyWork(QString what, std::function<void(const QString&)> show)
    : what_(std::move(what)), show_(std::move(show)) {
  clock_.start();
}

BusyWork::~BusyWork() {
  if (busy_) QGuiApplication::restoreOverrideCursor();
}

void BusyWork::progress(std::uint64_t done, std::uint64_t total) {
  const qint64 now = clock_.elapsed();
  // shownat_ below zero means nothing shown yet, so the first call after 500 ms passes at once.
  if (now < kQuietMs || (shownat_ >= 0 && now - shownat_ < kUpdateMs)) return;
  shownat_ = now;
  if (!busy_) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    busy_ = true;
  }
  QString text = what_;
  if (total > 0)
    text += QStringLiteral(": %1%").arg(
        static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total));
  else
    text += QStringLiteral(": %1 MB").arg(done >> 20);
  if (show_) show_(text);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform
