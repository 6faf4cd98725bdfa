#pragma once
// The status line: one text across the bar until the next write, and at its right, apart from
// it, the current panel's file format, which opens the encoding menu when clicked.
#include <QStatusBar>
#include <QString>

class QLabel;
class QMenu;
class QToolButton;

class TMyStatusBar : public QStatusBar {
  Q_OBJECT
public:
  explicit TMyStatusBar(QWidget* parent = nullptr);
  // Shows text; an empty text clears the bar. Status tips and other temporary messages of Qt
  // never replace it.
  void setstatus(const QString& text);
  QString status() const { return status_; }

  // The format field: its text ("UTF-8 · CR LF") and the menu a click opens.
  void setformattext(const QString& text);
  QString formattext() const;
  void setformatmenu(QMenu* menu);
  QToolButton* formatfield() const { return format_; }

private:
  QString status_;
  QLabel* label_;       // owned by the bar
  QToolButton* format_; // owned by the bar
};
