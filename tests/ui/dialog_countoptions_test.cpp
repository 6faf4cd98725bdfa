// The Count options dialog driven through its controls: its layout, keys and access letters,
// Save with the main window's reaction, and every way of leaving it without storing.
#include "app/MyStatusBar.h"
#include "app/countU.h"
#include "app/helpwindow.h"
#include "dialog_util.h"
#include "platform/memo.h"
#include "urlcatcher.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using dialogtest::DialogTest;

namespace {

// Ctrl+Alt+C is the main window's shortcut for the dialog; every test opens it this way, so the
// dialog loads from and saves to the same settings and main window the checks read afterwards.
const QKeyCombination kCountOptions(Qt::ControlModifier | Qt::AltModifier, Qt::Key_C);

class CountOptions : public DialogTest {
protected:
  // Returns the dialog's result: Accepted, Rejected, or -1 when no TCountF appeared. act must
  // close the dialog, otherwise the driver rejects it at its deadline.
  int open(const std::function<void(TCountF&)>& act) {
    return opendialog<TCountF>(kCountOptions, act);
  }
};

TEST_F(CountOptions, EveryControlAsDesigned) {
  open([](TCountF& d) {
    EXPECT_EQ(d.windowTitle(), "Count options");
    // The dialog must be 304 by 262 with its frame's corner at 327,146; Label1 is checked only for
    // its position and for being wide enough for its caption.
    dialogtest::expectplaces(d, {304, 262}, {327, 146},
                             {{d.countwordsRB, {24, 24, 177, 17}},
                              {d.countwordRB, {24, 48, 137, 17}},
                              {d.wordGB, {16, 80, 273, 97}},
                              {d.mcCB, {16, 24, 97, 17}},
                              {d.wwCB, {104, 24, 97, 17}},
                              {d.Label1, {16, 56, 37, 13}},
                              {d.deftocountE, {64, 48, 193, 21}},
                              {d.tcCB, {24, 192, 105, 17}},
                              {d.savecountoptB, {37, 224, 75, 25}},
                              {d.cancelcountopt, {133, 224, 75, 25}},
                              {d.counthelpB, {229, 224, 33, 25}}});
    EXPECT_EQ(d.countwordsRB->text(), "Count words &and characters");
    EXPECT_EQ(d.countwordRB->text(), "Count a speci&fic word");
    EXPECT_EQ(d.wordGB->title(), "Count a specific word");
    EXPECT_EQ(d.mcCB->text(), "&Match case");
    EXPECT_EQ(d.wwCB->text(), "&Whole words");
    EXPECT_EQ(d.mcCB->parentWidget(), d.wordGB);
    EXPECT_EQ(d.Label1->buddy(), nullptr); // its access letter does nothing
    EXPECT_EQ(d.tcCB->text(), "Count while &type");
    EXPECT_EQ(d.savecountoptB->text(), "&Save");
    EXPECT_EQ(d.cancelcountopt->text(), "&Cancel");
    EXPECT_EQ(d.counthelpB->text(), "");
    EXPECT_FALSE(d.counthelpB->icon().isNull());
    // No button is default or auto-default, so Return in the word box clicks nothing;
    // AccessLettersAndEnter depends on this.
    for (QPushButton* b : {d.savecountoptB, d.cancelcountopt, d.counthelpB}) {
      EXPECT_FALSE(b->isDefault());
      EXPECT_FALSE(b->autoDefault());
    }
    d.reject();
  });
}

TEST_F(CountOptions, TabVisitsTheGroupBoxTheButtonsThenTheModeAndTheLastBox) {
  // With specificwords set, the group box is enabled, so mcCB can take the focus and Tab passes
  // through the group box's controls.
  settings.specificwords = true;
  open([](TCountF& d) {
    d.mcCB->setFocus();
    const std::vector<QWidget*> expected = {d.deftocountE,    d.wwCB,       d.savecountoptB,
                                            d.cancelcountopt, d.counthelpB, d.countwordRB,
                                            d.tcCB,           d.mcCB};
    // Eight presses lead back to mcCB, so the cycle has exactly these eight stops; countwordsRB is
    // absent because Tab enters a radio group only at its checked button.
    EXPECT_EQ(dialogtest::tabcycle(8), expected);
    d.reject();
  });
}

TEST_F(CountOptions, TheGroupBoxFollowsTheModeAndCancelKeepsTheMode) {
  settings.specificwords = false;
  // The second opening shows that the cancelled click on countwordRB did not stick, because the
  // dialog reloads its mode from settings each time it opens.
  for (int opening = 0; opening < 2; ++opening) {
    const int result = open([](TCountF& d) {
      EXPECT_TRUE(d.countwordsRB->isChecked());
      EXPECT_FALSE(d.countwordRB->isChecked());
      EXPECT_FALSE(d.wordGB->isEnabled());
      d.countwordRB->click();
      EXPECT_TRUE(d.wordGB->isEnabled());
      d.countwordsRB->click();
      EXPECT_FALSE(d.wordGB->isEnabled());
      d.countwordRB->click();
      d.cancelcountopt->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(settings.specificwords);
  }
}

TEST_F(CountOptions, EscCancelAndTheCloseBoxStoreNothing) {
  const std::vector<std::pair<const char*, std::function<void(TCountF&)>>> ways = {
      {"Esc in the word box",
       [](TCountF& d) {
         d.deftocountE->setFocus();
         DialogTest::key(Qt::Key_Escape);
       }},
      {"Esc on a check box",
       [](TCountF& d) {
         d.tcCB->setFocus();
         DialogTest::key(Qt::Key_Escape);
       }},
      {"Cancel", [](TCountF& d) { d.cancelcountopt->click(); }},
      {"Alt+C", [](TCountF& d) { DialogTest::alt(Qt::Key_C, [&] { return !d.isVisible(); }); }},
      {"the close box", [](TCountF& d) { d.close(); }},
  };
  // The default word and the main window's word box get known values, so each exit can be checked
  // against them.
  settings.deftocount = "the";
  w->tocountE->setText("typed");
  for (const auto& [name, leave] : ways) {
    // The copy is taken per row, so each exit is compared with the settings as they stood just
    // before it.
    const TSettings before = settings;
    const int result = open([&](TCountF& d) {
      // Every control is changed first, so any exit that stored something would show a difference
      // below.
      d.countwordRB->click();
      d.mcCB->click();
      d.wwCB->click();
      d.tcCB->click();
      d.deftocountE->setText("changed");
      leave(d);
      EXPECT_FALSE(d.isVisible()) << name;
    });
    EXPECT_EQ(result, QDialog::Rejected) << name;
    EXPECT_EQ(settings.specificwords, before.specificwords) << name;
    EXPECT_EQ(settings.matchcase, before.matchcase) << name;
    EXPECT_EQ(settings.wholewords, before.wholewords) << name;
    EXPECT_EQ(settings.typecount, before.typecount) << name;
    EXPECT_EQ(settings.deftocount, "the") << name;
    EXPECT_EQ(w->tocountE->text(), "typed") << name;
    // The main window's Match case box stays unchecked: a rejected dialog triggers none of the
    // main window's follow-up.
    EXPECT_FALSE(w->mcCB->isChecked()) << name;
  }
  // The next opening shows the record, not the abandoned edits.
  open([](TCountF& d) {
    EXPECT_EQ(d.deftocountE->text(), "the");
    EXPECT_FALSE(d.mcCB->isChecked());
    d.reject();
  });
}

TEST_F(CountOptions, SaveStoresEveryControlAndTheMainWindowFollows) {
  settings.typecount = true;
  setmode(true, true);
  w->Memo1->setText("The the THE");
  w->tocountE->setText("typed");
  settings.deftocount = "the";
  EXPECT_FALSE(w->mcCB->isChecked());
  // Because typecount and setmode came first, the dialog opens in specific-word mode with Count
  // while type checked, as asserted inside.
  const int result = open([](TCountF& d) {
    EXPECT_TRUE(d.countwordRB->isChecked());
    EXPECT_TRUE(d.tcCB->isChecked());
    d.mcCB->click();
    d.savecountoptB->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(settings.matchcase);
  // The word box gets the default word, then the check box's click behaviour recounts it
  // with the case matched.
  EXPECT_EQ(w->tocountE->text(), "the");
  EXPECT_TRUE(w->mcCB->isChecked());
  // In "The the THE" with case matched, only the lowercase "the" is counted, so the count is 1.
  EXPECT_EQ(w->sw1L->text(), "1");

  // Characters and words again: the group box's values are stored all the same.
  open([](TCountF& d) {
    d.wwCB->click();
    // Switching back disables the group box, yet the unticked Whole words and the cleared word are
    // still saved, as the checks after Save show.
    d.countwordsRB->click();
    d.deftocountE->clear();
    d.tcCB->click();
    d.savecountoptB->click();
  });
  EXPECT_FALSE(settings.specificwords);
  EXPECT_FALSE(settings.wholewords);
  EXPECT_TRUE(settings.matchcase);
  EXPECT_EQ(settings.deftocount, "");
  EXPECT_FALSE(settings.typecount);
  // An empty default word is stored as empty and also empties the main window's word box.
  EXPECT_EQ(w->tocountE->text(), "");
  // In words-and-characters mode the main window shows the character count and hides its word box.
  EXPECT_TRUE(w->chars1L->isVisible());
  EXPECT_FALSE(w->tocountE->isVisible());
}

TEST_F(CountOptions, SaveAtOnceChangesNothingButTheWordBox) {
  // The stored bytes must appear as é in the dialog and come back unchanged after Save, so
  // decoding happens on the way in and encoding on the way out.
  settings.deftocount = "caf\xC3\xA9"; // program texts are UTF-8
  settings.matchcase = true;
  settings.wholewords = false;
  w->tocountE->setText("typed");
  const TSettings before = settings;
  open([](TCountF& d) {
    EXPECT_EQ(d.deftocountE->text(), QString::fromUtf8("café"));
    d.savecountoptB->setFocus();
    DialogTest::key(Qt::Key_Return); // the focused button
  });
  EXPECT_EQ(settings.deftocount, before.deftocount);
  EXPECT_EQ(settings.specificwords, before.specificwords);
  EXPECT_EQ(settings.typecount, before.typecount);
  // Save copies the default word into the main window's word box even when nothing was edited,
  // replacing "typed".
  EXPECT_EQ(w->tocountE->text(), QString::fromUtf8("café"));
  // The main window's check boxes follow the stored matchcase and wholewords.
  EXPECT_TRUE(w->mcCB->isChecked());
  EXPECT_FALSE(w->wwCB->isChecked());
}

TEST_F(CountOptions, AccessLettersAndEnter) {
  settings.specificwords = false;
  const int result = open([](TCountF& d) {
    // "&Default:" is tied to nothing: Alt+D leaves the focus where it is.
    d.tcCB->setFocus();
    DialogTest::key(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(testutil::focuscontrol(), d.tcCB);
    // Alt+F's delayed click comes after any that Alt+D could have started.
    DialogTest::alt(Qt::Key_F, [&] { return d.countwordRB->isChecked() && d.wordGB->isEnabled(); });
    // tcCB had the focus, so a stray click from Alt+D would have toggled it; it is still
    // unchecked.
    EXPECT_FALSE(d.tcCB->isChecked());
    DialogTest::alt(Qt::Key_M, [&] { return d.mcCB->isChecked(); });
    DialogTest::alt(Qt::Key_W, [&] { return !d.wwCB->isChecked(); });
    DialogTest::alt(Qt::Key_T, [&] { return d.tcCB->isChecked(); });
    DialogTest::alt(Qt::Key_A,
                    [&] { return d.countwordsRB->isChecked() && !d.wordGB->isEnabled(); });
    // The mode goes back to a specific word, so the final Save stores specificwords as true.
    DialogTest::alt(Qt::Key_F, [&] { return d.countwordRB->isChecked(); });
    // Enter in the word box is no button's: the dialog stays.
    d.deftocountE->setFocus();
    DialogTest::key(Qt::Key_X);
    DialogTest::key(Qt::Key_Return);
    // Return and keypad Enter are both tried, and neither closes the dialog.
    DialogTest::key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(d.isVisible());
    // Alt+S clicks Save, so the controls are stored as left above, including the word "x".
    DialogTest::alt(Qt::Key_S, [&] { return !d.isVisible(); });
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(settings.specificwords);
  EXPECT_TRUE(settings.matchcase);
  EXPECT_FALSE(settings.wholewords);
  EXPECT_TRUE(settings.typecount);
  EXPECT_EQ(settings.deftocount, "x");
}

TEST_F(CountOptions, TheHelpButtonOpensWhatHelpOpensAndTheDialogStays) {
  // The catcher records the file and web URLs that would be opened, instead of opening them.
  testutil::UrlCatcher catcher({"file", "http", "https"});
  // With a help file in the current folder, both open it; with none and no help page beside
  // the program, both show the program's own help window (issue 19).
  QTemporaryDir cwd;
  ASSERT_TRUE(cwd.isValid());
  const QString previous = QDir::currentPath();
  // The help file is looked for in the current folder, so the test switches to a temporary one and
  // switches back later.
  ASSERT_TRUE(QDir::setCurrent(cwd.path()));
  QFile chm(QDir(cwd.path()).filePath("lexitally.chm"));
  ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
  // An empty file is enough; only its presence is looked at.
  chm.close();
  open([](TCountF& d) {
    d.counthelpB->click();
    EXPECT_TRUE(d.isVisible());
    d.reject();
  });
  // Clicking the help button opened exactly one URL, and the dialog stayed open.
  ASSERT_EQ(catcher.urls.size(), 1);
  w->Memo1->setFocus();
  press(Qt::Key_F1);
  ASSERT_EQ(catcher.urls.size(), 2);
  // F1 in the main window opens the same URL as the dialog's help button.
  EXPECT_EQ(catcher.urls[0], catcher.urls[1]);

  // With the file removed, neither way can find a help file.
  ASSERT_TRUE(chm.remove());
  open([](TCountF& d) {
    d.counthelpB->click();
    EXPECT_TRUE(d.isVisible());
    d.reject();
  });
  QDir::setCurrent(previous);
  // No further URL was opened, so the second help click had to show the window checked below.
  EXPECT_EQ(catcher.urls.size(), 2);
  // The program's own help window is a child of the main window and is found through it.
  auto* own = w->findChild<THelpWindow*>();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->isVisible());
  own->close();
}

} // namespace
