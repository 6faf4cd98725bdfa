// Counting as the user meets it: the Count command, counting while typing in both modes, the
// option and word-box recounts, and the selection counter in the status line.
#include "app/MyStatusBar.h"
#include "engine/counting.h"
#include "platform/memo.h"
#include "platform/paneltext.h"
#include "window_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using windowtest::WindowTest;

namespace {

std::string num(std::uint64_t n) {
  return std::to_string(n);
}

} // namespace

TEST_F(WindowTest, CountShowsCharactersAndWordsOfPanel1) {
  click(w->CountallB);
  EXPECT_EQ(w->chars1L->text(), "0");
  EXPECT_EQ(w->words1L->text(), "0");
  EXPECT_EQ(w->stb1->status(), "End counting");

  w->Memo1->setText("one two\r\nthree");
  click(w->CountallB);
  EXPECT_EQ(w->chars1L->text(), "12");
  EXPECT_EQ(w->words1L->text(), "3");
  EXPECT_EQ(w->stb1->status(), "End counting");

  // F2 is the same command; the counter label grows with its number.
  w->Memo1->setText(std::string(123456, 'x'));
  w->Memo1->setFocus();
  press(Qt::Key_F2);
  EXPECT_EQ(w->chars1L->text(), "123456");
  EXPECT_GE(w->chars1L->width(), w->chars1L->sizeHint().width());
}

TEST_F(WindowTest, CountingAnEmptyWordAsksForOne) {
  setmode(true, false);
  w->Memo1->setText("the");
  testutil::ModalDriver driver([](QWidget* box) { testutil::pressbutton(box, QMessageBox::Ok); });
  press(Qt::Key_F2);
  EXPECT_EQ(driver.seen(), 1);
  EXPECT_EQ(driver.text(), "Enter the word to count first");
  EXPECT_EQ(driver.caption(), "Lexitally");
  EXPECT_EQ(driver.icon(), QMessageBox::NoIcon);
  EXPECT_EQ(w->tocountE->text(), "<Enter here!>");
  EXPECT_EQ(w->sw1L->text(), "0");
  EXPECT_EQ(w->stb1->status(), "End counting");
}

TEST_F(WindowTest, EnterInTheWordBoxCountsAndTheBoxKeepsTheKey) {
  setmode(true, false);
  w->Memo1->setText("the cat and the hat");
  w->tocountE->setText("the");
  w->tocountE->setFocus();
  QSignalSpy returned(w->tocountE, &QLineEdit::returnPressed);
  press(Qt::Key_Return);
  EXPECT_EQ(w->sw1L->text(), "2");
  EXPECT_EQ(w->stb1->status(), "End counting");
  EXPECT_EQ(returned.count(), 1);
  // Other keys only edit the box.
  w->Memo1->setText("the cat and the hat at");
  press(Qt::Key_Backspace);
  EXPECT_EQ(w->sw1L->text(), "2");
}

TEST_F(WindowTest, TheCheckBoxesRecountAtOnceWhenCountingWhileTyping) {
  setmode(true, true);
  w->Memo1->setText("The theme");
  w->tocountE->setText("the");
  w->mcCB->setChecked(false);
  w->wwCB->setChecked(false);
  click(w->CountallB);
  EXPECT_EQ(w->sw1L->text(), "2");
  click(w->mcCB);
  EXPECT_TRUE(w->mcCB->isChecked());
  EXPECT_EQ(w->sw1L->text(), "1");
  click(w->wwCB);
  EXPECT_EQ(w->sw1L->text(), "0");
  // A state set by the program recounts too.
  w->mcCB->setChecked(false);
  EXPECT_EQ(w->sw1L->text(), "1");

  // Without counting while typing the boxes change nothing.
  settings.typecount = false;
  click(w->wwCB);
  EXPECT_EQ(w->sw1L->text(), "1");
}

TEST_F(WindowTest, TheWordBoxRecountsWhenItLosesTheFocusToTheWindow) {
  setmode(true, true);
  w->Memo1->setText("on and on");
  w->tocountE->setFocus();
  type("on");
  click(w->Memo1);
  EXPECT_EQ(w->sw1L->text(), "2");
  w->tocountE->setFocus();
  w->tocountE->clear();
  click(w->Memo1);
  EXPECT_EQ(w->sw1L->text(), "0");
  // Typing with an empty word keeps 0 and shows no message.
  testutil::ModalDriver none(nullptr, 200);
  type("on");
  EXPECT_EQ(none.seen(), 0);
  EXPECT_EQ(w->sw1L->text(), "0");
}

