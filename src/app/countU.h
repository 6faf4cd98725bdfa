#pragma once
// The Count options dialog: the counting mode, the specific-word options with the default
// word, and counting while typing. It edits the settings record only; the main window brings
// its own counting controls in line after Save.
#include "optiondialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TCountF : public TOptionDialog {
  Q_OBJECT
public:
  explicit TCountF(QWidget* parent = nullptr);
  ~TCountF() override;

  QRadioButton* countwordsRB;
  QRadioButton* countwordRB;
  QGroupBox* wordGB;
  QCheckBox* mcCB;
  QCheckBox* wwCB;
  QLabel* Label1;
  QLineEdit* deftocountE;
  QCheckBox* tcCB;
  QPushButton* savecountoptB;
  QPushButton* cancelcountopt;
  QPushButton* counthelpB;

public slots:
  void FormShow();
  void countwordsRBClick();
  void countwordRBClick();
  void savecountoptBClick();
  void cancelcountoptClick();
  void counthelpBClick();

protected:
  void showEvent(QShowEvent* event) override;
};

// Created once at start-up, after the main window.
extern TCountF* CountF;
