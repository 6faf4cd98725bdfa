// The window as it opens: its controls, their places and anchors, the tab order, the hints,
// the check-box width rule and the main menu.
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
#include <string>
#include <vector>

using windowtest::WindowTest;

namespace {

struct Placed {
  QWidget* widget;
  QRect rect;
};

// The client area's size at the opening size, and each control's place there.
std::vector<Placed> openingplaces(TmainF& w) {
  const int width = w.centralWidget()->width();
  return {
      {w.Label5, {8, 16, 44, 13}},        {w.CountallB, {64, 5, 73, 25}},
      {w.chars1fxL, {145, 12, 33, 13}},   {w.chars1BV, {179, 10, 66, 17}},
      {w.words1fxL, {265, 12, 37, 13}},   {w.words1BV, {303, 10, 66, 17}},
      {w.save1B, {582, 5, 40, 25}},       {w.B2on1, {653, 5, 25, 25}},
      {w.B3on1, {685, 5, 25, 25}},        {w.panel2L, {8, 200, 44, 13}},
      {w.ConvertallB, {64, 189, 73, 25}}, {w.save2B, {582, 189, 40, 25}},
      {w.B1on2, {653, 190, 25, 25}},      {w.B3on2, {685, 190, 25, 25}},
      {w.panel3L, {8, 315, 44, 13}},      {w.B1on3, {653, 305, 25, 25}},
      {w.B2on3, {685, 305, 25, 25}},      {w.Memo1, {0, 32, width, 153}},
      {w.Memo2, {0, 216, width, 84}},     {w.Memo3, {0, 332, width, 84}},
  };
}

} // namespace

// Nothing here opens or resizes the window, so every value below is the state as the window first
// opens.
TEST_F(WindowTest, OpensAtTheDesignPlacesWithPanel1Current) {
  EXPECT_EQ(w->windowTitle(), "Lexitally... count and convert tool!");
  // The frame size includes the window border. The resize test derives its deltas from these 781
  // by 525 outer pixels.
  EXPECT_EQ(w->frameGeometry().size(), QSize(781, 525));
  // The class name is streamed on failure so the mismatching control can be told apart, though
  // several controls share a class such as QLabel.
  for (const Placed& p : openingplaces(*w))
    EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->metaObject()->className();
  // For these two labels only the position is checked, not the size.
  EXPECT_EQ(w->ft12L->pos(), QPoint(152, 200));
  EXPECT_EQ(w->ft13L->pos(), QPoint(64, 315));
  EXPECT_EQ(w->stb1->height(), 19);
  // The status bar's bottom edge meets the window's bottom edge, so the bar sits flush at the foot
  // of the window.
  EXPECT_EQ(w->stb1->y() + w->stb1->height(), w->height());

  // The tags 1 to 3 number the three panels in order from top to bottom.
  EXPECT_EQ(w->Memo1->tag(), 1);
  EXPECT_EQ(w->Memo2->tag(), 2);
  EXPECT_EQ(w->Memo3->tag(), 3);
  // Keyboard focus and actmemo must both point at Memo1, which is what makes panel 1 the current
  // panel.
  EXPECT_EQ(testutil::focuscontrol(), w->Memo1);
  EXPECT_EQ(w->actmemo, w->Memo1);

  // Counters before the first count; the default pairs in the From/to labels.
  EXPECT_EQ(w->chars1L->text(), "");
  EXPECT_EQ(w->words1L->text(), "");
  // Unlike the two empty counters above, the specific-word counter already shows "0".
  EXPECT_EQ(w->sw1L->text(), "0");
  EXPECT_EQ(w->ft12L->text(), "From: \"comma\" and \"space\" to: \"comma\"");
  EXPECT_EQ(w->ft13L->text(), "From: \"comma\" and \"space\" to: \"space\"");
  EXPECT_TRUE(w->wlMI->isChecked());
  EXPECT_TRUE(w->Memo1->wordwrap());

  // Words-and-characters mode: the specific-word strip is hidden.
  for (QWidget* shown : std::vector<QWidget*>{w->chars1fxL, w->chars1L, w->words1fxL, w->words1L})
    EXPECT_TRUE(shown->isVisible());
  // These six controls make up the specific-word strip; it shares the row that chars1fxL and
  // words1fxL use in the other mode.
  for (QWidget* hidden :
       std::vector<QWidget*>{w->sw1fxL, w->tocountE, w->sw1BV, w->sw1L, w->mcCB, w->wwCB})
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(WindowTest, OnlyThePanelLabelsAndExchangeButtonsHaveHints) {
  const QString exchange = "Hit to switch panels or shift+hit to join this panel!";
  const std::vector<std::pair<QWidget*, QString>> hints = {
      {w->Label5, "Panel 1 is countable and the source for convertions"},
      {w->panel2L, "Panel 2 is saveable and is destination for convertions"},
      {w->panel3L, "Panel 3 is help panel and an additional destination for convertions"},
      {w->B2on1, exchange},
      {w->B3on1, exchange},
      {w->B1on2, exchange},
      {w->B3on2, exchange},
      {w->B1on3, exchange},
      {w->B2on3, exchange}};
  for (const auto& [widget, hint] : hints)
    EXPECT_EQ(widget->toolTip(), hint);
  // Every child widget of the window that carries a non-empty tooltip is counted here, so a hint
  // added anywhere else fails the test.
  int withhint = 0;
  // Controls of the window itself; its dialogs (the file dialogs) have their own.
  for (QWidget* child : w->findChildren<QWidget*>())
    if (child->window() == w.get() && !child->toolTip().isEmpty()) ++withhint;
  // Nine is exactly the three panel labels plus the six exchange buttons listed above.
  EXPECT_EQ(withhint, 9);
}

TEST_F(WindowTest, ResizingMovesOnlyWhatIsAnchoredAndPanel1TakesTheHeight) {
  const QSize client = w->centralWidget()->size();
  // The places must be captured before resizing, because openingplaces reads the central widget's
  // current width for the memo rows.
  const std::vector<Placed> before = openingplaces(*w);
  ASSERT_TRUE(setouter(900, 700));
  // The deltas are dx = 119 and dy = 175.
  const int dx = 900 - 781;
  const int dy = 700 - 525;
  // The client area grows by exactly the outer deltas, so the frame and the menu and status bars
  // keep their own sizes.
  ASSERT_EQ(w->centralWidget()->size(), client + QSize(dx, dy));
  const int width = w->centralWidget()->width();

  // Controls anchored to the left and top keep their opening rectangles.
  EXPECT_EQ(w->Label5->geometry(), QRect(8, 16, 44, 13));
  EXPECT_EQ(w->CountallB->geometry(), QRect(64, 5, 73, 25));
  // Right-anchored controls shift by dx: 685 + 119 gives 804.
  EXPECT_EQ(w->B3on1->geometry(), QRect(685 + dx, 5, 25, 25));
  EXPECT_EQ(w->save1B->geometry(), QRect(582 + dx, 5, 40, 25));
  // Memo1 takes all the extra height, 153 + 175 = 328. Memo2 and Memo3 keep their heights and only
  // move down by dy.
  EXPECT_EQ(w->Memo1->geometry(), QRect(0, 32, width, 153 + dy));
  EXPECT_EQ(w->Memo2->geometry(), QRect(0, 216 + dy, width, 84));
  EXPECT_EQ(w->Memo3->geometry(), QRect(0, 332 + dy, width, 84));
  EXPECT_EQ(w->panel2L->geometry(), QRect(8, 200 + dy, 44, 13));
  EXPECT_EQ(w->B2on3->geometry(), QRect(685 + dx, 305 + dy, 25, 25));
  EXPECT_EQ(w->ft13L->pos(), QPoint(64, 315 + dy));

  // Back to the opening size: every control at its place again; never below the minimum.
  ASSERT_TRUE(setouter(781, 525));
  for (const Placed& p : before)
    EXPECT_EQ(p.widget->geometry(), p.rect);
  // The window is asked for a size below the limit and then polled until its frame settles at 640
  // by 480, the minimum outer size. The actual size is printed if that never happens.
  w->resize(500, 300);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().size() == QSize(640, 480); }))
      << w->frameGeometry().width() << "x" << w->frameGeometry().height();
  // Even at the minimum size, Memo3 keeps its 84-pixel height.
  EXPECT_EQ(w->Memo3->height(), 84);
}

