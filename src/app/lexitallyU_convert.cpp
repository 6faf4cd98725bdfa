// The main window's Convert command: panel 1 into panels 2 and 3 with the two conversion
// pairs, and the From/to labels that show those pairs.
#include "lexitallyU.h"

#include "MyStatusBar.h"
#include "engine/pairs.h"
#include "engine/replace.h"
#include "panelencoding.h"
#include "platform/application.h"
#include "platform/memo.h"
#include "platform/paneltext.h"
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
  void report(std::string_view message) override { errormsg(platform::toqt(message)); }
  void requesttermination() override { ending_ = true; }

private:
  bool ending_ = false;
};

std::string decoded(std::string_view stored, engine::PairErrorSink& errors) {
  std::string chars;
  engine::decodepair(stored, chars, errors);
  return chars;
}

std::string ftcaption(std::string_view from, std::string_view to) {
  return "From: " + engine::describechars(from) + " to: " + engine::describechars(to);
}

// One destination panel of the Convert command: panel 1's text with From replaced by To,
// matching case, written straight into the panel's new model; the old text becomes the undo
// step as it lies. So a gigabyte panel costs one pass over the text, not three copies. The
// pairs hold Windows-1252 characters; they are replaced as the UTF-8 characters that stand for
// them in a panel.
void convertinto(platform::TMemo* dest, engine::SplitText text, std::string_view from,
                 std::string_view to) {
  dest->setmodel(engine::replacedmodel(text, platform::pairtext(from), platform::pairtext(to), true,
                                       app::kPanelEncoding),
                 platform::TMemo::Undo::record);
  // The panel is emptied and filled again: its caret, selection and view start over, also
  // when it already held this text (which it takes as no change and no undo step).
  dest->setselstart(0);
}

} // namespace

// The pairs are decoded here, when they change (start-up, Save in the Convert options), and
// only read by the command; a damaged stored pair ends the program at start-up.
void TmainF::updateftlabels() {
  TPairErrors errors;
  pairs_ = {decoded(settings.f12, errors), decoded(settings.t12, errors),
            decoded(settings.f13, errors), decoded(settings.t13, errors)};
  ft12L->setText(platform::pairtoqt(ftcaption(pairs_.f12, pairs_.t12)));
  ft12L->adjustSize();
  ft13L->setText(platform::pairtoqt(ftcaption(pairs_.f13, pairs_.t13)));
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
  convertinto(Memo2, Memo1->pieces(), pairs_.f12, pairs_.t12);
  convertinto(Memo3, Memo1->pieces(), pairs_.f13, pairs_.t13);
  stb1->setstatus(QStringLiteral("End converting"));
}
