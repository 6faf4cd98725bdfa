// Keys in the main window: Esc ends the program without the close path, the window's shortcuts
// come before the focused control's own keys, and the current panel follows the focus.
#include "app/MyStatusBar.h"
#include "app/convertU.h"
#include "app/countU.h"
#include "files_util.h"
#include "platform/finddialogs.h"
#include "platform/memo.h"
#include "window_util.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

using windowtest::WindowTest;

TEST_F(WindowTest, EscEndsTheLoopAtOnceWithoutFormClose) {
  setmode(true, false);
  for (QWidget* focus : std::vector<QWidget*>{w->Memo1, w->Memo3, w->tocountE, w->CountallB}) {
    focus->setFocus();
    const int code = runloop([] { press(Qt::Key_Escape); });
    EXPECT_EQ(code, 0) << focus->metaObject()->className();
    EXPECT_EQ(formcloses, 0);
    EXPECT_TRUE(w->isVisible());
  }
}

// Esc in a menu, a box or a dialog closes that and nothing else: the program goes on.
TEST_F(WindowTest, EscInAMenuABoxOrADialogClosesOnlyThat) {
  // Opens a modal dialog by its shortcut and presses Esc in it.
  auto escindialog = [](QKeyCombination shortcut, QWidget* dialog) {
    testutil::ModalDriver driver([dialog](QWidget* modal) {
      EXPECT_EQ(modal, dialog);
      press(Qt::Key_Escape);
    });
    press(shortcut.key(), shortcut.keyboardModifiers());
    EXPECT_EQ(driver.seen(), 1);
  };
  struct Case {
    const char* what;
    std::function<void()> escape;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the Edit menu",
       [this] {
         w->Memo2->setFocus();
         press(Qt::Key_E, Qt::AltModifier);
         ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
         QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
       },
       [this] {
         EXPECT_FALSE(w->Edit1->isVisible());
         EXPECT_EQ(w->stb1->status(), "Edit...");
         EXPECT_EQ(w->actmemo, w->Memo2);
       }},
      {"a message box",
       [this] {
         setmode(true, false);
         w->tocountE->setFocus();
         testutil::ModalDriver driver([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
         press(Qt::Key_F2); // empty word box: the message box
         EXPECT_EQ(driver.seen(), 1);
       },
       [this] { EXPECT_EQ(w->tocountE->text(), "<Enter here!>"); }},
      {"the Count options dialog",
       [&] {
         w->Memo1->setFocus();
         escindialog(Qt::CTRL | Qt::ALT | Qt::Key_C, CountF);
       },
       [] { EXPECT_EQ(CountF->result(), QDialog::Rejected); }},
      {"the Convert options dialog",
       [&] {
         w->Memo1->setFocus();
         escindialog(Qt::CTRL | Qt::ALT | Qt::Key_V, ConvertF);
       },
       [] { EXPECT_EQ(ConvertF->result(), QDialog::Rejected); }},
      {"the Find dialog",
       [this] {
         w->Memo1->setFocus();
         press(Qt::Key_F, Qt::ControlModifier);
         ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == w->fd1; }));
         press(Qt::Key_Escape);
       },
       [this] { EXPECT_FALSE(w->fd1->isVisible()); }},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(goeson(c.escape)) << c.what;
    EXPECT_EQ(formcloses, 0) << c.what;
    EXPECT_TRUE(w->isVisible()) << c.what;
    c.check();
    // The offscreen desktop leaves a closed menu or dialog active, and may say so late; a
    // desktop gives the window back.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == w.get(); }))
        << c.what;
  }
}

