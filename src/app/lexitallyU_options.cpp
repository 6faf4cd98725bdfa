// The main window's options: the settings file (read at creation, written on close) and the
// Count and Convert options dialogs.
#include "lexitallyU.h"

#include "convertU.h"
#include "countU.h"
#include "engine/pairs.h"
#include "platform/application.h"
#include "platform/paneltext.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"
#include "settingsfile.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

void TmainF::setprogfolder() {
  // The folder of the program file, without a trailing separator.
  settings.progfolder = QFileInfo(platform::programfile()).absolutePath().toStdString();
}

void TmainF::loadsettings() {
  loadsettingsfile(settings, programsettingsfile());
}

bool TmainF::savesettings() {
  savesettingsfile(settings, programsettingsfile());
  return true;
}

// Start-up: the Count options dialog, then the Convert options dialog.
void TmainF::createoptiondialogs() {
  CountF = new TCountF(this);
  ConvertF = new TConvertF(this);
}

void TmainF::cntoptionsMIClick() {
  if (CountF->exec() != QDialog::Accepted) return;
  updateviewkind();
  // The word box before the check boxes: their click behaviour counts the new word.
  tocountE->setText(platform::toqt(settings.deftocount));
  mcCB->setChecked(settings.matchcase);
  wwCB->setChecked(settings.wholewords);
}

void TmainF::ConvertoptionsMIClick() {
  if (ConvertF->exec() != QDialog::Accepted) return;
  settings.f12 = engine::encodepair(TConvertF::boxchars(ConvertF->f12E));
  settings.t12 = engine::encodepair(TConvertF::boxchars(ConvertF->t12E));
  settings.f13 = engine::encodepair(TConvertF::boxchars(ConvertF->f13E));
  settings.t13 = engine::encodepair(TConvertF::boxchars(ConvertF->t13E));
  updateftlabels();
}
