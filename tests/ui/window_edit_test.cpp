// Exchanging, joining and cropping panels, the Edit menu's commands and Wrap lines, as the user
// meets them: through the panel buttons (with and without Shift), the menu's keys and the menu.
#include "app/MyStatusBar.h"
#include "platform/memo.h"
#include "window_util.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <string>
#include <vector>

using platform::TMemo;
using windowtest::WindowTest;

namespace {

// A panel button as the user finds it: its home panel (beside it) and the other panel (its
// caption).
struct PanelButton {
  const char* name;
  QPushButton* TmainF::*button;
  TMemo* TmainF::*home;
  TMemo* TmainF::*other;
};

const PanelButton kButtons[] = {
    {"B2on1", &TmainF::B2on1, &TmainF::Memo1, &TmainF::Memo2},
    {"B3on1", &TmainF::B3on1, &TmainF::Memo1, &TmainF::Memo3},
    {"B1on2", &TmainF::B1on2, &TmainF::Memo2, &TmainF::Memo1},
    {"B3on2", &TmainF::B3on2, &TmainF::Memo2, &TmainF::Memo3},
    {"B1on3", &TmainF::B1on3, &TmainF::Memo3, &TmainF::Memo1},
    {"B2on3", &TmainF::B2on3, &TmainF::Memo3, &TmainF::Memo2},
};

void shiftclick(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier);
}

class EditTest : public WindowTest {
protected:
  void settexts(const std::string& one, const std::string& two, const std::string& three) {
    w->Memo1->setText(one);
    w->Memo2->setText(two);
    w->Memo3->setText(three);
  }
  std::vector<std::string> texts() const {
    return {w->Memo1->text(), w->Memo2->text(), w->Memo3->text()};
  }
};

} // namespace

TEST_F(EditTest, AClickExchangesTheTwoPanelsAndFocusesTheHomePanel) {
  const std::string one = "one\r\nfirst \xA0 line\r\n";
  const std::string two = std::string("two\0\x81\xFF", 6);
  const std::string three = "three";
  for (const PanelButton& b : kButtons) {
    settexts(one, two, three);
    TMemo* home = w.get()->*b.home;
    TMemo* other = w.get()->*b.other;
    const std::string hometext = home->text();
    const std::string othertext = other->text();
    w->CountallB->setFocus();

    click(w.get()->*b.button);
    EXPECT_EQ(home->text(), othertext) << b.name;
    EXPECT_EQ(other->text(), hometext) << b.name;
    EXPECT_EQ(testutil::focuscontrol(), home) << b.name;
    EXPECT_EQ(w->actmemo, home) << b.name;
    for (TMemo* memo : {w->Memo1, w->Memo2, w->Memo3})
      EXPECT_EQ(memo->text(), shown(memo)) << b.name;

    // The same button again puts both back.
    click(w.get()->*b.button);
    EXPECT_EQ(texts(), (std::vector<std::string>{one, two, three})) << b.name;
  }
}

TEST_F(EditTest, ExchangingBackAndForthAsTheUserMeetsIt) {
  settexts("one", "two", "");
  click(w->B1on2);
  EXPECT_EQ(texts(), (std::vector<std::string>{"two", "one", ""}));
  EXPECT_EQ(testutil::focuscontrol(), w->Memo2);
  click(w->B2on1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"one", "two", ""}));
  EXPECT_EQ(testutil::focuscontrol(), w->Memo1);

  // Panels that hold the same text change nothing and signal nothing.
  settexts("same", "same", "");
  QSignalSpy changes1(w->Memo1, &TMemo::changed);
  QSignalSpy changes2(w->Memo2, &TMemo::changed);
  click(w->B2on1);
  EXPECT_EQ(changes1.count(), 0);
  EXPECT_EQ(changes2.count(), 0);
}

TEST_F(EditTest, AnExchangeIsAChangeOfPanel1) {
  setmode(false, true); // counting while typing
  settexts("a b c", "one two", "");
  w->stb1->setstatus("Edit...");
  click(w->B1on3); // panels 1 and 3: panel 1 becomes empty
  EXPECT_EQ(w->chars1L->text(), "0");
  EXPECT_EQ(w->words1L->text(), "0");
  EXPECT_EQ(w->stb1->status(), "");
  click(w->B2on1);
  EXPECT_EQ(w->chars1L->text(), "7");
  EXPECT_EQ(w->words1L->text(), "2");
}

