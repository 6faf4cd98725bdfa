#include "optiondialog.h"

#include "platform/guard.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

TOptionDialog::TOptionDialog(QWidget* parent, const QString& caption, QPoint at, QSize client)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setFixedSize(client);
  setSizeGripEnabled(false);
  // Placed where designed, not centred on the main window.
  move(at);
}

QPushButton* TOptionDialog::makehelpbutton(QRect at) {
  QPushButton* button = platform::placed(platform::makebutton(this, QString()), at);
  button->setIcon(
      QIcon::fromTheme(QStringLiteral("help-contents"),
                       style()->standardIcon(QStyle::SP_DialogHelpButton, nullptr, this)));
  button->setAccessibleName(QStringLiteral("Help"));
  return button;
}

void TOptionDialog::settaborder(std::initializer_list<QWidget*> order) {
  QWidget* previous = nullptr;
  for (QWidget* control : order) {
    if (previous) setTabOrder(previous, control);
    previous = control;
  }
}

void TOptionDialog::previewkeys() {
  for (QWidget* control : findChildren<QWidget*>())
    control->installEventFilter(this);
  installEventFilter(this);
}

bool TOptionDialog::FormKeyPress(QKeyEvent* key) {
  // Esc closes the dialog with the Cancel result, wherever the focus is.
  if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
  reject();
  return true;
}

bool TOptionDialog::controlkeypress(QWidget*, QKeyEvent*) {
  return false;
}

void TOptionDialog::controlkeyup(QWidget*) {}

bool TOptionDialog::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
    return false;
  // A key goes to the focused control first; one it leaves passes its parents, whose filters
  // must not handle it a second time.
  auto* widget = static_cast<QWidget*>(watched);
  QWidget* focus = QApplication::focusWidget();
  if (widget != (focus && isAncestorOf(focus) ? focus : this)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  bool handled = false;
  platform::runguarded([&] {
    if (type == QEvent::KeyPress) {
      handled = FormKeyPress(key) || (widget != this && controlkeypress(widget, key));
      // No button is the default, but Enter still presses the button that has the focus.
      auto* button = qobject_cast<QPushButton*>(widget);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      if (!handled && button && enter && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
        button->click();
        handled = true;
      }
    } else if (widget != this)
      controlkeyup(widget);
  });
  return handled;
}
