// Undo edit after each command that sets a panel's whole text, as the user meets it: what the
// command leaves, and what Undo edit in that panel gives back.
#include "files_window.h"
#include "platform/finddialogs.h"
#include "platform/memo.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

using filestest::ModalScript;
using platform::TMemo;

namespace {

class UndoTest : public filestest::FilesTest {
protected:
  // Replace All in the panel that has the focus, through the Replace dialog opened by its key.
  void replaceall(const char* find, const char* replace) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyPress(focus, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w->RD1; }));
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
    for (auto [edit, text] :
         {std::pair{w->RD1->findE, find}, std::pair{w->RD1->replaceE, replace}}) {
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    click(w->RD1->replaceallB);
    w->RD1->close();
  }
};

TEST_F(UndoTest, UndoEditAfterEachWholeTextCommand) {
  ASSERT_TRUE(filestest::writefile(path("opened.txt"), "opened\nfile"));
  struct Case {
    const char* what;
    TMemo* TmainF::*panel; // the panel with the focus when the command is given
    std::function<void()> command;
    TMemo* TmainF::*changed; // the panel the command sets, where Undo edit is pressed
    std::string after, undone;
  };
  const Case cases[] = {
      {"Open into panel 1", &TmainF::Memo1,
       [this] {
         ModalScript answers({filestest::choose(path("opened.txt"))});
         shortcut(Qt::Key_O);
       },
       &TmainF::Memo1, "opened\r\nfile", "a, b, c"},
      {"Convert into panel 2", &TmainF::Memo1, [] { press(Qt::Key_F3); }, &TmainF::Memo2, "a,b,c",
       "two"},
      {"Convert into panel 3", &TmainF::Memo1, [] { press(Qt::Key_F3); }, &TmainF::Memo3, "a b c",
       "three"},
      {"Replace All", &TmainF::Memo2, [this] { replaceall("w", "W"); }, &TmainF::Memo2, "tWo",
       "two"},
      {"Crop", &TmainF::Memo3,
       [this] {
         w->Memo3->setselstart(1);
         w->Memo3->setsellength(3);
         press(Qt::Key_R, Qt::ControlModifier);
       },
       &TmainF::Memo3, "hre", "three"},
      {"Undo crop", &TmainF::Memo3,
       [this] {
         w->Memo3->setselstart(1);
         w->Memo3->setsellength(3);
         press(Qt::Key_R, Qt::ControlModifier);
         press(Qt::Key_U, Qt::ControlModifier);
       },
       &TmainF::Memo3, "three", "hre"},
      // An exchange loses no text: it is no undo step, and the steps before it are gone.
      {"Exchange", &TmainF::Memo1, [this] { click(w->B2on1); }, &TmainF::Memo1, "two", "two"},
  };
  for (const Case& c : cases) {
    w->Memo1->setText("a, b, c");
    w->Memo2->setText("two");
    w->Memo3->setText("three");
    reactivate();
    (w.get()->*c.panel)->setFocus();
    c.command();
    TMemo* changed = w.get()->*c.changed;
    EXPECT_EQ(changed->text(), c.after) << c.what;
    reactivate();
    changed->setFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(changed->text(), c.undone) << c.what;
  }
}

} // namespace
