// The panel view on its own: what it shows of long lines and control characters, input methods,
// its context menu, and its scroll bars with wrapping on and off.
#include "platform/panelview.h"
#include "platform_util.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using platform::PanelView;
using platformtest::presskey;
using platformtest::qs;
using platformtest::typetext;

namespace {

class PanelViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    view.resize(400, 200);
    ASSERT_TRUE(platformtest::showfocused(view));
  }
  std::string text() const {
    std::string out;
    view.model().copy(0, view.model().size(), out);
    return out;
  }
  // How many pixels of the viewport differ from its background.
  int inked(const QRect& area) const {
    const QImage shot = view.viewport()->grab().toImage();
    const QRgb base = view.palette().color(QPalette::Base).rgb();
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
      for (int x = area.left(); x <= area.right() && x < shot.width(); ++x)
        n += shot.pixel(x, y) != base;
    return n;
  }

  QVariant query(Qt::InputMethodQuery what) const {
    return static_cast<const QWidget&>(view).inputMethodQuery(what);
  }

  PanelView view;
};

// A line of a megabyte: set, the caret to its end, typed at, painted, and clicked into, each at
// the cost of what is on screen (a walk of the whole line per step would take seconds here).
TEST_F(PanelViewTest, AMegabyteLineIsShownAndEditedWhereTheCaretIs) {
  std::string line;
  line.reserve(1 << 20);
  while (line.size() < (1u << 20))
    line += "lorem ipsum dolor sit amet ";
  for (const bool wrap : {false, true}) {
    view.setwrap(wrap);
    view.assign(line, false);
    presskey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.caret(), line.size());
    typetext("XY");
    presskey(Qt::Key_Left);
    typetext("z");
    EXPECT_EQ(text().substr(line.size() - 3), line.substr(line.size() - 3) + "XzY") << wrap;
    // The caret's row is on screen and painted.
    const QPoint at = view.caretpoint(view.caret());
    EXPECT_GE(at.y(), 0) << wrap;
    EXPECT_LT(at.y(), view.viewport()->height()) << wrap;
    EXPECT_GT(inked(view.viewport()->rect()), 0) << wrap;
    // A click on the caret's place finds the caret's offset again.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at + QPoint(0, view.rowheight() / 2));
    EXPECT_EQ(view.caret(), line.size() + 2) << wrap;
    presskey(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.caret(), 0u);
    presskey(Qt::Key_End); // the end of the row (wrap) or of the line
    EXPECT_GT(view.caret(), 0u);
  }
}

// The checkpoints kept inside long lines follow every edit: after random typing and deleting
// in a long line, wrapped and not, every place near the caret is drawn where a view that was
// given the same text afresh draws it.
TEST_F(PanelViewTest, LongLineCheckpointsFollowEdits) {
  std::mt19937 random(1612);
  const auto pick = [&](std::uint64_t n) { return n == 0 ? 0 : random() % n; };
  std::string line;
  while (line.size() < 200000)
    line += (random() % 5 == 0) ? "a longerword " : "ab ";
  for (const bool wrap : {true, false}) {
    view.setwrap(wrap);
    view.assign("first line\r\n" + line + "\r\nlast line", false);
    PanelView fresh;
    fresh.resize(view.size());
    fresh.setwrap(wrap);
    fresh.show();
    ASSERT_EQ(fresh.viewport()->size(), view.viewport()->size());
    for (int step = 0; step < 60; ++step) {
      const std::uint64_t size = view.model().size();
      const std::uint64_t at = pick(size);
      switch (pick(4)) {
      case 0:
        view.select(at, at);
        typetext("xyz ");
        break;
      case 1:
        view.select(at, at);
        presskey(Qt::Key_Backspace);
        break;
      case 2:
        view.replacerange(at, pick(300), "replaced ");
        break;
      default:
        view.select(at, at + pick(50));
        presskey(Qt::Key_Delete);
        break;
      }
      fresh.assign(text(), false);
      const std::uint64_t caret = view.caret();
      fresh.select(caret, caret);
      for (std::uint64_t o = caret > 150 ? caret - 150 : 0; o < std::min(size, caret + 150);
           o += 7) {
        const QPoint a = view.caretpoint(o) - view.caretpoint(caret);
        const QPoint b = fresh.caretpoint(o) - fresh.caretpoint(caret);
        ASSERT_EQ(a, b) << "wrap " << wrap << " step " << step << " offset " << o;
      }
    }
  }
}