TEST_F(WindowTest, CheckBoxesFollowTheOuterWidthInSpecificWordMode) {
  setmode(true, false);
  EXPECT_EQ(w->sw1fxL->x(), 145);
  EXPECT_EQ(w->tocountE->x(), 220);
  EXPECT_EQ(w->sw1BV->x(), 320);
  EXPECT_EQ(w->sw1L->x(), 326);
  EXPECT_EQ(w->mcCB->x(), 402);
  EXPECT_EQ(w->wwCB->x(), 492);
  // In specific-word mode the words-and-characters counters are hidden.
  EXPECT_FALSE(w->chars1L->isVisible());
  EXPECT_FALSE(w->words1fxL->isVisible());

  struct Case {
    int outer;
    bool matchcase, wholewords;
  };
  // The cases trace the width rule. At 781 both boxes show. At 780 the whole-words box hides.
  // Match case stays visible down to 677 and hides at 676. The final return to 781 proves that
  // hiding is undone when the window grows again.
  for (const Case c : {Case{781, true, true}, Case{780, true, false}, Case{677, true, false},
                       Case{676, false, false}, Case{781, true, true}}) {
    ASSERT_TRUE(setouter(c.outer, 525));
    EXPECT_EQ(w->mcCB->isVisible(), c.matchcase) << c.outer;
    EXPECT_EQ(w->wwCB->isVisible(), c.wholewords) << c.outer;
  }

  // Back in words-and-characters mode they stay hidden at any width.
  setmode(false, false);
  EXPECT_FALSE(w->mcCB->isVisible());
  EXPECT_FALSE(w->wwCB->isVisible());
  ASSERT_TRUE(setouter(900, 525));
  EXPECT_FALSE(w->mcCB->isVisible());
  EXPECT_FALSE(w->wwCB->isVisible());
  EXPECT_TRUE(w->chars1L->isVisible());
}

