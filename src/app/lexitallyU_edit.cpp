// The main window's editing commands: the Edit menu, crop, wrap lines and the panel buttons
// that exchange and join panels.
#include "lexitallyU.h"

#include "MyStatusBar.h"
#include "engine/join.h"
#include "platform/memo.h"
#include "platform/shellutil.h"
#include "settings/settings.h"

#include <QAction>
#include <string>

platform::TMemo* TmainF::focusedmemo() const {
  for (platform::TMemo* memo : {Memo1, Memo2, Memo3})
    if (memo->hasFocus()) return memo;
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

platform::TMemo* TmainF::memobytag(int tag) const {
  for (platform::TMemo* memo : {Memo1, Memo2, Memo3})
    if (memo->tag() == tag) return memo;
  return nullptr;
}

void TmainF::switchmemos(platform::TMemo* first, platform::TMemo* second) {
  // The panels hold CR LF line breaks only, so each takes the other's text as it is: the
  // models change places with their undo histories, at no cost whatever their size.
  first->swapmodel(*second);
}

void TmainF::addmemos(platform::TMemo* source, platform::TMemo* destination) {
  // The join rule reads only the destination's end, and only its end is edited: the caret and
  // the earlier text stay as they were, and the join is one undo step of its own.
  destination->appendtext(engine::jointail(destination->pieces().lastchars(2), source->pieces()));
}

void TmainF::panelbutton(platform::TMemo* home, platform::TMemo* other) {
  if (isdown(shiftstate()))
    addmemos(other, home);
  else if (home->tag() < other->tag())
    switchmemos(home, other);
  else
    switchmemos(other, home);
  home->setFocus();
}

void TmainF::B2on1Click() {
  panelbutton(Memo1, Memo2);
}
void TmainF::B3on1Click() {
  panelbutton(Memo1, Memo3);
}
void TmainF::B1on2Click() {
  panelbutton(Memo2, Memo1);
}
void TmainF::B3on2Click() {
  panelbutton(Memo2, Memo3);
}
void TmainF::B1on3Click() {
  panelbutton(Memo3, Memo1);
}
void TmainF::B2on3Click() {
  panelbutton(Memo3, Memo2);
}

// The current panel, not the focused one: with the focus on a button or in the word box,
// panel 1 is current and is cropped to the selection it still shows. The focus stays.
void TmainF::Crop1Click() {
  if (actmemo->sellength() == 0) return;
  const engine::SplitText whole = actmemo->pieces();
  cropbackup.clear();
  whole.copy(0, whole.size(), cropbackup);
  croptag = actmemo->tag();
  actmemo->setText(actmemo->seltext());
}

// Only the last crop can be undone, into the panel it was made in, whatever that panel holds
// now (an exchange since then does not follow the cropped text).
void TmainF::UndoMIClick() {
  if (platform::TMemo* memo = memobytag(croptag))
    memo->setText(cropbackup);
  else
    stb1->setstatus(QStringLiteral("Nothing to undo"));
  croptag = 0;
}

void TmainF::wlMIClick() {
  settings.wraplines = !settings.wraplines;
  applywraplines(); // the check mark, the panels' wrapping and their scroll bars
}