// Control characters are shown as boxes with their code, never dropped: a NUL takes room on
// screen and stays in the text; a CR of a CR LF break is not shown, a lone one is.
TEST_F(PanelViewTest, ControlCharactersAreShownAsMarks) {
  view.setwrap(false);
  view.assign(std::string("a\0b", 3), false);
  const int withnul = view.caretpoint(2).x() - view.caretpoint(1).x();
  view.assign("ab", false);
  const int plain = view.caretpoint(1).x() - view.caretpoint(0).x();
  view.assign(std::string("a\0b", 3), false);
  EXPECT_GT(withnul, plain);
  EXPECT_EQ(text(), std::string("a\0b", 3));
  // The box is drawn: ink between a and b.
  const QPoint a = view.caretpoint(1), b = view.caretpoint(2);
  EXPECT_GT(inked(QRect(a.x() + 1, a.y(), b.x() - a.x() - 2, view.rowheight())), 0);
  // A tab is a blank as wide as a few spaces: room, but no ink.
  view.assign("a\tb", false);
  const QPoint ta = view.caretpoint(1), tb = view.caretpoint(2);
  EXPECT_GT(tb.x() - ta.x(), 2 * plain);
  EXPECT_EQ(inked(QRect(ta.x() + 1, ta.y(), tb.x() - ta.x() - 2, view.rowheight())), 0);

  struct Case {
    const char* what;
    std::string text;
    std::uint64_t lines;
    bool secondrow; // offset 2 is on the second row
  };
  const Case cases[] = {
      {"CR LF is one break", "a\r\nb", 2, true},
      {"a lone CR stays in the line", "a\rb", 1, false},
      {"a lone LF is a break", "a\nb", 2, true},
  };
  for (const Case& c : cases) {
    view.assign(c.text, false);
    EXPECT_EQ(view.model().linecount(), c.lines) << c.what;
    const std::uint64_t last = c.text.size() - 1;
    EXPECT_EQ(view.caretpoint(last).y() > view.caretpoint(0).y(), c.secondrow) << c.what;
    EXPECT_EQ(text(), c.text) << c.what;
  }
}

// A text given before the view has its size (a dialog filling its notice as it is made) shows
// from its first line once the view is shown, as long as it fits.
TEST(PanelViewHidden, TextSetBeforeTheViewIsShownStartsAtTheTop) {
  PanelView hidden;
  for (int i = 0; i < 6; ++i)
    hidden.append("notice line\r\n", false);
  hidden.resize(300, 200);
  hidden.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
  EXPECT_EQ(hidden.caretpoint(0).y(), 0);
  EXPECT_EQ(hidden.caret(), hidden.model().size());
}

