// Find and replace as the user meets them: the two modeless dialogs opened by their keys, Find
// Next stepping through the current panel and starting over, Replace and its reselection,
// Replace All with and without match case and Undo edit after it, and the current panel while
// a dialog is in use.
#include "app/MyStatusBar.h"
#include "platform/finddialogs.h"
#include "platform/memo.h"
#include "window_util.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using platform::TMemo;

namespace {

using Sel = std::pair<std::int64_t, std::int64_t>; // start, length

Sel selof(const TMemo* memo) {
  return {memo->selstart(), memo->sellength()};
}

class FindTest : public windowtest::WindowTest {
protected:
  // Puts the focus into a panel by clicking it, as the user does.
  void enter(TMemo* memo) {
    click(memo);
    ASSERT_EQ(testutil::focuscontrol(), memo);
  }
  // Opens a dialog by its key from wherever the focus is in the main window. The key goes up
  // where the focus is by then: in the dialog.
  void open(Qt::Key key, QWidget* dialog) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyPress(focus, key, Qt::ControlModifier);
    ASSERT_TRUE(active(dialog));
    QTest::keyRelease(QApplication::focusWidget(), key, Qt::ControlModifier);
  }
  // Clicks a check box on its box, as the user does, until it shows the state wanted.
  static void setcheck(QCheckBox* box, bool on) {
    if (box->isChecked() != on) click(box, QPoint(6, box->height() / 2));
    ASSERT_EQ(box->isChecked(), on);
  }
  // Back to the main window, as a click on its title bar does.
  void backtowindow() {
    w->activateWindow();
    ASSERT_TRUE(active(w.get()));
  }
  // Waits until window is the active window. (Qt's own wait takes a window whose owned
  // dialog is active for active itself.)
  static bool active(QWidget* window) {
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; });
  }
  // Types a text into an edit of a dialog over what it holds. Line breaks and characters
  // beyond Latin-1 cannot be typed by key events: they come in as a paste would bring them.
  static void fill(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    const bool typable = std::all_of(text.begin(), text.end(), [](QChar c) {
      return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else if (typable)
      QTest::keyClicks(edit, text);
    else
      edit->insert(text);
  }
};

struct StepCase {
  std::string text;
  QString find;
  bool matchcase;
  std::vector<Sel> steps; // the selection after each Find Next
};

TEST_F(FindTest, FindNextStepsThroughThePanelAndStartsOver) {
  const std::vector<StepCase> cases = {
      // The third press finds nothing and leaves the caret at the old selection's start; the
      // fourth starts again at the beginning.
      {"abcabc", "abc", false, {{0, 3}, {3, 3}, {3, 0}, {0, 3}}},
      {"a-a-a", "a", false, {{0, 1}, {2, 1}, {4, 1}, {4, 0}, {0, 1}}},
      // Occurrences that overlap the selection are not found.
      {"aaaa", "aa", false, {{0, 2}, {2, 2}, {2, 0}}},
      {"xx abc aBc", "ABC", false, {{3, 3}, {7, 3}}},
      {"xx abc aBc ABC", "ABC", true, {{11, 3}, {11, 0}}},
      // Only A-Z fold: accented letters compare exactly. Offsets are the panel's UTF-8 bytes.
      {"\xC3\x84 \xC3\xA4", QStringLiteral(u"\u00E4"), false, {{3, 2}, {3, 0}}},
      // Any character can be found (issue 17), and never half of one: "\xA9" is no match
      // inside "\xC3\xA9".
      {"\xE6\x97\xA5 \xF0\x9F\x98\x80 \xE6\x97\xA5",
       QStringLiteral(u"\u65E5"),
       false,
       {{0, 3}, {9, 3}, {9, 0}}},
      // A line break counts two; a found occurrence may span one.
      {"one\r\ntwo\r\none", "e\r\n", false, {{2, 3}, {2, 0}}},
      {"one\r\ntwo\r\none", "one", false, {{0, 3}, {10, 3}, {10, 0}}},
  };
  open(Qt::Key_F, w->fd1);
  EXPECT_EQ(w->stb1->status(), "searching in panel 1");
  for (const StepCase& c : cases) {
    w->Memo1->setText(c.text);
    fill(w->fd1->findE, c.find);
    setcheck(w->fd1->mcCB, c.matchcase);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // Enter in the text to find is Find Next.
      w->fd1->findE->setFocus();
      press(Qt::Key_Return);
      EXPECT_EQ(selof(w->Memo1), c.steps[i])
          << c.text << " / " << c.find.toStdString() << " press " << i + 1;
    }
  }
  // Finding leaves the keyboard with the dialog, so Find Next can be pressed again at once.
  EXPECT_TRUE(w->fd1->isActiveWindow());
}

