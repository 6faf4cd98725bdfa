#pragma once
// The status line: one text across the bar until the next write.
#include <QStatusBar>
#include <QString>

class QLabel;

class TMyStatusBar : public QStatusBar {
  Q_OBJECT
public:
  explicit TMyStatusBar(QWidget* parent = nullptr);
  // Shows text; an empty text clears the bar. Status tips and other temporary messages of Qt
  // never replace it.
  void setstatus(const QString& text);
  QString status() const { return status_; }

private:
  QString status_;
  QLabel* label_; // owned by the bar
};