TEST_F(WindowTest, TheWindowsShortcutsWinInAPanelAndInTheWordBox) {
  setmode(true, false);
  const std::vector<std::tuple<QKeyCombination, QAction*>> keys = {
      {Qt::CTRL | Qt::Key_C, w->Copy1},
      {Qt::CTRL | Qt::Key_V, w->Paste1},
      {Qt::CTRL | Qt::Key_X, w->Cut1},
      {Qt::CTRL | Qt::Key_Z, w->Undoedit1},
      {Qt::CTRL | Qt::Key_A, w->Selectall1},
      {Qt::CTRL | Qt::Key_R, w->Crop1},
      {Qt::CTRL | Qt::Key_U, w->UndoMI},
      {Qt::CTRL | Qt::Key_F, w->SearchMI},
      {Qt::CTRL | Qt::Key_H, w->ReplaceMI},
      {Qt::CTRL | Qt::Key_L, w->Openlast1},
      {Qt::CTRL | Qt::Key_O, w->OpenBrowse},
      {Qt::CTRL | Qt::Key_S, w->SaveBrowse},
      {Qt::CTRL | Qt::Key_T, w->SaveBrowse2},
      {QKeyCombination(Qt::Key_F3), w->ConvertMI},
      {Qt::CTRL | Qt::ALT | Qt::Key_R, w->wlMI},
      {Qt::CTRL | Qt::ALT | Qt::Key_W, w->Workdirectory1},
  };
  // The commands run: whatever they ask is dismissed.
  filestest::ModalDismisser dismiss;
  for (QWidget* focus : std::vector<QWidget*>{w->Memo1, w->Memo2, w->tocountE}) {
    for (const auto& [key, action] : keys) {
      focus->setFocus();
      QSignalSpy spy(action, &QAction::triggered);
      press(key.key(), key.keyboardModifiers());
      EXPECT_EQ(spy.count(), 1) << action->text().toStdString() << " in "
                                << focus->metaObject()->className();
      // Without a window manager nothing gives the window back its activation after a box.
      w->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
  }
}

// The key preview looks a key up as Qt fires the shortcut: only an enabled action, only in
// the context the action is made for, with the shortcut the action has now.
TEST_F(WindowTest, TheKeyPreviewFindsAShortcutAsQtFiresIt) {
  const QKeyCombination ctrlr = Qt::CTRL | Qt::Key_R;
  EXPECT_EQ(w->shortcutfor(w->Memo1, ctrlr), w->Crop1);
  EXPECT_EQ(w->shortcutfor(w->tocountE, QKeyCombination(Qt::Key_F2)), w->CountMI);
  EXPECT_EQ(w->shortcutfor(w->Memo1, QKeyCombination(Qt::Key_R)), nullptr);
  EXPECT_EQ(w->shortcutfor(w->Memo1, Qt::CTRL | Qt::SHIFT | Qt::Key_R), nullptr);

  w->Crop1->setEnabled(false);
  EXPECT_EQ(w->shortcutfor(w->Memo1, ctrlr), nullptr);
  w->Crop1->setEnabled(true);

  struct Case {
    Qt::ShortcutContext context;
    QWidget* holder; // the widget the action is added to, beside its menu
    QWidget* focus;
    bool fires;
  };
  const Case cases[] = {
      {Qt::WidgetShortcut, nullptr, w->Memo1, false}, // its menu has no focus
      {Qt::WidgetShortcut, w->Memo1, w->Memo1, true},
      {Qt::WidgetShortcut, w->Memo1, w->Memo2, false},
      {Qt::WidgetWithChildrenShortcut, w->Memo1, w->Memo2, false},
      {Qt::WidgetWithChildrenShortcut, w->centralWidget(), w->Memo2, true},
      {Qt::ApplicationShortcut, nullptr, w->tocountE, true},
  };
  for (const Case& c : cases) {
    w->Crop1->setShortcutContext(c.context);
    if (c.holder) c.holder->addAction(w->Crop1);
    EXPECT_EQ(w->shortcutfor(c.focus, ctrlr) == w->Crop1, c.fires)
        << c.context << " in " << c.focus->metaObject()->className();
    if (c.holder) c.holder->removeAction(w->Crop1);
  }
  w->Crop1->setShortcutContext(Qt::WindowShortcut);

  w->Crop1->setShortcut(Qt::CTRL | Qt::Key_J);
  EXPECT_EQ(w->shortcutfor(w->Memo1, Qt::CTRL | Qt::Key_J), w->Crop1);
  EXPECT_EQ(w->shortcutfor(w->Memo1, ctrlr), nullptr);

  // As a user meets it: Select all, made a shortcut of panel 1 alone (the panel and the parts
  // it passes the focus to), fires there, while in panel 2 the key is the panel's own.
  w->Selectall1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  w->Memo1->addAction(w->Selectall1);
  w->Memo1->setText("one");
  w->Memo2->setText("two");
  QSignalSpy selectall(w->Selectall1, &QAction::triggered);
  w->Memo1->setFocus();
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selectall.count(), 1);
  EXPECT_EQ(w->Memo1->sellength(), 3);
  w->Memo2->setFocus();
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selectall.count(), 1);
  EXPECT_EQ(w->Memo2->sellength(), 3);
}

TEST_F(WindowTest, CtrlCCopiesThroughTheEditMenu) {
  QClipboard* clipboard = QApplication::clipboard();
  w->Memo2->setText("hello world");
  w->Memo2->setFocus();
  w->Memo2->setselstart(0);
  w->Memo2->setsellength(5);
  QSignalSpy copy(w->Copy1, &QAction::triggered);
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(copy.count(), 1);
  EXPECT_EQ(clipboard->text(), "hello");

  // Paste into panel 3 and undo it, all by the Edit menu's keys.
  w->Memo3->setFocus();
  press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w->Memo3->text(), "hello");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Memo3->text(), "");

  // In the word box the keys act on no panel and not on the box either.
  setmode(true, false);
  w->tocountE->setText("abc");
  w->tocountE->setFocus();
  w->tocountE->selectAll();
  clipboard->setText("before");
  press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(copy.count(), 2);
  EXPECT_EQ(clipboard->text(), "before");
  press(Qt::Key_V, Qt::ControlModifier);
  press(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(w->tocountE->text(), "abc");
  EXPECT_EQ(w->Memo1->text(), "");

  // Select all without a focused panel selects panel 1 and leaves the focus where it is.
  w->Memo1->setText("one\r\ntwo");
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(testutil::focuscontrol(), w->tocountE);
  EXPECT_EQ(w->Memo1->seltext(), "one\r\ntwo");
}

TEST_F(WindowTest, CurrentPanelFollowsTheFocusBetweenControlsOfTheWindow) {
  EXPECT_EQ(w->actmemo, w->Memo1);

  click(w->Memo3);
  EXPECT_EQ(w->actmemo, w->Memo3);
  press(Qt::Key_F, Qt::ControlModifier); // Extra > Search keeps panel 3 current
  EXPECT_EQ(w->actmemo, w->Memo3);
  click(w->CountallB);
  EXPECT_EQ(testutil::focuscontrol(), w->CountallB);
  EXPECT_EQ(w->actmemo, w->Memo1);

  click(w->Memo2);
  EXPECT_EQ(w->actmemo, w->Memo2);
  press(Qt::Key_Tab);
  EXPECT_EQ(testutil::focuscontrol(), w->Memo3);
  EXPECT_EQ(w->actmemo, w->Memo3);

  // Another window taking the focus changes nothing; nor does coming back.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(w->actmemo, w->Memo3);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  EXPECT_EQ(w->actmemo, w->Memo3);
}
