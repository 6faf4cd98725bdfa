#pragma once
// The About dialog: the program's name, its version and a short framed notice.
#include <QDialog>
#include <QSize>
#include <string>
#include <vector>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace platform {
class TMemo;
}

class TAboutF : public QDialog {
  Q_OBJECT
public:
  // Builds the controls and runs FormCreate: the notice is written once, here.
  explicit TAboutF(QWidget* parent = nullptr);

  static constexpr QSize kClientSize{481, 298};
  // The notice's seven lines: 29 asterisks, four framed lines of 43 characters, 21 asterisks
  // and an empty line.
  static std::vector<std::string> noticelines();

  QLabel* ProgramL;
  QLabel* VersionL;
  platform::TMemo* aboutM;
  QPushButton* CloseB;

  // Key preview: true when the key was the dialog's.
  bool FormKeyPress(QKeyEvent* key);

public slots:
  void FormCreate();
  void CloseBClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
};
