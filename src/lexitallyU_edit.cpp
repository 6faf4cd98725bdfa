// The main window's editing commands: the Edit menu, crop, wrap lines and the panel buttons
// that exchange and join panels.
#include "lexitallyU.h"

#include "platform/memo.h"
#include "settings/settings.h"

#include <QAction>
#include <QApplication>

platform::TMemo* TmainF::focusedmemo() const {
  QWidget* focus = QApplication::focusWidget();
  for (platform::TMemo* memo : {Memo1, Memo2, Memo3})
    if (focus == memo) return memo;
  return nullptr;
}

void TmainF::Copy1Click() {
  if (platform::TMemo* memo = focusedmemo()) memo->copytoclipboard();
}

void TmainF::Paste1Click() {
  if (platform::TMemo* memo = focusedmemo()) memo->pastefromclipboard();
}

void TmainF::Cut1Click() {
  if (platform::TMemo* memo = focusedmemo()) memo->cuttoclipboard();
}

void TmainF::Undoedit1Click() {
  if (platform::TMemo* memo = focusedmemo()) memo->undoedit();
}

void TmainF::Selectall1Click() {
  platform::TMemo* memo = focusedmemo();
  (memo ? memo : Memo1)->selectalltext();
}

// Not built yet.
void TmainF::Crop1Click() {}
void TmainF::UndoMIClick() {}
void TmainF::wlMIClick() {
  // Until switching is built, the check mark keeps showing the panels' state.
  wlMI->setChecked(settings.wraplines);
}
void TmainF::B2on1Click() {}
void TmainF::B3on1Click() {}
void TmainF::B1on2Click() {}
void TmainF::B3on2Click() {}
void TmainF::B1on3Click() {}
void TmainF::B2on3Click() {}