// Find Next leaves the keyboard in the Find dialog (issue 14): Enter there finds the next
// occurrence at once, and no key reaches the panel, whose found text stays as it is.
TEST_F(FindTest, FindNextKeepsTheKeyboardInTheDialog) {
  w->Memo1->setText("one one one");
  enter(w->Memo1);
  open(Qt::Key_F, w->fd1);
  type("one");
  press(Qt::Key_Return);
  EXPECT_EQ(selof(w->Memo1), Sel(0, 3));
  EXPECT_EQ(QApplication::focusWidget(), w->fd1->findE);
  press(Qt::Key_Return);
  EXPECT_EQ(selof(w->Memo1), Sel(4, 3));
  EXPECT_EQ(w->Memo1->text(), "one one one");
  EXPECT_TRUE(w->fd1->isActiveWindow());
  // Its access letter takes the keyboard back to the text to find.
  click(w->fd1->findnextB);
  press(Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), w->fd1->findE);
}

TEST_F(FindTest, FindNextStartsFromTheSelectionsEndOrFromTheBeginning) {
  w->Memo1->setText("abcabcabc");
  open(Qt::Key_F, w->fd1);
  fill(w->fd1->findE, "abc");

  // A caret without a selection: from the beginning, wherever the caret stands.
  w->Memo1->setselstart(5);
  click(w->fd1->findnextB);
  EXPECT_EQ(selof(w->Memo1), Sel(0, 3));

  // A selection: from its end.
  w->Memo1->setselstart(1);
  w->Memo1->setsellength(1);
  click(w->fd1->findnextB);
  EXPECT_EQ(selof(w->Memo1), Sel(3, 3));

  // The selection's characters read as code 1: a text to find made of that character reaches
  // back into the selection.
  w->Memo1->setselstart(0);
  w->Memo1->setsellength(2);
  w->fd1->setFindText(QString(2, QChar(1)) + "c");
  click(w->fd1->findnextB);
  EXPECT_EQ(selof(w->Memo1), Sel(0, 3));

  // A character the panels cannot hold is never found, not even as the "?" it would become.
  w->Memo1->setText("a?b");
  w->fd1->setFindText(QStringLiteral(u"\u0100"));
  click(w->fd1->findnextB);
  EXPECT_EQ(selof(w->Memo1), Sel(0, 0));
  // The whole-word box is not read.
  w->Memo1->setText("other");
  w->fd1->setFindText("the");
  setcheck(w->fd1->wwCB, true);
  click(w->fd1->findnextB);
  EXPECT_EQ(selof(w->Memo1), Sel(1, 3));
}

