#pragma once
// Helpers for the window tests: driving modal boxes without ever hanging, and a temporary
// program folder so that no test writes beside a real binary or into the source tree.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testutil {

// Arms a poll for the next modal widget: once one shows, `act` runs on it (inspect it, click a
// button, type). Whatever modal widget is still open after the deadline is rejected, so that a
// test that expected no box, or a box that ignores `act`, fails instead of hanging.
class ModalDriver {
public:
  explicit ModalDriver(std::function<void(QWidget*)> act, int deadlinems = 5000)
      : act_(std::move(act)), deadline_(deadlinems) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    clock_.start();
    timer_.start();
  }
  ~ModalDriver() { timer_.stop(); }
  int seen() const { return seen_; }
  // The text and caption of the last box seen.
  QString text() const { return text_; }
  QString caption() const { return caption_; }
  QMessageBox::Icon icon() const { return icon_; }

private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != last_) {
      // Acted on before its activation arrives (late, on a loaded machine), a closed dialog
      // would still take the activation and keep the focus and the keys from the window. One
      // that is never activated is acted on all the same, a moment later.
      if (modal != pending_) {
        pending_ = modal;
        waiting_.start();
      }
      if (QApplication::activeWindow() != modal && waiting_.elapsed() < 2000) return;
      last_ = modal;
      ++seen_;
      caption_ = modal->windowTitle();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        text_ = box->text();
        icon_ = box->icon();
      }
      if (act_) act_(modal);
      return;
    }
    if (clock_.elapsed() > deadline_) {
      if (modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
      if (!modal) timer_.stop();
    }
  }

  std::function<void(QWidget*)> act_;
  int deadline_;
  QTimer timer_;
  QElapsedTimer clock_;
  QPointer<QWidget> last_;
  QPointer<QWidget> pending_;
  QElapsedTimer waiting_;
  int seen_ = 0;
  QString text_, caption_;
  QMessageBox::Icon icon_ = QMessageBox::NoIcon;
};

// The control that holds the keyboard focus: the focus widget, or the control made of parts (a
// text panel) that passed the focus on to it.
inline QWidget* focuscontrol() {
  QWidget* focus = QApplication::focusWidget();
  while (focus && focus->parentWidget() && focus->parentWidget()->focusProxy() == focus)
    focus = focus->parentWidget();
  return focus;
}

// Where a user's mouse meets a widget made of parts (a text panel and its scroll bars): the
// innermost part under the point (the widget's middle by default), and the point in it.
struct Spot {
  QWidget* widget;
  QPoint at;
};
inline Spot spot(QWidget* widget, QPoint at = QPoint()) {
  if (at.isNull()) at = widget->rect().center();
  QWidget* part = widget->childAt(at);
  if (!part) return {widget, at};
  return {part, part->mapFrom(widget, at)};
}

// Presses a message box's button of the given role (or accepts a dialog).
inline void pressbutton(QWidget* modal, QMessageBox::StandardButton which) {
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    if (QAbstractButton* b = box->button(which)) {
      b->click();
      return;
    }
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
}

} // namespace testutil