// The rows that type into the home panel first leave its text in two pieces around the place
// typed: the end that the join rule reads may be in either piece or across both.
TEST_F(EditTest, AShiftClickJoinsTheOtherPanelOntoTheHomePanel) {
  struct Case {
    const char* what;
    std::string home, other, joined;
    std::int64_t caret = -1; // where to type into the home panel first, if anywhere
    const char* typed = nullptr;
    Qt::Key key = Qt::Key_unknown;
  };
  const Case cases[] = {
      {"no line break at the end: a break, then the other text", "one", "two", "one\r\ntwo"},
      {"a line break at the end: the other text and a break", "one\r\n", "two", "one\r\ntwo\r\n"},
      {"empty home: the other text and a break", "", "abc", "abc\r\n"},
      {"empty other panel: a single break", "x", "", "x\r\n"},
      {"both empty: a single break", "", "", "\r\n"},
      {"lines move as they are", "a", "b\r\n\r\nc\r\n", "a\r\nb\r\n\r\nc\r\n"},
      {"typed at the end", "one", "two", "one!\r\ntwo", 3, "!"},
      {"typed at the start of a text ending in a break", "one\r\n", "two", "> one\r\ntwo\r\n", 0,
       "> "},
      {"typed before the last character", "ab", "c", "aXb\r\nc", 1, "X"},
      {"typed before the final break", "one\r\n", "two", "one!\r\ntwo\r\n", 3, "!"},
      {"a break typed at the end", "one", "two", "one\r\ntwo\r\n", 3, nullptr, Qt::Key_Return},
      {"the final break deleted", "one\r\n", "two", "one\r\ntwo", 5, nullptr, Qt::Key_Backspace},
      {"emptied by typing", "x", "abc", "abc\r\n", 1, nullptr, Qt::Key_Backspace},
  };
  for (const PanelButton& b : kButtons) {
    for (const Case& c : cases) {
      TMemo* home = w.get()->*b.home;
      TMemo* other = w.get()->*b.other;
      settexts("", "", "");
      home->setText(c.home);
      other->setText(c.other);
      if (c.caret >= 0) typeat(home, c.caret, c.typed, c.key);
      QSignalSpy changes(home, &TMemo::changed);
      shiftclick(w.get()->*b.button);
      EXPECT_EQ(home->text(), c.joined) << b.name << ": " << c.what;
      EXPECT_EQ(other->text(), c.other) << b.name << ": " << c.what;
      EXPECT_EQ(changes.count(), 1) << b.name << ": " << c.what;
      EXPECT_EQ(testutil::focuscontrol(), home) << b.name;
      EXPECT_EQ(w->actmemo, home) << b.name;
      // The panel followed the addition without reading its whole document again.
      EXPECT_EQ(home->text(), shown(home)) << b.name << ": " << c.what;
      EXPECT_TRUE(followed(home)) << b.name;
    }
  }
}

