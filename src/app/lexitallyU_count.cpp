// The main window's counting: the Count command, counting while typing, the counter strip and
// the selection counter.
#include "lexitallyU.h"

#include "MyStatusBar.h"
#include "engine/counting.h"
#include "panelencoding.h"
#include "platform/memo.h"
#include "platform/paneltext.h"
#include "platform/shellutil.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <initializer_list>
#include <string>

namespace {

// Writes the value as a decimal number and resizes the label to fit it, so a longer count such as
// 1000000 shown after 9 is not clipped.
void setcounter(QLabel* counter, std::uint64_t value) {
  counter->setText(QString::number(value));
  counter->adjustSize();
}

} // namespace

// Creation step: the character and word counters show nothing until the first count.
void TmainF::emptycounters() {
  chars1L->clear();
  words1L->clear();
  // Unlike the two other counters, the specific-word counter starts at 0 rather than blank.
  setcounter(sw1L, 0);
}

void TmainF::countallBClick() {
  countcommand();
}
void TmainF::CountMIClick() {
  countcommand();
}

// Counts panel 1 only, whatever panel is current: with the specific-word view off it fills the
// character and word counters, otherwise the one word counter. Every path, including the
// empty-word prompt, ends with "End counting".
void TmainF::countcommand() {
  stb1->setstatus(QStringLiteral("Counting..."));
  if (!settings.specificwords) {
    const engine::SplitText text = Memo1->pieces();
    setcounter(chars1L, engine::countchars(text, app::kPanelEncoding));
    setcounter(words1L, engine::countwords(text, app::kPanelEncoding));
  } else if (tocountE->text().isEmpty()) {
    showmsg(QStringLiteral("Enter the word to count first"));
    tocountE->setText(QStringLiteral("<Enter here!>"));
  } else {
    // The two check boxes' states are passed as flags, so the same text can give different counts
    // as they change.
    const std::string word = platform::fromqt(tocountE->text());
    setcounter(sw1L, engine::countword(Memo1->pieces(), word, mcCB->isChecked(), wwCB->isChecked(),
                                       app::kPanelEncoding));
  }
  stb1->setstatus(QStringLiteral("End counting"));
}

void TmainF::tocountEKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) countcommand();
}

// Counts after every change of panel 1 cost what the change costs, not what the panel holds.
void TmainF::Memo1Change() {
  // Any edit clears the status line first, even with counting while typing off, so an earlier
  // command's message does not outlast the change.
  stb1->setstatus(QString());
  if (!settings.typecount) return;
  if (!settings.specificwords) {
    const engine::CharsWords counts =
        live_.charswords(Memo1->pieces(), Memo1->serial(), &Memo1->lastedit());
    setcounter(chars1L, counts.chars);
    setcounter(words1L, counts.words);
  } else {
    recountword();
  }
}

// The specific-word counter for panel 1 as it is; an empty word box gives 0.
void TmainF::recountword() {
  const std::string word = platform::fromqt(tocountE->text());
  const std::uint64_t count = word.empty()
                                  ? 0
                                  : live_.word(Memo1->pieces(), Memo1->serial(), &Memo1->lastedit(),
                                               word, mcCB->isChecked(), wwCB->isChecked());
  setcounter(sw1L, count);
}

void TmainF::mcCBClick() {
  // Recounts only with counting while typing on and a word entered; with the box empty the counter
  // keeps its last value.
  if (settings.typecount && !tocountE->text().isEmpty()) recountword();
}

void TmainF::wwCBClick() {
  if (settings.typecount && !tocountE->text().isEmpty()) recountword();
}

// Unlike the check boxes, leaving the word box recounts even when it is empty, which sets the
// counter to 0 through recountword.
void TmainF::tocountEExit() {
  if (settings.typecount) recountword();
}

void TmainF::updateviewkind() {
  // Shows either the character and word counters or the word box with its counter, never both; the
  // moves below set fixed x positions and keep each y.
  const bool specific = settings.specificwords;
  for (QWidget* w :
       std::initializer_list<QWidget*>{chars1fxL, chars1BV, chars1L, words1fxL, words1BV, words1L})
    w->setVisible(!specific);
  for (QWidget* w : std::initializer_list<QWidget*>{sw1fxL, tocountE, sw1BV, sw1L})
    w->setVisible(specific);
  sw1fxL->move(145, sw1fxL->y());
  tocountE->move(220, tocountE->y());
  sw1BV->move(320, sw1BV->y());
  // The counter follows its frame 6 pixels in: frame at 320 gives counter at 326.
  sw1L->move(sw1BV->x() + 6, sw1L->y());
  mcCB->move(402, mcCB->y());
  wwCB->move(492, wwCB->y());
  applycheckboxwidth();
}

void TmainF::Memo1MouseUp() {
  updateselcount();
}
void TmainF::Memo2MouseUp() {
  updateselcount();
}
void TmainF::Memo3MouseUp() {
  updateselcount();
}
void TmainF::Memo1KeyUp() {
  updateselcount();
}
void TmainF::Memo2KeyUp() {
  updateselcount();
}
void TmainF::Memo3KeyUp() {
  updateselcount();
}

void TmainF::updateselcount() {
  // With no current panel or an empty selection the status line keeps whatever it showed.
  if (!actmemo || actmemo->sellength() == 0) return;
  const std::string selected = actmemo->seltext();
  stb1->setstatus(QStringLiteral("Selection: %1 characters / %2 words.")
                      .arg(engine::countchars(selected, app::kPanelEncoding))
                      .arg(engine::countwords(selected, app::kPanelEncoding)));
}
