// The main window's options: the settings file (read at creation, written on close) and the
// Count and Convert options dialogs.
#include "lexitallyU.h"

#include "convertU.h"
#include "countU.h"
#include "engine/pairs.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/ownfiles.h"
#include "platform/panelfile.h"
#include "settings/inifile.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <stdexcept>
#include <string>

namespace {

// The settings file is UTF-8; a value that is not valid UTF-8 is read as Windows-1252 (the
// rule of errortext).
std::string eightbitfromfile(std::string_view filetext) {
  return platform::tocp1252(platform::errortext(filetext));
}
std::string filefromeightbit(std::string_view eightbit) {
  return platform::fromcp1252(eightbit).toUtf8().toStdString();
}
std::string pathfromfile(std::string_view filetext) {
  return platform::errortext(filetext).toUtf8().toStdString();
}
constexpr TSettingsText kFileText{eightbitfromfile, filefromeightbit, pathfromfile};

QString settingsname() {
  const QString program = QFileInfo(platform::programfile()).fileName();
  return QString::fromStdString(settingsfilename(program.toStdString()));
}

// Reading never fails: a file that cannot be read (missing, a folder in its place, no
// permission) reads as an empty file. So does anything but a regular file: a device such as
// /dev/zero or /dev/full never ends, and a FIFO would hold up the program until someone
// writes into it.
std::string readwhole(const QString& path) {
  try {
    return platform::readbytes(path);
  } catch (const std::runtime_error&) {
    return {};
  }
}

// The whole file at once, through a temporary file renamed over it, so that a failure or a
// crash never leaves it half written. Where the folder refuses the temporary file but the
// file itself can be written, it is written in place (not atomic).
void writewhole(const QString& path, const std::string& bytes) {
  if (!platform::writebytes(path, {bytes}))
    throw std::runtime_error("Unable to write to " + QDir::toNativeSeparators(path).toStdString());
}

} // namespace

void TmainF::setprogfolder() {
  // The folder of the program file, without a trailing separator.
  settings.progfolder = QFileInfo(platform::programfile()).absolutePath().toStdString();
}

void TmainF::loadsettings() {
  const settingsfile::TIniFile file(readwhole(platform::ownfileread(settingsname())));
  readsettings(settings, file, kFileText);
  settings.loaded = true;
}

bool TmainF::savesettings() {
  // A record that was never loaded holds empty values, not the user's settings.
  if (!settings.loaded) return true;
  // The file as it is now: another copy of the program may have written it since start-up.
  const QString name = settingsname();
  settingsfile::TIniFile file(readwhole(platform::ownfileread(name)));
  writesettings(settings, file, kFileText);
  writewhole(platform::ownfilewrite(name), file.bytes());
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
  tocountE->setText(platform::fromcp1252(settings.deftocount));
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