TEST_F(EditTest, JoiningTwiceAndTakingAJoinBack) {
  settexts("abc", "", "");
  shiftclick(w->B1on3);
  EXPECT_EQ(w->Memo3->text(), "abc\r\n");
  // The text before the join is untouched, and so is the caret in it.
  w->Memo3->setselstart(2);
  shiftclick(w->B1on3);
  EXPECT_EQ(w->Memo3->text(), "abc\r\nabc\r\n");
  EXPECT_EQ(w->Memo3->selstart(), 2);
  EXPECT_EQ(w->Memo1->text(), "abc");

  // Each join is one step of Undo edit.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo3->text(), "abc\r\n");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo3->text(), "");

  // Shift+Space on a focused button joins as a Shift+click does.
  settexts("one", "two", "");
  w->B2on1->setFocus();
  press(Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(w->Memo1->text(), "one\r\ntwo");
  w->B2on1->setFocus();
  press(Qt::Key_Space);
  EXPECT_EQ(texts(), (std::vector<std::string>{"two", "one\r\ntwo", ""}));
}

// An exchange loses no text and is no undo step: Undo edit after it leaves both panels as they
// are (the exchange itself takes it back), and the edits before it are no longer undone.
TEST_F(EditTest, UndoEditAfterAnExchangeChangesNothing) {
  settexts("one", "two", "");
  w->Memo1->setFocus();
  press(Qt::Key_End);
  type("!");
  const QFont font = w->Memo2->font();
  click(w->B1on2); // the focus goes to panel 2
  EXPECT_EQ(texts(), (std::vector<std::string>{"two", "one!", ""}));
  EXPECT_EQ(w->Memo2->font(), font); // the panel's text is new, not its look
  for (platform::TMemo* memo : {w->Memo2, w->Memo1}) {
    memo->setFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(texts(), (std::vector<std::string>{"two", "one!", ""}));
  }
  click(w->B1on2);
  EXPECT_EQ(texts(), (std::vector<std::string>{"one!", "two", ""}));
}

TEST_F(EditTest, CropThenExchangeThenUndoCrop) {
  settexts("", "alpha beta gamma", "three");
  w->Memo2->setFocus();
  w->Memo2->setselstart(6);
  w->Memo2->setsellength(4);
  press(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(w->Memo2->text(), "beta");
  EXPECT_EQ(testutil::focuscontrol(), w->Memo2);

  click(w->B3on2);
  EXPECT_EQ(texts(), (std::vector<std::string>{"", "three", "beta"}));

  // The old text goes back into the panel that was cropped, not after the cropped text.
  press(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(texts(), (std::vector<std::string>{"", "alpha beta gamma", "beta"}));
  EXPECT_EQ(w->stb1->status(), "");
  press(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(w->stb1->status(), "Nothing to undo");
  EXPECT_EQ(texts(), (std::vector<std::string>{"", "alpha beta gamma", "beta"}));

  // Undo edit takes back the undo of the crop.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo2->text(), "three");
}

TEST_F(EditTest, CropNeedsASelectionAndOnlyTheLastCropCanBeUndone) {
  settexts("one two", "", "");
  w->Memo1->setFocus();
  w->Memo1->setselstart(3);
  press(Qt::Key_R, Qt::ControlModifier); // no selection: nothing happens
  EXPECT_EQ(w->Memo1->text(), "one two");
  press(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(w->stb1->status(), "Nothing to undo");

  // A second crop replaces the first; undo restores the text before the second.
  w->Memo1->setselstart(0);
  w->Memo1->setsellength(3);
  w->Crop1->trigger(); // the menu item
  EXPECT_EQ(w->Memo1->text(), "one");
  w->Memo1->setFocus();
  w->Memo1->setsellength(2);
  press(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "on");
  press(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "one");
  press(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "one");
  EXPECT_EQ(w->stb1->status(), "Nothing to undo");

  // Undo edit takes a crop back as well; the crop then still waits for Undo crop, which puts
  // back the same text: no change of the panel.
  w->Memo1->setsellength(1);
  press(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "o");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "one");
  QSignalSpy changes(w->Memo1, &TMemo::changed);
  press(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "one");
  EXPECT_EQ(changes.count(), 0);
  press(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(w->stb1->status(), "Nothing to undo");
}

TEST_F(EditTest, CropFromAButtonCropsPanel1AndLeavesTheFocus) {
  setmode(false, true);
  settexts("one two three", "panel two", "");
  w->Memo1->setFocus();
  w->Memo1->setselstart(4);
  w->Memo1->setsellength(9);
  // Panel 2 was current, then a button took the focus: panel 1 is current again.
  w->Memo2->setFocus();
  w->Memo2->selectalltext();
  click(w->CountallB);
  EXPECT_EQ(w->actmemo, w->Memo1);
  press(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "two three");
  EXPECT_EQ(w->Memo2->text(), "panel two");
  EXPECT_EQ(testutil::focuscontrol(), w->CountallB);
  EXPECT_EQ(w->words1L->text(), "2"); // a crop of panel 1 is a change of panel 1
  press(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "one two three");
  EXPECT_EQ(w->words1L->text(), "3");
}

TEST_F(EditTest, EditKeysWithTheFocusOnAButton) {
  settexts("one\r\ntwo", "panel two", "");
  QApplication::clipboard()->setText("pasted");
  w->B3on2->setFocus();
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(testutil::focuscontrol(), w->B3on2);
  EXPECT_EQ(w->Memo1->seltext(), "one\r\ntwo");
  EXPECT_EQ(w->Memo2->sellength(), 0);

  // Copy, paste, cut and undo act on no panel.
  for (Qt::Key key : {Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_C}) {
    press(key, Qt::ControlModifier);
    EXPECT_EQ(texts(), (std::vector<std::string>{"one\r\ntwo", "panel two", ""}));
  }
  EXPECT_EQ(QApplication::clipboard()->text(), "pasted");

  // In a panel, select all takes that panel only.
  w->Memo2->setFocus();
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w->Memo2->seltext(), "panel two");
}

TEST_F(EditTest, WrapLinesSwitchesAllPanelsAndTheCheckMark) {
  ASSERT_TRUE(settings.wraplines);
  ASSERT_TRUE(w->wlMI->isChecked());
  const std::string longline(400, 'w');
  settexts(longline, longline, longline);
  for (bool wrapped : {false, true}) {
    press(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(settings.wraplines, wrapped);
    EXPECT_EQ(w->wlMI->isChecked(), wrapped);
    for (TMemo* memo : {w->Memo1, w->Memo2, w->Memo3}) {
      EXPECT_EQ(memo->wordwrap(), wrapped);
      EXPECT_TRUE(memo->verticalbar());
      EXPECT_EQ(memo->horizontalbar(), !wrapped);
      EXPECT_EQ(memo->text(), longline); // wrapping adds nothing to the text
    }
  }
  // The menu item does the same as its key.
  w->wlMI->trigger();
  EXPECT_FALSE(settings.wraplines);
  EXPECT_FALSE(w->wlMI->isChecked());
  EXPECT_FALSE(w->Memo2->wordwrap());
  w->wlMI->trigger();
  EXPECT_TRUE(w->Memo2->wordwrap());
}
