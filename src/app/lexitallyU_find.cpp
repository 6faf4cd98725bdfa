// The main window's Find and Replace commands on the current panel.
#include "MyStatusBar.h"
#include "engine/findnext.h"
#include "engine/replace.h"
#include "lexitallyU.h"
#include "panelencoding.h"
#include "platform/finddialogs.h"
#include "platform/guard.h"
#include "platform/memo.h"
#include "platform/paneltext.h"

#include <optional>
#include <string>

using platform::frMatchCase;
using platform::frReplace;
using platform::frReplaceAll;

void TmainF::createfinddialogs() {
  fd1 = new platform::TFindDialog(this);
  RD1 = new platform::TReplaceDialog(this);
  connect(fd1, &platform::TFindDialog::OnFind, this, platform::guarded(this, &TmainF::fd1Find));
  connect(fd1, &platform::TFindDialog::OnClose, this, platform::guarded(this, &TmainF::fd1Close));
  connect(RD1, &platform::TReplaceDialog::OnFind, this, platform::guarded(this, &TmainF::RD1Find));
  connect(RD1, &platform::TReplaceDialog::OnReplace, this,
          platform::guarded(this, &TmainF::RD1Replace));
}

// Opening a dialog leaves the current panel as it is: the focus goes to another window.
void TmainF::SearchMIClick() {
  stb1->setstatus(QStringLiteral("searching in panel ") + QString::number(actmemo->tag()));
  fd1->Execute();
}

void TmainF::ReplaceMIClick() {
  stb1->setstatus(QStringLiteral("replacing in panel ") + QString::number(actmemo->tag()));
  RD1->Execute();
}

// Find next: the first occurrence behind the selection (from the beginning of the text when
// nothing is selected) becomes the selection.
void TmainF::fd1Find() {
  const platform::TMemo* memo = actmemo;
  const std::int64_t length = memo->sellength();
  findfrom(length != 0 ? memo->selstart() + length : 0);
}

// The first occurrence at or behind from becomes the selection. When there is none the
// selection collapses to its start, so that the next search starts again from the beginning.
void TmainF::findfrom(std::int64_t from) {
  platform::TMemo* memo = actmemo;
  const std::string what = platform::searchtext(fd1->FindText());
  const bool matchcase = fd1->Options() & frMatchCase;
  const std::size_t at = engine::findnext(memo->pieces(), static_cast<std::size_t>(from), what,
                                          matchcase, app::kPanelEncoding);
  if (at == engine::kNotFound) {
    memo->setsellength(0);
    return;
  }
  memo->setFocus();
  memo->setselstart(static_cast<std::int64_t>(at));
  memo->setsellength(static_cast<std::int64_t>(what.size()));
}

void TmainF::fd1Close() {
  stb1->setstatus(QStringLiteral("End searching"));
}

void TmainF::takefindtext() {
  fd1->setFindText(RD1->FindText());
  fd1->setOptions((fd1->Options() & ~frMatchCase) | (RD1->Options() & frMatchCase));
}

// The Find dialog remembers the Replace dialog's last text and match-case choice.
void TmainF::RD1Find() {
  takefindtext();
  fd1Find();
}

// Replace puts the replacement over the selection, whatever it holds, selects again as much
// as was selected, and searches on behind that: from the old start plus the old length, also
// where the panel ends the new selection at a line's end because that place lies between the
// CR and the LF of a line break. Replace All rewrites the whole panel.
void TmainF::RD1Replace() {
  const platform::TFindOptions options = RD1->Options();
  if (options & frReplaceAll) {
    replaceall();
    return;
  }
  takefindtext();
  platform::TMemo* memo = actmemo;
  const std::int64_t length = memo->sellength();
  if (length != 0 && (options & frReplace)) {
    const std::int64_t start = memo->selstart();
    memo->replaceselection(platform::fromqtlines(RD1->ReplaceText()));
    memo->setFocus();
    memo->setselstart(start);
    memo->setsellength(length);
    findfrom(start + length);
    return;
  }
  fd1Find();
}

// One edit of the panel, which Undo edit takes back; a text without an occurrence stays as it
// is, with no change and no undo step.
void TmainF::replaceall() {
  std::optional<engine::BlockText> result = engine::replaceallmodel(
      actmemo->pieces(), platform::searchtext(RD1->FindText()),
      platform::fromqtlines(RD1->ReplaceText()), RD1->Options() & frMatchCase, app::kPanelEncoding);
  if (result) actmemo->setmodel(std::move(*result), platform::TMemo::Undo::record);
}
