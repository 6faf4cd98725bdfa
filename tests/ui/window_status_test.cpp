// The status line as menus, clicks and the exit commands leave it; the close paths; a damaged
// stored pair met while the program runs.
#include "app/MyStatusBar.h"
#include "platform/memo.h"
#include "window_util.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using windowtest::WindowTest;

TEST_F(WindowTest, OpeningAMenuWritesItsTitleAndNothingErasesIt) {
  const std::vector<std::pair<QMenu*, QString>> menus = {
      {w->File1, "File..."},       {w->Main1, "Main..."},    {w->Edit1, "Edit..."},
      {w->Options1, "Options..."}, {w->ExtraMI, "Extra..."}, {w->Help1, "Help..."}};
  for (const auto& [menu, title] : menus) {
    // The status is cleared first, so the title checked afterwards can only come from opening the
    // menu.
    w->stb1->setstatus(QString());
    openmenu(menu);
    ASSERT_TRUE(menu->isVisible()) << title.toStdString();
    EXPECT_EQ(w->stb1->status(), title);
    // Hovering the items (Qt would show their status tips) and closing the menu keep it.
    for (QAction* item : menu->actions())
      if (!item->isSeparator()) QTest::mouseMove(menu, menu->actionGeometry(item).center());
    menu->close();
    // Pending events are delivered so that anything the menu's closing triggers has already run
    // before the status is read.
    QApplication::processEvents();
    EXPECT_EQ(w->stb1->status(), title);
  }
}

TEST_F(WindowTest, AltAndTheAccessLetterOpenTheMenu) {
  const std::vector<std::tuple<Qt::Key, QMenu*, QString>> menus = {
      {Qt::Key_F, w->File1, "File..."},    {Qt::Key_M, w->Main1, "Main..."},
      {Qt::Key_E, w->Edit1, "Edit..."},    {Qt::Key_O, w->Options1, "Options..."},
      {Qt::Key_T, w->ExtraMI, "Extra..."}, {Qt::Key_H, w->Help1, "Help..."}};
  for (const auto& [letter, menu, title] : menus) {
    // Focus is placed in an editor so the Alt shortcut must reach the menu bar from inside a memo.
    w->Memo1->setFocus();
    press(letter, Qt::AltModifier);
    // Opening the menu from the keyboard can be slow, so the wait allows up to 10000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000)) << title.toStdString();
    EXPECT_EQ(w->stb1->status(), title);
    // Escape is sent to the menu itself. The status must still hold the title after the menu
    // closes.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(w->stb1->status(), title);
    // The offscreen platform leaves the closed menu active; a desktop gives it back.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }
}

TEST_F(WindowTest, ClicksOnLabelsAndFramesLeaveTheStatusTheBackgroundClearsIt) {
  // Labels and bevel frames are all inert spots: clicking any of them keeps the status text.
  for (QWidget* spot : std::vector<QWidget*>{w->Label5, w->chars1fxL, w->chars1BV, w->words1L,
                                             w->panel2L, w->ft12L, w->panel3L, w->ft13L}) {
    w->stb1->setstatus("Edit...");
    click(spot);
    EXPECT_EQ(w->stb1->status(), "Edit...") << spot->metaObject()->className();
  }
  // Between the exchange buttons and the window's edge there is only background.
  w->stb1->setstatus("Edit...");
  // The point (760, 18) lies in the top row to the right of B3on1, which ends at x = 710.
  click(w->centralWidget(), QPoint(760, 18));
  EXPECT_EQ(w->stb1->status(), "");
  // A click in a panel clears it as well.
  w->stb1->setstatus("Edit...");
  click(w->Memo3);
  EXPECT_EQ(w->stb1->status(), "");
}

TEST_F(WindowTest, TheBarsExitWritesExitAndCloses) {
  QMenuBar* bar = w->menuBar();
  click(bar, bar->actionGeometry(w->exit1).center());
  // The bar's Exit writes its own "Exit..." text before the window closes once through the close
  // path.
  EXPECT_EQ(w->stb1->status(), "Exit...");
  EXPECT_EQ(formcloses, 1);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(WindowTest, FileExitClosesThroughTheClosePath) {
  w->stb1->setstatus(QString());
  openmenu(w->File1);
  ASSERT_TRUE(w->File1->isVisible());
  click(w->File1, w->File1->actionGeometry(w->Exit2).center());
  // The status still holds "File..." from opening the menu. Choosing the Exit item writes nothing
  // new.
  EXPECT_EQ(w->stb1->status(), "File...");
  EXPECT_EQ(formcloses, 1);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(WindowTest, TheCloseBoxRunsFormClose) {
  EXPECT_TRUE(w->close());
  EXPECT_EQ(formcloses, 1);
}

TEST_F(WindowTest, ADamagedStoredPairIsReportedAndEndsTheProgramWithoutFormClose) {
  settings.f12 = "44&x";
  int seen = 0;
  QString text, caption;
  // runloop runs the event loop around the callback, and its result is the program's exit code.
  // The damaged "44&x" pair in f12 is met inside updateftlabels.
  const int code = runloop([&] {
    testutil::ModalDriver driver([](QWidget* box) { testutil::pressbutton(box, QMessageBox::Ok); });
    w->updateftlabels();
    seen = driver.seen();
    text = driver.text();
    caption = driver.caption();
  });
  // The box may appear more than once, so only a lower bound on the count is checked.
  EXPECT_GE(seen, 1);
  EXPECT_EQ(text, "The ini-file been messed up! Please delete it from program folder.");
  EXPECT_EQ(caption, "Error");
  EXPECT_EQ(code, 0);
  // The program ends with code 0, yet the close path never runs and the window stays shown.
  EXPECT_EQ(formcloses, 0);
  EXPECT_TRUE(w->isVisible());
}

TEST_F(WindowTest, ShowingTheWindowAgainLeavesTheWordBoxAndOptionsAlone) {
  EXPECT_FALSE(w->mcCB->isChecked());
  EXPECT_TRUE(w->wwCB->isChecked()); // the default of "whole words"
  setmode(true, false);
  w->tocountE->setText("mine");
  w->wwCB->setChecked(false);
  // Minimising and restoring re-shows the window, which must not reset the word box or the
  // check-box state set above.
  w->showMinimized();
  w->showNormal();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  EXPECT_EQ(w->tocountE->text(), "mine");
  EXPECT_FALSE(w->wwCB->isChecked());
}