TEST_F(FindTest, TheCurrentPanelStaysWhileADialogIsInUse) {
  w->Memo1->setText("find me");
  w->Memo2->setText("one find two find");
  w->Memo3->setText("find three");
  const std::vector<std::tuple<TMemo*, int>> panels = {{w->Memo2, 2}, {w->Memo3, 3}};
  for (const auto& [memo, number] : panels) {
    enter(memo);
    open(Qt::Key_F, w->fd1);
    EXPECT_EQ(w->actmemo, memo);
    EXPECT_EQ(w->stb1->status(), QString("searching in panel %1").arg(number));
    fill(w->fd1->findE, "find");
    press(Qt::Key_Return);
    EXPECT_EQ(w->actmemo, memo);
    EXPECT_EQ(memo->seltext(), "find");
    EXPECT_EQ(w->Memo1->sellength(), 0);
    // Cancel closes the dialog; the panel is still current.
    click(w->fd1->cancelB);
    EXPECT_FALSE(w->fd1->isVisible());
    ASSERT_TRUE(active(w.get()));
    EXPECT_EQ(w->stb1->status(), "End searching");
    EXPECT_EQ(w->actmemo, memo);

    open(Qt::Key_H, w->RD1);
    EXPECT_EQ(w->stb1->status(), QString("replacing in panel %1").arg(number));
    EXPECT_EQ(w->actmemo, memo);
    click(w->RD1->cancelB);
    // Closing the Replace dialog leaves the status line alone.
    EXPECT_EQ(w->stb1->status(), QString("replacing in panel %1").arg(number));
    backtowindow();
    EXPECT_EQ(testutil::focuscontrol(), memo);
    EXPECT_EQ(w->actmemo, memo);
  }
  // A button click makes panel 1 current; the next search runs there.
  backtowindow();
  click(w->CountallB);
  open(Qt::Key_F, w->fd1);
  EXPECT_EQ(w->stb1->status(), "searching in panel 1");
  click(w->fd1->findnextB);
  EXPECT_EQ(selof(w->Memo1), Sel(0, 4));
}

TEST_F(FindTest, ReplaceReplacesTheSelectionAndSearchesOn) {
  w->Memo1->setText("abab");
  open(Qt::Key_H, w->RD1);
  fill(w->RD1->findE, "ab");
  fill(w->RD1->replaceE, "x");
  // Nothing selected: Replace only finds.
  click(w->RD1->replaceB);
  EXPECT_EQ(w->Memo1->text(), "abab");
  EXPECT_EQ(selof(w->Memo1), Sel(0, 2));
  // The occurrence becomes x; as much as was selected is selected again ("xa"), and nothing
  // behind it is found, so the caret stays at its start.
  click(w->RD1->replaceB);
  EXPECT_EQ(w->Memo1->text(), "xab");
  EXPECT_EQ(selof(w->Memo1), Sel(0, 0));
  click(w->RD1->replaceB);
  EXPECT_EQ(selof(w->Memo1), Sel(1, 2));
  // The selection is replaced whatever it holds.
  w->Memo1->setText("zz ab");
  w->Memo1->setsellength(2);
  click(w->RD1->replaceB);
  EXPECT_EQ(w->Memo1->text(), "x ab");
  EXPECT_EQ(selof(w->Memo1), Sel(2, 2));
  // The Find dialog has taken over the text to find and the match-case choice.
  EXPECT_EQ(w->fd1->FindText(), "ab");
  setcheck(w->RD1->mcCB, true);
  click(w->RD1->findnextB);
  EXPECT_TRUE(w->fd1->Options() & platform::frMatchCase);
}

struct ReplaceCase {
  std::string text;
  QString find, replace;
  std::vector<std::pair<std::string, Sel>> presses; // the text and selection after each press
};