// A compose sequence through the input method: the dead key's preedit shows at the caret and
// puts nothing into the text; the commit replaces it with the composed character.
TEST_F(PanelViewTest, InputMethodPreeditAndCommit) {
  view.assign("ab", false);
  view.select(1, 1);
  ASSERT_TRUE(query(Qt::ImEnabled).toBool());
  QSignalSpy changes(&view, &PanelView::changed);
  const QRect clean = query(Qt::ImCursorRectangle).toRect();
  QInputMethodEvent preedit(QStringLiteral("\u00B4"),
                            {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
  QApplication::sendEvent(&view, &preedit);
  EXPECT_EQ(text(), "ab");
  EXPECT_EQ(changes.count(), 0);
  // Something more is drawn where the preedit stands.
  EXPECT_GT(inked(QRect(clean.x() - 1, clean.y(), 12, clean.height())), 0);

  QInputMethodEvent commit;
  commit.setCommitString(qs(u"\u00E9"));
  QApplication::sendEvent(&view, &commit);
  EXPECT_EQ(text(), "a\xC3\xA9"
                    "b");
  EXPECT_EQ(view.caret(), 3u);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(query(Qt::ImSurroundingText).toString(), qs(u"a\u00E9b"));
  EXPECT_EQ(query(Qt::ImCursorPosition).toInt(), 2);

  // A replacement range relative to the caret, in UTF-16 units: the "é" before it goes whole.
  QInputMethodEvent replace;
  replace.setCommitString(qs(u"\u4E2D"), -1, 1);
  QApplication::sendEvent(&view, &replace);
  EXPECT_EQ(text(), "a\xE4\xB8\xAD"
                    "b");
  view.setreadonly(true);
  EXPECT_FALSE(query(Qt::ImEnabled).toBool());
  QApplication::sendEvent(&view, &commit);
  EXPECT_EQ(text(), "a\xE4\xB8\xAD"
                    "b");
}

// The context menu's commands are enabled as they apply.
TEST_F(PanelViewTest, ContextMenuEnablesWhatApplies) {
  const auto states = [&] {
    std::map<QString, bool> out;
    const std::unique_ptr<QMenu> menu = view.contextmenu();
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) out[a->text().remove(u'&')] = a->isEnabled();
    return out;
  };
  using States = std::map<QString, bool>;
  QApplication::clipboard()->clear();
  EXPECT_EQ(states(), (States{{"Undo", false},
                              {"Redo", false},
                              {"Cut", false},
                              {"Copy", false},
                              {"Paste", false},
                              {"Delete", false},
                              {"Select All", false}}));
  QApplication::clipboard()->setText("x");
  view.assign("hello", false);
  view.select(1, 3);
  EXPECT_EQ(states(), (States{{"Undo", false},
                              {"Redo", false},
                              {"Cut", true},
                              {"Copy", true},
                              {"Paste", true},
                              {"Delete", true},
                              {"Select All", true}}));
  typetext("X");
  EXPECT_TRUE(states()["Undo"]);
  view.undo();
  EXPECT_EQ(text(), "hello");
  EXPECT_TRUE(states()["Redo"]);
  view.setreadonly(true);
  view.select(1, 3);
  EXPECT_EQ(states(), (States{{"Undo", false},
                              {"Redo", false},
                              {"Cut", false},
                              {"Copy", true},
                              {"Paste", false},
                              {"Delete", false},
                              {"Select All", true}}));

  // The menu's commands act on the view.
  view.setreadonly(false);
  const std::unique_ptr<QMenu> menu = view.contextmenu();
  for (QAction* a : menu->actions())
    if (a->text().remove(u'&') == "Delete") a->trigger();
  EXPECT_EQ(text(), "hlo");
}

// Wrapping on: the vertical bar only, long lines on several rows; off: both bars, the vertical
// one exact in lines, the horizontal one as wide as the widest line shown.
TEST_F(PanelViewTest, WrapOnAndOffScrollBars) {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += std::string(static_cast<std::size_t>(i % 7) * 40, 'w') + " line\r\n";
  view.assign(text, false);
  view.setwrap(false);
  view.viewport()->repaint(); // the horizontal bar follows the lines shown
  EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const int rows = view.viewport()->height() / view.rowheight();
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 201 - rows);
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  view.verticalScrollBar()->setValue(50);
  EXPECT_EQ(view.caretpoint(view.model().linestart(50)).y(), 0);

  view.setwrap(true);
  EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  // A line of 240 characters takes several rows.
  const std::uint64_t six = view.model().linestart(6);
  view.select(six, six);
  EXPECT_GT(view.caretpoint(six + 239).y(), view.caretpoint(six).y());
  // Paging through it all reaches the end, whatever the rows per line.
  view.select(0, 0);
  for (int k = 0; k < 400 && view.caret() < view.model().size(); ++k)
    presskey(Qt::Key_PageDown);
  EXPECT_EQ(view.caret(), view.model().size());
  const QPoint end = view.caretpoint(view.caret());
  EXPECT_GE(end.y(), 0);
  EXPECT_LT(end.y(), view.viewport()->height());
}

} // namespace

