// The main window's options: the settings file (read at creation, written on close), the
// Convert command with its From/to labels, and the Count and Convert options dialogs.
#include "lexitallyU.h"

#include "engine/pairs.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "settings/settings.h"
#include "shellutil.h"

#include <QFileInfo>
#include <QLabel>
#include <string>

namespace {

// A damaged stored pair: the error box, then the program ends without saving the settings.
class TPairErrors final : public engine::PairErrorSink {
public:
  void report(std::string_view message) override { errormsg(platform::fromcp1252(message)); }
  void requesttermination() override { platform::requestexit(); }
};

std::string ftcaption(const std::string& from, const std::string& to,
                      engine::PairErrorSink& errors) {
  std::string chars;
  engine::decodepair(from, chars, errors);
  std::string caption = "From: " + engine::describechars(chars);
  chars.clear();
  engine::decodepair(to, chars, errors);
  return caption + " to: " + engine::describechars(chars);
}

} // namespace

void TmainF::setprogfolder() {
  // The folder of the program file, without a trailing separator.
  settings.progfolder = QFileInfo(platform::programfile()).absolutePath().toStdString();
}

void TmainF::loadsettings() {
  // There is no settings file yet: every field gets the value of a missing key.
  setdefaults(settings);
  settings.loaded = true;
}

bool TmainF::savesettings() {
  // The settings file is written here once it exists (and only for a record that was loaded).
  return true;
}

void TmainF::updateftlabels() {
  TPairErrors errors;
  ft12L->setText(platform::fromcp1252(ftcaption(settings.f12, settings.t12, errors)));
  ft12L->adjustSize();
  ft13L->setText(platform::fromcp1252(ftcaption(settings.f13, settings.t13, errors)));
  ft13L->adjustSize();
}

// Start-up: the Count options dialog, then the Convert options dialog.
void TmainF::createoptiondialogs() {}

// Not built yet.
void TmainF::ConvertMIClick() {
  convertallBClick();
}
void TmainF::convertallBClick() {}
void TmainF::cntoptionsMIClick() {}
void TmainF::ConvertoptionsMIClick() {}
