// The main window's Help menu: quick help, the help page, the web site and the About dialog.
#include "lexitallyU.h"

#include "AboutU.h"
#include "helpfile.h"
#include "platform/shellutil.h"

// Start-up: the About dialog, created after the option dialogs and kept until the end.
void TmainF::createaboutdialog() {
  AboutF = new TAboutF(this);
}

void TmainF::qhelpMIClick() {
  infomsg(
      QStringLiteral("1. Check the options and set them as preferred.\n"
                     "2. Either open a text-file or paste a text or create a text in panel 1.\n"
                     "3. Execute one of the main tasks by hitting the count or convert button!\n"));
}

void TmainF::HelpMIClick() {
  openhelpfile(this);
}

void TmainF::Gotowebsite1Click() {
  openwebsite(this);
}

void TmainF::About1Click() {
  AboutF->exec();
}
