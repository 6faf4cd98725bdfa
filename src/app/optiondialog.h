#pragma once
// What the two option dialogs share: a fixed dialog frame with a close box only, placed at its
// screen position, and key preview (every key press in the dialog reaches FormKeyPress before
// the control that has the focus).
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <initializer_list>

class QKeyEvent;
class QPushButton;

class TOptionDialog : public QDialog {
public:
  // A fixed client size; at is the outer top-left corner on the screen.
  TOptionDialog(QWidget* parent, const QString& caption, QPoint at, QSize client);

protected:
  // The help button: the desktop's help picture, no caption.
  QPushButton* makehelpbutton(QRect at);
  // The tab order, from the first control to the last.
  static void settaborder(std::initializer_list<QWidget*> order);
  // Key preview for every control made so far: called once the controls exist.
  void previewkeys();
  // A key pressed anywhere in the dialog, before the control sees it; true when handled.
  virtual bool FormKeyPress(QKeyEvent* key);
  // Then the control's own handlers of a key pressed or released in it.
  virtual bool controlkeypress(QWidget* control, QKeyEvent* key);
  virtual void controlkeyup(QWidget* control);

  bool eventFilter(QObject* watched, QEvent* event) override;
};
