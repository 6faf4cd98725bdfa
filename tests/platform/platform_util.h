#pragma once
// Helpers for the platform layer's tests.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>

namespace platformtest {

// A UTF-16 literal as a QString (u"..." keeps characters beyond Latin-1 readable in tests).
inline QString qs(const char16_t* text) {
  return QString::fromUtf16(text);
}

// Shows a top-level widget, activates it and gives it the focus, as a user finds a window.
inline bool showfocused(QWidget& w) {
  w.show();
  w.activateWindow();
  if (!QTest::qWaitForWindowActive(&w)) return false;
  w.setFocus();
  // A widget made of parts (a panel) passes the focus on to one of them.
  return w.hasFocus();
}

// Types text as a keyboard would deliver it, whatever characters it holds (QTest::keyClicks
// knows only Latin-1): one key press and release carrying the text, to the focused widget.
inline void typetext(const QString& text) {
  QWidget* target = QApplication::focusWidget();
  if (!target) return;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// A key with modifiers to the focused widget.
inline void presskey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (QWidget* target = QApplication::focusWidget()) QTest::keyClick(target, key, modifiers);
}

} // namespace platformtest