// As much as was selected is selected again, but the panel cannot end a selection between the
// CR and the LF of a line break: it ends at the line's end. The search still runs on from the
// old start plus the old length (issue 14).
TEST_F(FindTest, ReplaceSearchesOnBehindAsMuchAsWasSelectedAlsoInsideALineBreak) {
  const std::vector<ReplaceCase> cases = {
      {"abc\r\nabc", "abc", "ab", {{"abc\r\nabc", {0, 3}}, {"ab\r\nabc", {4, 3}}}},
      // The line break behind the replaced one begins one character before the search does.
      {"a\r\n\r\nb",
       "\r\n",
       "X",
       {{"a\r\n\r\nb", {1, 2}}, {"aX\r\nb", {1, 0}}, {"aX\r\nb", {2, 2}}, {"aXXb", {2, 0}}}},
      {"\r\nb\r\nb",
       "\nb",
       "cd",
       {{"\r\nb\r\nb", {0, 3}}, {"cd\r\nb", {0, 0}}, {"cd\r\nb", {2, 3}}}},
  };
  open(Qt::Key_H, w->RD1);
  for (const ReplaceCase& c : cases) {
    w->Memo1->setText(c.text);
    fill(w->RD1->findE, c.find);
    fill(w->RD1->replaceE, c.replace);
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      click(w->RD1->replaceB);
      EXPECT_EQ(w->Memo1->text(), c.presses[i].first) << c.text << " press " << i + 1;
      EXPECT_EQ(selof(w->Memo1), c.presses[i].second) << c.text << " press " << i + 1;
    }
  }
}

struct ReplaceAllCase {
  std::string text;
  QString find, replace;
  bool matchcase;
  std::string expected;
};

TEST_F(FindTest, ReplaceAllRewritesThePanelAsOneEditThatUndoTakesBack) {
  const std::vector<ReplaceAllCase> cases = {
      {"a,b,c", ",", ";", false, "a;b;c"},
      {"AbAB ab", "ab", "x", true, "AbAB x"},
      {"AbAB ab", "ab", "x", false, "xx x"},
      {"Line1\r\nLine2\r\n", "e1", "e one\nthen", true, "Line one\r\nthen\r\nLine2\r\n"},
      // Any character, in the panel's UTF-8 (issue 17: "\u0100" used to become "?").
      {"caf\xC3\xA9 \xC3\x89", QStringLiteral(u"\u00E9"), QStringLiteral(u"\u20AC\u0100"), false,
       "caf\xE2\x82\xAC\xC4\x80 \xC3\x89"},
  };
  for (const ReplaceAllCase& c : cases) {
    w->Memo2->setText(c.text);
    enter(w->Memo2);
    open(Qt::Key_H, w->RD1);
    fill(w->RD1->findE, c.find);
    fill(w->RD1->replaceE, c.replace);
    setcheck(w->RD1->mcCB, c.matchcase);
    w->stb1->setstatus("before");
    QSignalSpy changes(w->Memo2, &TMemo::changed);
    click(w->RD1->replaceallB);
    EXPECT_EQ(w->Memo2->text(), c.expected) << c.text;
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(w->stb1->status(), "before");
    EXPECT_EQ(w->Memo1->text(), "");

    // Back in the window, Undo edit restores the text as it was, in one step.
    backtowindow();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->Memo2->text(), c.text);
  }
}

TEST_F(FindTest, ReplaceAllWithoutAnOccurrenceChangesNothing) {
  enter(w->Memo1);
  type("abc");
  open(Qt::Key_H, w->RD1);
  QSignalSpy changes(w->Memo1, &TMemo::changed);
  const std::vector<std::pair<QString, bool>> finds = {
      {"x", false}, {"ABC", true}, {"abcd", false}, {QStringLiteral(u"\u0100"), false}};
  for (const auto& [find, matchcase] : finds) {
    fill(w->RD1->findE, find);
    fill(w->RD1->replaceE, "y");
    setcheck(w->RD1->mcCB, matchcase);
    click(w->RD1->replaceallB);
  }
  // Replacing a text by itself leaves the same text: no change either.
  fill(w->RD1->findE, "b");
  fill(w->RD1->replaceE, "b");
  click(w->RD1->replaceallB);
  EXPECT_EQ(w->Memo1->text(), "abc");
  EXPECT_EQ(changes.count(), 0);
  // No undo step was added: Undo edit takes back the typing.
  backtowindow();
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->text(), "");
}

