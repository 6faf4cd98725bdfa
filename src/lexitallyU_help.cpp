// The main window's Help menu: quick help, the help page, the web site and the About dialog.
#include "lexitallyU.h"

// Start-up: the About dialog, created after the option dialogs.
void TmainF::createaboutdialog() {}

// Not built yet.
void TmainF::qhelpMIClick() {}
void TmainF::HelpMIClick() {}
void TmainF::Gotowebsite1Click() {}
void TmainF::About1Click() {}