TEST_F(WindowTest, TypingInPanel1KeepsTheCountersEqualToAFullCount) {
  struct Edit {
    const char* text;
    Qt::Key key;
  };
  // Typed text, or a key: line breaks, deleting across words and a line break.
  const std::vector<Edit> edits = {
      {"one two", Qt::Key_unknown}, {nullptr, Qt::Key_Return},    {"three's", Qt::Key_unknown},
      {nullptr, Qt::Key_Backspace}, {nullptr, Qt::Key_Home},      {nullptr, Qt::Key_Backspace},
      {" - on", Qt::Key_unknown},   {nullptr, Qt::Key_Return},    {nullptr, Qt::Key_Up},
      {nullptr, Qt::Key_Delete},    {"onion on", Qt::Key_unknown}};
  for (const bool specific : {false, true}) {
    setmode(specific, true);
    w->tocountE->setText("on");
    w->Memo1->setText("");
    w->Memo1->setFocus();
    for (const Edit& e : edits) {
      w->stb1->setstatus("Edit...");
      if (e.text)
        type(e.text);
      else
        press(e.key);
      const std::string text = w->Memo1->text();
      if (!specific) {
        EXPECT_EQ(w->chars1L->text().toStdString(), num(engine::countchars(text))) << text;
        EXPECT_EQ(w->words1L->text().toStdString(), num(engine::countwords(text))) << text;
      } else {
        EXPECT_EQ(w->sw1L->text().toStdString(), num(engine::countword(text, "on", false, true)))
            << text;
      }
    }
    EXPECT_EQ(w->stb1->status(), ""); // the last edit changed the text
  }

  // Counting while typing off: the status line is cleared, the counters stay.
  setmode(false, false);
  const QString chars = w->chars1L->text();
  w->stb1->setstatus("Edit...");
  type("more words");
  EXPECT_EQ(w->chars1L->text(), chars);
  EXPECT_EQ(w->stb1->status(), "");
}

TEST_F(WindowTest, SelectionCounterCountsNoLineBreaks) {
  w->Memo2->setText("one two\r\nthree");
  click(w->Memo2);
  EXPECT_EQ(w->stb1->status(), "");
  press(Qt::Key_Home, Qt::ControlModifier);
  press(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(w->stb1->status(), "Selection: 7 characters / 2 words.");
  press(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(w->stb1->status(), "Selection: 12 characters / 3 words.");
  // A key that leaves no selection keeps the text; a click in the panel clears it.
  press(Qt::Key_Right);
  EXPECT_EQ(w->stb1->status(), "Selection: 12 characters / 3 words.");
  click(w->Memo2);
  EXPECT_EQ(w->stb1->status(), "");

  // A selection made by dragging shows its counts when the button is released.
  w->Memo1->setText("alpha beta gamma");
  const testutil::Spot start = testutil::spot(w->Memo1, w->Memo1->pointat(0));
  const QPoint end = start.widget->mapFrom(w->Memo1, w->Memo1->pointat(10));
  QTest::mousePress(start.widget, Qt::LeftButton, Qt::NoModifier, start.at);
  QTest::mouseMove(start.widget, end);
  QTest::mouseRelease(start.widget, Qt::LeftButton, Qt::NoModifier, end);
  EXPECT_EQ(w->actmemo, w->Memo1);
  EXPECT_EQ(w->stb1->status(), "Selection: 10 characters / 2 words.");
}

// Issue 17: text of any script pasted into panel 1 with the paste key is kept and counted by
// characters, not bytes; typing counts it live, the specific word may be any text, and the
// selection counter counts the same way. A text Windows-1252 can hold counts as it always did.
TEST_F(WindowTest, PastedTextOfAnyScriptIsCountedInCharacters) {
  const struct {
    QString pasted;
    const char* chars;
    const char* words;
  } cases[] = {
      {QString::fromUtf8("日本語のテキスト 中文"), "11", "2"},
      {QString::fromUtf8("Καλημέρα κόσμε"), "14", "2"},
      {QString::fromUtf8("😀 😀😀 ok"), "7", "3"},
      {QString::fromUtf8("café, naïve\n§ x°y"), "16", "4"}, // the separators beyond ASCII
  };
  for (const auto& c : cases) {
    w->Memo1->setText("");
    QApplication::clipboard()->setText(c.pasted);
    w->Memo1->setFocus();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(platform::toqt(w->Memo1->text()), QString(c.pasted).replace(u'\n', "\r\n"));
    click(w->CountallB);
    EXPECT_EQ(w->chars1L->text(), c.chars) << c.pasted.toStdString();
    EXPECT_EQ(w->words1L->text(), c.words) << c.pasted.toStdString();
  }

  setmode(false, true);
  w->Memo1->setText("");
  w->Memo1->setFocus();
  QInputMethodEvent compose;
  compose.setCommitString(QString::fromUtf8("日é 😀"));
  QApplication::sendEvent(QApplication::focusWidget(), &compose);
  EXPECT_EQ(w->chars1L->text(), "4");
  EXPECT_EQ(w->words1L->text(), "2");
  press(Qt::Key_Backspace); // the emoji goes whole
  EXPECT_EQ(w->Memo1->text(), "\xE6\x97\xA5\xC3\xA9 ");
  EXPECT_EQ(w->chars1L->text(), "3");
  EXPECT_EQ(w->words1L->text(), "1");

  setmode(true, false);
  // The same count as the 8-bit path gives the same text with letters of one byte.
  w->Memo1->setText("\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5 \xCE\xB1 \xE6\x97\xA5\xE6\x97\xA5x");
  w->tocountE->setText(QString::fromUtf8("日日"));
  for (const bool whole : {false, true}) {
    w->wwCB->setChecked(whole);
    press(Qt::Key_F2);
    EXPECT_EQ(w->sw1L->text(), QString::fromStdString(num(engine::countword(
                                   "rrr a rrx", "rr", w->mcCB->isChecked(), whole))))
        << whole;
  }

  setmode(false, false);
  w->Memo1->setText("\xCE\xB1\xCE\xB2 \xF0\x9F\x98\x80x");
  w->Memo1->setFocus();
  press(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(w->stb1->status(), "Selection: 5 characters / 2 words.");
}