TEST_F(FindTest, UndoEditAfterReplaceRestoresTheReplacedText) {
  w->Memo3->setText("one two one");
  enter(w->Memo3);
  open(Qt::Key_H, w->RD1);
  fill(w->RD1->findE, "one");
  fill(w->RD1->replaceE, "1");
  click(w->RD1->replaceB);
  click(w->RD1->replaceB);
  click(w->RD1->replaceB);
  EXPECT_EQ(w->Memo3->text(), "1 two 1");
  backtowindow();
  EXPECT_EQ(testutil::focuscontrol(), w->Memo3);
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo3->text(), "1 two one");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo3->text(), "one two one");
}

TEST_F(FindTest, TheDialogsKeepTheirTextsAndOptionsAndComeToTheFront) {
  open(Qt::Key_H, w->RD1);
  platform::TReplaceDialog* rd = w->RD1;
  // Nothing to find: the three buttons are off, and Enter does nothing.
  fill(rd->findE, "");
  for (QPushButton* b : {rd->findnextB, rd->replaceB, rd->replaceallB})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(rd->cancelB->isEnabled());
  fill(rd->findE, "a");
  for (QPushButton* b : {rd->findnextB, rd->replaceB, rd->replaceallB})
    EXPECT_TRUE(b->isEnabled());

  // At most 255 characters each, typed or set.
  fill(rd->findE, QString(300, 'f'));
  rd->setReplaceText(QString(300, 'r'));
  EXPECT_EQ(rd->FindText().size(), 255);
  EXPECT_EQ(rd->ReplaceText().size(), 255);

  fill(rd->findE, "kept");
  fill(rd->replaceE, "also kept");
  setcheck(rd->mcCB, true);
  setcheck(rd->wwCB, true);
  press(Qt::Key_Escape);
  EXPECT_FALSE(rd->isVisible());
  ASSERT_TRUE(active(w.get()));
  open(Qt::Key_H, rd);
  EXPECT_EQ(rd->FindText(), "kept");
  EXPECT_EQ(rd->ReplaceText(), "also kept");
  EXPECT_EQ(rd->Options() & (platform::frMatchCase | platform::frWholeWord),
            platform::frMatchCase | platform::frWholeWord);
  // The text to find is selected, ready to be typed over.
  EXPECT_EQ(testutil::focuscontrol(), rd->findE);
  EXPECT_EQ(rd->findE->selectedText(), "kept");

  // Asking for a dialog that is open brings it to the front.
  backtowindow();
  open(Qt::Key_H, rd);
  EXPECT_TRUE(rd->isVisible());
  backtowindow();
  open(Qt::Key_F, w->fd1); // shown beside the Replace dialog, which stays open
  EXPECT_TRUE(rd->isVisible());
}

// (That Esc in the dialog does not end the program is one case of the window's Esc table.)
TEST_F(FindTest, EscOrTheCloseBoxClosesADialogAndGivesTheWindowBack) {
  w->Memo1->setText("x x");
  for (const bool esc : {true, false}) {
    for (platform::TFindDialog* dialog : {static_cast<platform::TFindDialog*>(w->fd1),
                                          static_cast<platform::TFindDialog*>(w->RD1)}) {
      const bool find = dialog == w->fd1;
      QSignalSpy closes(dialog, &platform::TFindDialog::OnClose);
      open(find ? Qt::Key_F : Qt::Key_H, dialog);
      fill(dialog->findE, "x");
      press(Qt::Key_Return); // Find Next: the panel gets the focus of its window
      w->stb1->setstatus("before");
      if (esc)
        press(Qt::Key_Escape);
      else
        dialog->close();
      EXPECT_FALSE(dialog->isVisible());
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(formcloses, 0);
      EXPECT_EQ(closes.count(), 1);
      EXPECT_EQ(w->stb1->status(), find ? "End searching" : "before");
      // The window the dialog belongs to has the keyboard again, in the panel searched.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return w->isActiveWindow() && testutil::focuscontrol() == w->Memo1; }));
    }
  }
}

} // namespace
