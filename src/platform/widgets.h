#pragma once
// The controls the window and its dialogs make at fixed pixels, made one way: labels that
// show their text as written, push buttons that Enter does not press unless they have the
// focus, and a font whose captions fit the room the pixels give them.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <initializer_list>
#include <span>

class QLabel;
class QPushButton;
class QWidget;

namespace platform {

// A caption and the width the layout gives it.
struct TCaptionRoom {
  enum Kind { label, bold, check, button };
  QString caption; // without access marks
  int width;
  Kind kind = label;
};

// The largest size of a plain sans serif (11 down to 9 pixels) at which every caption fits
// its room: the layouts' pixels were made for a small font that does not exist here.
QFont fittingfont(std::span<const TCaptionRoom> rooms);
inline QFont fittingfont(std::initializer_list<TCaptionRoom> rooms) {
  return fittingfont(std::span(rooms.begin(), rooms.size()));
}

// A label that shows its text as written; with a buddy, its access letter moves the focus to
// the buddy.
QLabel* makelabel(QWidget* parent, const QString& text, QWidget* buddy = nullptr);
// A push button that is never the default: Qt makes a dialog's push buttons auto-default, and
// Enter in a box would press one.
QPushButton* makebutton(QWidget* parent, const QString& caption);

// A control put at its design rectangle.
template <class T> T* placed(T* control, QRect at) {
  control->setGeometry(at);
  return control;
}
// A control put at its design place with the size of its content.
template <class T> T* placed(T* control, QPoint at) {
  control->move(at);
  control->adjustSize();
  return control;
}

} // namespace platform