namespace {

// UTF-8 (issue 17): a well-formed sequence is one character for every key, and a byte that
// belongs to none (an odd byte) is one of its own. Each case puts the caret at `at`, presses
// the key and looks at the text and the caret.
TEST_F(PanelViewTest, KeysStepOverWholeCharacters) {
  const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, four bytes
  const std::string han = "\xE6\x97\xA5";       // U+65E5, three bytes
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t at;
    Qt::Key key;
    std::string result;
    std::uint64_t caret;
  };
  const Case cases[] = {
      {"Right over an emoji", "a" + emoji + "b", 1, Qt::Key_Right, "a" + emoji + "b", 5},
      {"Left over an emoji", "a" + emoji + "b", 5, Qt::Key_Left, "a" + emoji + "b", 1},
      {"Backspace takes an emoji whole", "a" + emoji + "b", 5, Qt::Key_Backspace, "ab", 1},
      {"Delete takes a Chinese character whole", han + han, 0, Qt::Key_Delete, han, 0},
      {"an odd byte is one character", "a\xE9\xE6\x97", 1, Qt::Key_Delete, "a\xE6\x97", 1},
      {"a cut sequence is two odd bytes", "a\xE6\x97", 3, Qt::Key_Backspace, "a\xE6", 2},
      {"CR LF stays one unit", "\xC3\xA9\r\nx", 2, Qt::Key_Right, "\xC3\xA9\r\nx", 4},
      {"End of a line of accents", "\xC3\xA9\xC3\xA9\r\nx", 0, Qt::Key_End, "\xC3\xA9\xC3\xA9\r\nx",
       4},
  };
  for (const Case& c : cases) {
    view.assign(c.text, false);
    view.select(c.at, c.at);
    presskey(c.key);
    EXPECT_EQ(text(), c.result) << c.what;
    EXPECT_EQ(view.caret(), c.caret) << c.what;
  }
  // A place asked for inside a character stands before it.
  view.assign("a" + emoji, false);
  for (std::uint64_t inside : {2u, 3u, 4u}) {
    view.select(inside, inside);
    EXPECT_EQ(view.caret(), 1u) << inside;
  }
  // Word jumps and a double click take Chinese, Greek and accented letters as letters.
  view.assign("\xCE\xB1\xCE\xB2 " + han + han + " caf\xC3\xA9.", false);
  view.select(0, 0);
  presskey(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(view.caret(), 5u);
  presskey(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(view.caret(), 12u);
  presskey(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.selto() - view.selfrom(), 5u); // "café"
}

// What is typed, pasted and copied is Unicode both ways: the clipboard gives back what was put
// in, the no-break space included; an odd byte copies as its Windows-1252 character.
TEST_F(PanelViewTest, CopyAndPasteCarryUnicode) {
  const QString mixed = qs(u"\u65E5\u672C\u8A9E \u03B1\u03B2\u03B3 caf\u00E9\u00A0\U0001F600\nz");
  QApplication::clipboard()->setText(mixed);
  view.assign("", false);
  presskey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(text(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xCE\xB1\xCE\xB2\xCE\xB3 "
                    "caf\xC3\xA9\xC2\xA0\xF0\x9F\x98\x80\r\nz");
  QApplication::clipboard()->clear();
  presskey(Qt::Key_A, Qt::ControlModifier);
  presskey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), mixed);

  view.assign("x\xE9\x80y", false);
  view.select(0, 4);
  presskey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), qs(u"x\u00E9\u20ACy"));

  typetext(qs(u"\u00E9\u65E5"));
  EXPECT_EQ(text(), "\xC3\xA9\xE6\x97\xA5");
}

// An odd byte is a box, as wide as a control character's, never hidden; a character of the
// text is as wide as its glyph. On a long line of multi-byte characters the checkpoints and
// the wrapped rows' cuts stand between characters.
TEST_F(PanelViewTest, OddBytesAreBoxesAndLongLinesCutBetweenCharacters) {
  view.setwrap(false);
  view.assign(std::string("a\0b", 3), false);
  const int nul = view.caretpoint(2).x() - view.caretpoint(1).x();
  view.assign("a\xE9z", false);
  const QPoint a = view.caretpoint(1), b = view.caretpoint(2);
  EXPECT_EQ(b.x() - a.x(), nul);
  EXPECT_GT(inked(QRect(a.x() + 1, a.y(), b.x() - a.x() - 2, view.rowheight())), 0);
  view.assign("a\xC3\xA9z", false);
  EXPECT_LT(view.caretpoint(3).x() - view.caretpoint(1).x(), nul);

  // 3-byte characters against 256-byte checkpoints and 64 KiB segments: no multiple of either
  // is a character's start. Every caret position reached by End and by clicks stands at one.
  std::string line;
  for (int i = 0; i < 40000; ++i)
    line += "\xE6\x97\xA5";
  for (const bool wrap : {false, true}) {
    view.setwrap(wrap);
    view.assign(line, false);
    presskey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.caret(), line.size()) << wrap;
    for (int k = 0; k < 20; ++k) {
      presskey(wrap ? Qt::Key_Up : Qt::Key_Left);
      EXPECT_EQ(view.caret() % 3, 0u) << wrap << " " << k;
    }
    const QPoint at = view.caretpoint(view.caret());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at + QPoint(3, 2));
    EXPECT_EQ(view.caret() % 3, 0u) << wrap;
    presskey(Qt::Key_Backspace);
    EXPECT_EQ(view.model().size() % 3, 0u) << wrap;
  }
}

} // namespace