TEST_F(WindowTest, TabVisitsTheControlsInTheirOrder) {
  setmode(true, false);
  // Labels and frames take no focus, so none appear in the order. The last three entries are
  // reachable only because specific-word mode shows them.
  const std::vector<QWidget*> order = {
      w->Memo1,  w->Memo2, w->Memo3, w->CountallB, w->save1B, w->B2on1,    w->B3on1, w->ConvertallB,
      w->save2B, w->B1on2, w->B3on2, w->B1on3,     w->B2on3,  w->tocountE, w->mcCB,  w->wwCB};
  w->Memo1->setFocus();
  // The loop starts at index 1 because Memo1, at index 0, already has focus. Each Tab must land on
  // the next entry in the list.
  for (std::size_t i = 1; i < order.size(); ++i) {
    press(Qt::Key_Tab);
    EXPECT_EQ(testutil::focuscontrol(), order[i]) << "step " << i;
  }
}

namespace {

// A menu's items as text: caption, a tab and the shortcut; ">" for a submenu, "-" a separator.
std::vector<std::string> items(QMenu* menu) {
  std::vector<std::string> out;
  for (QAction* a : menu->actions()) {
    QString item = a->text();
    // Separators are tested first. A submenu marker takes precedence over a shortcut, so a submenu
    // entry never shows one.
    if (a->isSeparator())
      item = "-";
    else if (a->menu())
      item += ">";
    else if (!a->shortcut().isEmpty())
      item += "\t" + a->shortcut().toString(QKeySequence::PortableText);
    out.push_back(item.toStdString());
  }
  return out;
}

} // namespace

TEST_F(WindowTest, MainMenuHasEveryItemWithItsShortcut) {
  std::vector<std::string> bar;
  for (QAction* a : w->menuBar()->actions())
    bar.push_back(a->text().toStdString());
  EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Main", "&Edit", "&Options", "Ex&tra", "&Help",
                                           "E&xit"}));
  // Exit is a plain action at the end of the bar, so clicking it acts at once instead of opening a
  // menu.
  EXPECT_EQ(w->menuBar()->actions().back(), w->exit1);
  EXPECT_EQ(w->exit1->menu(), nullptr);

  using V = std::vector<std::string>;
  // The expected text "-" stands for a separator line.
  EXPECT_EQ(items(w->File1), (V{"&Open...>", "Open &last\tCtrl+L", "-", "Panel &1 Save as...>",
                                "Panel &2 Save as...>", "&Encoding>", "-", "E&xit"}));
  // The current panel's file format (issue 17), also under the status bar's format field.
  EXPECT_EQ(items(w->Encoding1),
            (V{"&Reopen with encoding>", "&Save with encoding>", "&Line ends>"}));
  EXPECT_EQ(items(w->Reopenwith1), (V{"&UTF-8", "&Windows-1252", "UTF-16 &LE", "UTF-16 &BE"}));
  EXPECT_EQ(items(w->Savewith1),
            (V{"&UTF-8", "UTF-8 with &BOM", "&Windows-1252", "UTF-16 &LE with BOM"}));
  EXPECT_EQ(items(w->Lineends1), (V{"&CR LF (Windows)", "&LF (Linux, macOS)"}));
  // Each history's maintenance submenu follows "&Browse..."; the histories are empty.
  EXPECT_EQ(items(w->Open1), (V{"&Browse...\tCtrl+O", ">>>>"}));
  EXPECT_EQ(items(w->Panel1Saveas1), (V{"&Browse...\tCtrl+S", ">>>>"}));
  EXPECT_EQ(items(w->Panel2Saveas1), (V{"&Browse...\tCtrl+T", ">>>>"}));
  EXPECT_EQ(items(w->Main1), (V{"Count\tF2", "Convert\tF3"}));
  EXPECT_EQ(items(w->Edit1),
            (V{"&Copy\tCtrl+C", "&Paste\tCtrl+V", "Cu&t\tCtrl+X", "Undo &edit\tCtrl+Z", "-",
               "C&rop\tCtrl+R", "&Undo crop\tCtrl+U", "-", "Select &all\tCtrl+A"}));
  // Every Options entry uses a Ctrl+Alt shortcut, which leaves the plain Ctrl shortcuts to the
  // File and Edit menus.
  EXPECT_EQ(items(w->Options1), (V{"&Work folder...\tCtrl+Alt+W", "W&rap lines\tCtrl+Alt+R",
                                   "&Count...\tCtrl+Alt+C", "Con&vert...\tCtrl+Alt+V"}));
  EXPECT_EQ(items(w->ExtraMI), (V{"&Search...\tCtrl+F", "Replace...\tCtrl+H"}));
  EXPECT_EQ(items(w->Help1),
            (V{"&Quick help\tCtrl+F1", "Help\tF1", "-", "Go to &website", "-", "&About"}));
  // No item carries a status tip: it would replace the status text.
  for (QAction* a : w->findChildren<QAction*>())
    EXPECT_TRUE(a->statusTip().isEmpty());
}
