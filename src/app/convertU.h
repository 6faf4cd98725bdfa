#pragma once
// The Convert options dialog: the four conversion sequences, each typed into a box of at most
// two characters with a label that says in words what the box holds. It only shows and edits
// the boxes; the main window stores them after Save.
#include "optiondialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TConvertF : public TOptionDialog {
  Q_OBJECT
public:
  explicit TConvertF(QWidget* parent = nullptr);
  ~TConvertF() override;

  QGroupBox* p12gb;
  QLabel* Label1;
  QLineEdit* f12E;
  QLabel* f12L;
  QLabel* Label2;
  QLineEdit* t12E;
  QLabel* t12L;
  QGroupBox* GroupBox1;
  QLabel* Label3;
  QLineEdit* f13E;
  QLabel* f13L;
  QLabel* Label5;
  QLineEdit* t13E;
  QLabel* t13L;
  QPushButton* saveconvoptB;
  QPushButton* cancelconvopt;
  QPushButton* converthelpB;
  // Why the last character typed or pasted into a box was refused (empty when none was).
  QLabel* refusedL;

  // A box's text as the Windows-1252 characters of a sequence (the boxes take no others).
  static std::string boxchars(const QLineEdit* box);

public slots:
  void FormShow();
  void f12EKeyUp();
  void t12EKeyUp();
  void f13EKeyUp();
  void t13EKeyUp();
  void f12EKeyPress(int key);
  void t12EKeyPress(int key);
  void f13EKeyPress(int key);
  void t13EKeyPress(int key);
  void saveconvoptBClick();
  void cancelconvoptClick();
  void converthelpBClick();

protected:
  void showEvent(QShowEvent* event) override;
  bool controlkeypress(QWidget* control, QKeyEvent* key) override;
  void controlkeyup(QWidget* control) override;

private:
  static void describebox(const QLineEdit* box, QLabel* label);
  void refuse(const QString& character);
  static void enterbreak(QLineEdit* box, int key);
};

// Created once at start-up, after the Count options dialog.
extern TConvertF* ConvertF;
