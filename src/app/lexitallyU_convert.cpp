// The main window's Convert command: panel 1 into panels 2 and 3 with the two conversion
// pairs, and the From/to labels that show those pairs.
#include "lexitallyU.h"

#include "MyStatusBar.h"
#include "engine/pairs.h"
#include "engine/replace.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "platform/shellutil.h"
#include "settings/settings.h"

#include <QLabel>
#include <string>

namespace {

// A damaged stored pair: the error box, then the program ends without saving the settings.
// The end is requested once the command has decoded everything: a request made between two
// boxes would be taken by the next box's own loop and close that box unseen.
class TPairErrors final : public engine::PairErrorSink {
public:
  TPairErrors() = default;
  TPairErrors(const TPairErrors&) = delete;
  TPairErrors& operator=(const TPairErrors&) = delete;
  ~TPairErrors() override {
    if (ending_) platform::requestexit();
  }
  void report(std::string_view message) override { errormsg(platform::fromcp1252(message)); }
  void requesttermination() override { ending_ = true; }

private:
  bool ending_ = false;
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

// One destination panel of the Convert command: panel 1's text with From replaced by To,
// matching case. The buffer is reused: fresh memory costs more than the replacement.
void convertinto(platform::TMemo* dest, const std::string& text, const std::string& fromstored,
                 const std::string& tostored, std::string& buffer, engine::PairErrorSink& errors) {
  std::string to, from;
  engine::decodepair(tostored, to, errors);
  engine::decodepair(fromstored, from, errors);
  engine::replaceseq(text, from, to, true, buffer);
  dest->setText(buffer);
}

} // namespace

void TmainF::updateftlabels() {
  TPairErrors errors;
  ft12L->setText(platform::fromcp1252(ftcaption(settings.f12, settings.t12, errors)));
  ft12L->adjustSize();
  ft13L->setText(platform::fromcp1252(ftcaption(settings.f13, settings.t13, errors)));
  ft13L->adjustSize();
}

void TmainF::ConvertMIClick() {
  convertallBClick();
}

void TmainF::convertallBClick() {
  if (Memo1->length() == 0) {
    stb1->setstatus(QStringLiteral("Nothing to convert"));
    return;
  }
  stb1->setstatus(QStringLiteral("Converting..."));
  TPairErrors errors;
  convertinto(Memo2, Memo1->text(), settings.f12, settings.t12, convertbuffer_, errors);
  convertinto(Memo3, Memo1->text(), settings.f13, settings.t13, convertbuffer_, errors);
  stb1->setstatus(QStringLiteral("End converting"));
}
