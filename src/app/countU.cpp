/*
 * Builds the Count options dialog and moves its values between the settings record and the
 * controls. The constructor places each control at fixed pixels, in a font chosen to fit the
 * listed captions, and connects each signal through the guarded wrappers. Each show loads the
 * controls from settings through FormShow, and the radio buttons enable or disable the word group.
 * Save writes every control back before accepting; Cancel only rejects.
 */
#include "countU.h"

#include "helpfile.h"
#include "platform/guard.h"
#include "platform/paneltext.h"
#include "platform/widgets.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

TCountF* CountF = nullptr;

using platform::placed;
using platform::TCaptionRoom;

TCountF::TCountF(QWidget* parent)
    : TOptionDialog(parent, QStringLiteral("Count options"), QPoint(327, 146), QSize(304, 262)) {
  // Each entry pairs a caption, without its access mark, with the width of the control that shows
  // it below, for example 177 for the first radio button; the font chosen is one that fits them
  // all.
  setFont(platform::fittingfont({{"Count words and characters", 177, TCaptionRoom::check},
                                 {"Count a specific word", 137, TCaptionRoom::check},
                                 {"Match case", 97, TCaptionRoom::check},
                                 {"Whole words", 97, TCaptionRoom::check},
                                 {"Default:", 37},
                                 {"Count while type", 105, TCaptionRoom::check},
                                 {"Cancel", 75, TCaptionRoom::button}}));

  countwordsRB = placed(new QRadioButton(QStringLiteral("Count words &and characters"), this),
                        {24, 24, 177, 17});
  countwordRB =
      placed(new QRadioButton(QStringLiteral("Count a speci&fic word"), this), {24, 48, 137, 17});
  wordGB = placed(new QGroupBox(QStringLiteral("Count a specific word"), this), {16, 80, 273, 97});
  mcCB = placed(new QCheckBox(QStringLiteral("&Match case"), wordGB), {16, 24, 97, 17});
  wwCB = placed(new QCheckBox(QStringLiteral("&Whole words"), wordGB), {104, 24, 97, 17});
  // The access letter shows, but the label is tied to no control and so does nothing.
  Label1 = placed(new QLabel(QStringLiteral("<u>D</u>efault:"), wordGB), {16, 56, 37, 13});
  Label1->setTextFormat(Qt::RichText);
  Label1->setAccessibleName(QStringLiteral("Default:"));
  deftocountE = placed(new QLineEdit(wordGB), {64, 48, 193, 21});
  // Lifts QLineEdit's default limit of 32767 characters, so a long stored default word is not cut
  // when it is shown.
  deftocountE->setMaxLength(std::numeric_limits<int>::max());
  tcCB = placed(new QCheckBox(QStringLiteral("Count while &type"), this), {24, 192, 105, 17});
  savecountoptB = placed(platform::makebutton(this, QStringLiteral("&Save")), {37, 224, 75, 25});
  cancelcountopt =
      placed(platform::makebutton(this, QStringLiteral("&Cancel")), {133, 224, 75, 25});
  counthelpB = makehelpbutton({229, 224, 33, 25});

  // The tab order: the group box's controls, the buttons, then the mode and the last box.
  settaborder({mcCB, deftocountE, wwCB, savecountoptB, cancelcountopt, counthelpB, countwordsRB,
               countwordRB, tcCB});

  // The radio buttons' click handlers also run when FormShow selects one. Tab visits only the
  // selected one of the two; the arrow keys move between them.
  for (QRadioButton* rb : {countwordsRB, countwordRB}) {
    rb->setFocusPolicy(Qt::ClickFocus);
    connect(rb, &QRadioButton::toggled, this,
            [rb](bool on) { rb->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
  }
  // toggled also fires for the button being unchecked; only the button that becomes checked runs
  // its handler.
  connect(countwordsRB, &QRadioButton::toggled, this, [this](bool on) {
    if (on) platform::runguarded([this] { countwordsRBClick(); });
  });
  connect(countwordRB, &QRadioButton::toggled, this, [this](bool on) {
    if (on) platform::runguarded([this] { countwordRBClick(); });
  });
  connect(savecountoptB, &QPushButton::clicked, this,
          platform::guarded(this, &TCountF::savecountoptBClick));
  connect(cancelcountopt, &QPushButton::clicked, this,
          platform::guarded(this, &TCountF::cancelcountoptClick));
  connect(counthelpB, &QPushButton::clicked, this,
          platform::guarded(this, &TCountF::counthelpBClick));
  previewkeys();
}

TCountF::~TCountF() {
  // Clears the global only while it still names this dialog.
  if (CountF == this) CountF = nullptr;
}

void TCountF::showEvent(QShowEvent* event) {
  TOptionDialog::showEvent(event);
  // Runs after the base class has shown the dialog, so the controls are filled again at every
  // opening.
  platform::runguarded([this] { FormShow(); });
}

// Every opening starts from the settings record: what was cancelled last time is gone.
void TCountF::FormShow() {
  (settings.specificwords ? countwordRB : countwordsRB)->setChecked(true);
  mcCB->setChecked(settings.matchcase);
  wwCB->setChecked(settings.wholewords);
  tcCB->setChecked(settings.typecount);
  deftocountE->setText(platform::toqt(settings.deftocount));
}

void TCountF::countwordsRBClick() {
  // Disabling the group box also disables its check boxes and the default box.
  if (countwordsRB->isChecked()) wordGB->setEnabled(false);
}

void TCountF::countwordRBClick() {
  if (countwordRB->isChecked()) wordGB->setEnabled(true);
}

void TCountF::savecountoptBClick() {
  // The group box's values are stored also while it is disabled.
  settings.specificwords = countwordRB->isChecked();
  settings.matchcase = mcCB->isChecked();
  settings.wholewords = wwCB->isChecked();
  settings.deftocount = platform::fromqt(deftocountE->text());
  settings.typecount = tcCB->isChecked();
  // The settings are written before accept, so whatever reacts to the accepted dialog reads the
  // new values.
  accept();
}

void TCountF::cancelcountoptClick() {
  // Nothing is written; the next FormShow reloads the controls from settings.
  reject();
}

void TCountF::counthelpBClick() {
  // Help goes to the parent window when there is one, so the dialog shares that window's single
  // help window.
  openhelpfile(parentWidget() ? parentWidget() : this);
}
