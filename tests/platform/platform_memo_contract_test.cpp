// What the window and the user rely on from a text panel, pinned down through the panel's own
// members and real keys and mouse clicks only (issue 14): whatever editor shows the text behind
// the panel, it must pass these unchanged.
#include "platform/memo.h"
#include "platform_util.h"
#include "testutil.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using platform::TMemo;
using platformtest::presskey;
using platformtest::qs;
using platformtest::typetext;

namespace {

// One step of the user's: a key with its modifiers, or characters typed.
struct Step {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  const char16_t* typed = nullptr;
};
Step key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {k, modifiers, nullptr};
}
Step typed(const char16_t* text) {
  return {Qt::Key_unknown, Qt::NoModifier, text};
}

void perform(const Step& step) {
  if (step.typed)
    typetext(qs(step.typed));
  else
    presskey(step.key, step.modifiers);
}

struct Selection {
  std::int64_t start;
  std::int64_t length;
  bool operator==(const Selection&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Selection& s) {
  return out << "{" << s.start << ", " << s.length << "}";
}

class MemoContract : public ::testing::Test {
protected:
  void SetUp() override {
    memo.resize(320, 160);
    ASSERT_TRUE(platformtest::showfocused(memo));
  }
  // A text with a selection, set as the program sets it.
  void start(const std::string& text, std::int64_t selstart = 0, std::int64_t sellength = 0) {
    memo.setText(text, TMemo::Undo::forget);
    memo.setselstart(selstart);
    memo.setsellength(sellength);
  }
  Selection selection() const { return {memo.selstart(), memo.sellength()}; }

  // Where the user's mouse meets the panel at the caret place before offset.
  testutil::Spot spotat(std::int64_t offset) { return testutil::spot(&memo, memo.pointat(offset)); }
  void clickat(std::int64_t offset, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const testutil::Spot s = spotat(offset);
    QTest::mouseClick(s.widget, Qt::LeftButton, modifiers, s.at);
  }
  void doubleclickat(std::int64_t offset) {
    const testutil::Spot s = spotat(offset);
    QTest::mousePress(s.widget, Qt::LeftButton, Qt::NoModifier, s.at);
    QTest::mouseRelease(s.widget, Qt::LeftButton, Qt::NoModifier, s.at);
    QTest::mouseDClick(s.widget, Qt::LeftButton, Qt::NoModifier, s.at);
    QTest::mouseRelease(s.widget, Qt::LeftButton, Qt::NoModifier, s.at);
  }

  TMemo memo;
};

// Setting and reading the whole text: every break becomes CR LF, every other byte stays, and
// each setting is one change with a new serial. Setting the text the panel holds (in any
// form of its breaks) is no change at all: no signal, the same serial, the caret kept.
TEST_F(MemoContract, SettingAndReadingTheText) {
  struct Case {
    const char* what;
    std::string set;
    std::string held;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"lone CR and lone LF", "a\rb\nc", "a\r\nb\r\nc"},
      {"CR LF stays one break", "a\r\nb", "a\r\nb"},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb"},
      {"breaks at both ends", "\r\nx\n", "\r\nx\r\n"},
      {"every other byte", std::string("\x00\x01\x7F\x80\x81\x9D\xA0\xFF", 8),
       std::string("\x00\x01\x7F\x80\x81\x9D\xA0\xFF", 8)},
  };
  for (const Case& c : cases) {
    memo.setText("something else");
    QSignalSpy changes(&memo, &TMemo::changed);
    const std::uint64_t before = memo.serial();
    memo.setText(c.set);
    EXPECT_EQ(memo.text(), c.held) << c.what;
    EXPECT_EQ(memo.length(), static_cast<std::int64_t>(c.held.size())) << c.what;
    const engine::SplitText pieces = memo.pieces();
    std::string held;
    pieces.copy(0, pieces.size(), held);
    EXPECT_EQ(held, c.held) << c.what;
    EXPECT_EQ(changes.count(), 1) << c.what;
    EXPECT_GT(memo.serial(), before) << c.what;

    memo.setselstart(memo.length());
    const std::uint64_t serial = memo.serial();
    for (const std::string& again : {c.set, c.held}) {
      memo.setText(again);
      EXPECT_EQ(changes.count(), 1) << c.what;
      EXPECT_EQ(memo.serial(), serial) << c.what;
      EXPECT_EQ(memo.selstart(), memo.length()) << c.what;
    }
  }
}

// Offsets count a break as two characters; an offset between CR and LF stands at the end of
// the line; offsets past the end stop there.
TEST_F(MemoContract, SelectionOffsetsAcrossLineBreaks) {
  const std::string text = "ab\r\ncd\r\n\r\nef"; // 12 characters
  struct Case {
    std::int64_t start, length;
    Selection held;
    std::string seltext;
  };
  const Case cases[] = {
      {0, 0, {0, 0}, ""},         {4, 2, {4, 2}, "cd"},   {1, 4, {1, 4}, "b\r\nc"},
      {6, 4, {6, 4}, "\r\n\r\n"}, {3, 0, {2, 0}, ""},     {3, 3, {2, 3}, "\r\nc"},
      {0, 3, {0, 2}, "ab"},       {0, 99, {0, 12}, text}, {99, 0, {12, 0}, ""},
      {10, 2, {10, 2}, "ef"},
  };
  memo.setText(text);
  for (const Case& c : cases) {
    memo.setselstart(c.start);
    memo.setsellength(c.length);
    EXPECT_EQ(selection(), c.held) << c.start << "+" << c.length;
    EXPECT_EQ(memo.seltext(), c.seltext) << c.start << "+" << c.length;
  }
}

// Replacing the selection: one change, the caret after the new text, breaks as CR LF, and
// one undo step that gives the text back.
TEST_F(MemoContract, ReplacingTheSelection) {
  struct Case {
    std::string text;
    std::int64_t start, length;
    std::string with;
    std::string result;
    std::int64_t caret;
  };
  const Case cases[] = {
      {"ab\r\ncd", 1, 4, "X\nY", "aX\r\nYd", 5},
      {"ab\r\ncd", 2, 2, "", "abcd", 2},
      {"ab", 0, 0, "\r", "\r\nab", 2},
      {"ab", 2, 0, "\xA0\x80", "ab\xA0\x80", 4},
      {"abc", 0, 3, "abc", "abc", 3},
  };
  for (const Case& c : cases) {
    start(c.text, c.start, c.length);
    QSignalSpy changes(&memo, &TMemo::changed);
    memo.replaceselection(c.with);
    EXPECT_EQ(memo.text(), c.result) << c.with;
    EXPECT_EQ(selection(), (Selection{c.caret, 0})) << c.with;
    EXPECT_LE(changes.count(), 1) << c.with;
    presskey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo.text(), c.text) << c.with;
  }
}

// Appending: one change at the end; the caret and selection stay unless they stand at the
// end, where the caret follows the text. Recorded, it is one undo step; forgotten, there is
// none, and the steps before it go too.
TEST_F(MemoContract, AppendingAtTheEnd) {
  struct Case {
    std::int64_t start, length;
    TMemo::Undo undo;
    Selection after;
    std::string undone;
  };
  const Case cases[] = {
      {4, 2, TMemo::Undo::record, {4, 2}, "ab\r\ncd!"},
      {7, 0, TMemo::Undo::record, {13, 0}, "ab\r\ncd!"},
      {0, 0, TMemo::Undo::forget, {0, 0}, "ab\r\ncd!\r\nef\r\n"},
  };
  for (const Case& c : cases) {
    start("ab\r\ncd");
    memo.setselstart(6);
    typetext(qs(u"!"));
    memo.setselstart(c.start);
    memo.setsellength(c.length);
    QSignalSpy changes(&memo, &TMemo::changed);
    memo.appendtext("\nef\r", c.undo);
    EXPECT_EQ(memo.text(), "ab\r\ncd!\r\nef\r\n");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(selection(), c.after) << c.start;
    presskey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo.text(), c.undone) << c.start;
  }
}

// Setting a whole text recorded is one undo step back to the old text, by the key and by the
// Edit command, and the typing before it is the next step; forgotten, undo has nothing left
// to take back.
TEST_F(MemoContract, UndoStepsOfSettingTheWholeText) {
  const std::function<void(TMemo&)> undoes[] = {
      [](TMemo&) { presskey(Qt::Key_Z, Qt::ControlModifier); },
      [](TMemo& m) { m.undoedit(); },
  };
  struct Case {
    TMemo::Undo undo;
    std::vector<std::string> undone; // after each undo
  };
  const Case cases[] = {
      {TMemo::Undo::record, {"old!", "old", "old"}},
      {TMemo::Undo::forget, {"new", "new"}},
  };
  for (const auto& undo : undoes) {
    for (const Case& c : cases) {
      start("old");
      memo.setselstart(3);
      typetext(qs(u"!"));
      memo.setText("new", c.undo);
      for (const std::string& text : c.undone) {
        undo(memo);
        EXPECT_EQ(memo.text(), text);
      }
    }
  }
}

// The user's keys: typing, deleting and breaking lines over CR LF, moving and selecting. Each
// step that changes the text is one change with a new serial.
TEST_F(MemoContract, KeysEditMoveAndSelect) {
  struct Case {
    const char* what;
    std::string text;
    Selection from;
    std::vector<Step> steps;
    std::string result;
    Selection to;
    int changes;
  };
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Case cases[] = {
      {"typing", "", {0, 0}, {typed(u"a"), typed(u"b"), typed(u"c")}, "abc", {3, 0}, 3},
      {"typing over a selection", "hello", {1, 3}, {typed(u"X")}, "hXo", {2, 0}, 1},
      {"every character kept in UTF-8, a no-break space too",
       "",
       {0, 0},
       {typed(u"\u0436"), typed(u"\u20AC"), typed(u"\u00A0"), typed(u"\U0001F600")},
       "\xD0\xB6\xE2\x82\xAC\xC2\xA0\xF0\x9F\x98\x80",
       {11, 0},
       4},
      {"Backspace takes a whole break",
       "a\r\nb",
       {3, 0},
       {key(Qt::Key_Backspace)},
       "ab",
       {1, 0},
       1},
      {"Delete takes a whole break", "a\r\nb", {1, 0}, {key(Qt::Key_Delete)}, "ab", {1, 0}, 1},
      {"Backspace at the start", "ab", {0, 0}, {key(Qt::Key_Backspace)}, "ab", {0, 0}, 0},
      {"Delete at the end", "ab", {2, 0}, {key(Qt::Key_Delete)}, "ab", {2, 0}, 0},
      {"Backspace over a selection", "a\r\nbc", {1, 3}, {key(Qt::Key_Backspace)}, "ac", {1, 0}, 1},
      {"Enter", "ab", {1, 0}, {key(Qt::Key_Return)}, "a\r\nb", {3, 0}, 1},
      {"Enter over a selection", "abc", {1, 1}, {key(Qt::Key_Return)}, "a\r\nc", {3, 0}, 1},
      {"Shift+Enter is the same break",
       "ab",
       {1, 0},
       {key(Qt::Key_Return, shift)},
       "a\r\nb",
       {3, 0},
       1},
      {"Right and Left step over a break",
       "a\r\nb",
       {1, 0},
       {key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Left)},
       "a\r\nb",
       {3, 0},
       0},
      {"Down and Up keep the column",
       "abc\r\nxyz",
       {2, 0},
       {key(Qt::Key_Down)},
       "abc\r\nxyz",
       {7, 0},
       0},
      {"Up", "abc\r\nxyz", {7, 0}, {key(Qt::Key_Up)}, "abc\r\nxyz", {2, 0}, 0},
      {"Home", "ab\r\ncd", {5, 0}, {key(Qt::Key_Home)}, "ab\r\ncd", {4, 0}, 0},
      {"End", "ab\r\ncd", {0, 0}, {key(Qt::Key_End)}, "ab\r\ncd", {2, 0}, 0},
      {"Ctrl+Home", "ab\r\ncd", {5, 0}, {key(Qt::Key_Home, ctrl)}, "ab\r\ncd", {0, 0}, 0},
      {"Ctrl+End", "ab\r\ncd", {0, 0}, {key(Qt::Key_End, ctrl)}, "ab\r\ncd", {6, 0}, 0},
      {"Ctrl+Right to the next word",
       "alpha beta",
       {0, 0},
       {key(Qt::Key_Right, ctrl)},
       "alpha beta",
       {6, 0},
       0},
      {"Ctrl+Left to the word's start",
       "alpha beta",
       {10, 0},
       {key(Qt::Key_Left, ctrl)},
       "alpha beta",
       {6, 0},
       0},
      {"Ctrl+Right over a break",
       "alpha\r\nbeta",
       {0, 0},
       {key(Qt::Key_Right, ctrl), key(Qt::Key_Right, ctrl)},
       "alpha\r\nbeta",
       {7, 0},
       0},
      {"Ctrl+Left over a break",
       "alpha\r\nbeta",
       {7, 0},
       {key(Qt::Key_Left, ctrl), key(Qt::Key_Left, ctrl)},
       "alpha\r\nbeta",
       {0, 0},
       0},
      {"Shift+Right selects a whole break",
       "a\r\nb",
       {1, 0},
       {key(Qt::Key_Right, shift)},
       "a\r\nb",
       {1, 2},
       0},
      {"Shift+Left",
       "a\r\nb",
       {3, 0},
       {key(Qt::Key_Left, shift), key(Qt::Key_Left, shift)},
       "a\r\nb",
       {0, 3},
       0},
      {"Shift+End", "ab\r\ncd", {0, 0}, {key(Qt::Key_End, shift)}, "ab\r\ncd", {0, 2}, 0},
      {"Shift+Home", "ab\r\ncd", {6, 0}, {key(Qt::Key_Home, shift)}, "ab\r\ncd", {4, 2}, 0},
      {"Shift+Down", "ab\r\ncd", {0, 0}, {key(Qt::Key_Down, shift)}, "ab\r\ncd", {0, 4}, 0},
      {"Ctrl+Shift+Right",
       "alpha beta",
       {0, 0},
       {key(Qt::Key_Right, ctrl | shift)},
       "alpha beta",
       {0, 6},
       0},
      {"Ctrl+Shift+End",
       "ab\r\ncd",
       {1, 0},
       {key(Qt::Key_End, ctrl | shift)},
       "ab\r\ncd",
       {1, 5},
       0},
      {"Ctrl+A", "ab\r\ncd", {1, 0}, {key(Qt::Key_A, ctrl)}, "ab\r\ncd", {0, 6}, 0},
  };
  for (const Case& c : cases) {
    start(c.text, c.from.start, c.from.length);
    memo.setFocus();
    QSignalSpy changes(&memo, &TMemo::changed);
    const std::uint64_t serial = memo.serial();
    for (const Step& step : c.steps)
      perform(step);
    EXPECT_EQ(memo.text(), c.result) << c.what;
    EXPECT_EQ(selection(), c.to) << c.what;
    EXPECT_EQ(changes.count(), c.changes) << c.what;
    EXPECT_EQ(memo.serial(), serial + static_cast<std::uint64_t>(c.changes)) << c.what;
  }
}

// Page Down and Page Up move the caret by whole lines, a page at a time, and Shift selects.
TEST_F(MemoContract, PageKeys) {
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "line " + std::to_string(100 + i) + "\r\n"; // 10 characters a line
  start(text);
  presskey(Qt::Key_PageDown);
  const std::int64_t page = memo.selstart();
  EXPECT_GT(page, 10);
  EXPECT_LT(page, 500);
  EXPECT_EQ(page % 10, 0);
  presskey(Qt::Key_PageDown);
  EXPECT_GT(memo.selstart(), page);
  presskey(Qt::Key_PageUp);
  presskey(Qt::Key_PageUp);
  EXPECT_EQ(selection(), (Selection{0, 0}));
  presskey(Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(selection(), (Selection{0, page}));
  EXPECT_EQ(memo.text(), text);
}

// The mouse: a click puts the caret, Shift+click selects to it, a double click selects the
// word under it; the panel reports the click before the release.
TEST_F(MemoContract, MouseClicksAndWords) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void()> act;
    Selection selected;
    std::string seltext;
  };
  const Case cases[] = {
      {"click", "alpha beta", [&] { clickat(3); }, {3, 0}, ""},
      {"click on the second line", "ab\r\ncd", [&] { clickat(5); }, {5, 0}, ""},
      {"Shift+click",
       "alpha beta",
       [&] {
         clickat(2);
         clickat(8, Qt::ShiftModifier);
       },
       {2, 6},
       "pha be"},
      {"double click", "alpha beta gamma", [&] { doubleclickat(8); }, {6, 4}, "beta"},
      {"double click on the second line",
       "one\r\ntwo three",
       [&] { doubleclickat(6); },
       {5, 3},
       "two"},
  };
  for (const Case& c : cases) {
    start(c.text);
    std::vector<std::string> seen;
    const auto a = QObject::connect(&memo, &TMemo::clicked, [&] { seen.push_back("clicked"); });
    const auto b =
        QObject::connect(&memo, &TMemo::mousereleased, [&] { seen.push_back("released"); });
    c.act();
    QObject::disconnect(a);
    QObject::disconnect(b);
    EXPECT_EQ(selection(), c.selected) << c.what;
    EXPECT_EQ(memo.seltext(), c.seltext) << c.what;
    ASSERT_GE(seen.size(), 2u) << c.what;
    EXPECT_EQ(seen[0], "clicked") << c.what;
    EXPECT_EQ(seen[1], "released") << c.what;
    EXPECT_EQ(memo.text(), c.text) << c.what;
  }
}

// The clipboard, by key and by the Edit commands: the characters as the panel holds them go
// out (a no-break space stays one, a break is one line feed); what comes in follows the code
// page (a character it lacks becomes "?") and the breaks become CR LF.
TEST_F(MemoContract, ClipboardKeepsTheCodePage) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  struct Way {
    const char* what;
    std::function<void(TMemo&)> copy, cut, paste;
  };
  const Way ways[] = {
      {"keys", [](TMemo&) { presskey(Qt::Key_C, Qt::ControlModifier); },
       [](TMemo&) { presskey(Qt::Key_X, Qt::ControlModifier); },
       [](TMemo&) { presskey(Qt::Key_V, Qt::ControlModifier); }},
      {"commands", [](TMemo& m) { m.copytoclipboard(); }, [](TMemo& m) { m.cuttoclipboard(); },
       [](TMemo& m) { m.pastefromclipboard(); }},
  };
  for (const Way& way : ways) {
    start("x a\xA0\x80\r\nb y", 2, 6);
    way.copy(memo);
    EXPECT_EQ(clipboard->text(), qs(u"a\u00A0\u20AC\nb")) << way.what;
    EXPECT_EQ(memo.text(), "x a\xA0\x80\r\nb y") << way.what;

    QSignalSpy changes(&memo, &TMemo::changed);
    way.cut(memo);
    EXPECT_EQ(clipboard->text(), qs(u"a\u00A0\u20AC\nb")) << way.what;
    EXPECT_EQ(memo.text(), "x  y") << way.what;
    EXPECT_EQ(changes.count(), 1) << way.what;

    clipboard->setText(qs(u"\u017C\u00F3\u0142w\u00A0\u20AC\U0001F600\nz\r\n"));
    memo.setselstart(2);
    way.paste(memo);
    EXPECT_EQ(memo.text(),
              "x \xC5\xBC\xC3\xB3\xC5\x82w\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80\r\nz\r\n y")
        << way.what;
    EXPECT_EQ(selection(), (Selection{23, 0})) << way.what;
    EXPECT_EQ(changes.count(), 2) << way.what;
  }
}

// Text dropped onto the panel from elsewhere goes in where it is dropped, under the code
// page's rule, as one change.
TEST_F(MemoContract, DroppedTextGoesInAtTheDropPoint) {
  start("alpha beta");
  QSignalSpy changes(&memo, &TMemo::changed);
  QMimeData data;
  data.setText(qs(u"\u4E2Dx\u00A0\n"));
  const testutil::Spot at = spotat(6);
  QDragEnterEvent enter(at.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(at.widget, &enter);
  QDragMoveEvent move(at.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(at.widget, &move);
  QDropEvent drop(at.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(at.widget, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(memo.text(), "alpha \xE4\xB8\xADx\xC2\xA0\r\nbeta");
  EXPECT_EQ(changes.count(), 1);
}

// Text dragged within the panel moves to where it is dropped, as one change.
TEST_F(MemoContract, DraggingTextMovesIt) {
  if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
    GTEST_SKIP() << "the offscreen platform performs no drag; run under a display";
  start("alpha beta gamma", 0, 6);
  QSignalSpy changes(&memo, &TMemo::changed);
  const QPoint drop = memo.pointat(16) + QPoint(2, 0);
  QWindow* window = memo.window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint dropinwindow = memo.mapTo(memo.window(), drop);
  // The drag runs its own loop: the rest of the user's movement comes from inside it. Should
  // no drag start, or should it not end, nothing waits for it.
  QTimer rest;
  rest.setSingleShot(true);
  QObject::connect(&rest, &QTimer::timeout, [&] {
    QTest::mouseMove(window, dropinwindow);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, dropinwindow);
  });
  rest.start(0);
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [] { QDrag::cancel(); });
  stuck.start(5000);
  const testutil::Spot from = spotat(2);
  QTest::mousePress(from.widget, Qt::LeftButton, Qt::NoModifier, from.at);
  const QPoint far = from.widget->mapFrom(&memo, drop);
  QTest::mouseMove(from.widget, far);
  ASSERT_TRUE(QTest::qWaitFor([&] { return memo.text() != "alpha beta gamma"; }));
  EXPECT_EQ(memo.text(), "beta gammaalpha ");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(selection(), (Selection{16, 0}));
  presskey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo.text(), "alpha beta gamma");
}

// Wrapping lays long lines out on several rows and adds nothing to the text: on, the panel
// shows the vertical bar only; off, both bars and one row a line.
TEST_F(MemoContract, WrapOnAndOff) {
  std::string line;
  for (int i = 0; i < 40; ++i)
    line += "word ";
  const std::int64_t last = static_cast<std::int64_t>(line.size()) - 1;
  struct Case {
    bool wrap;
    bool horizontalbar;
    bool rows;
  };
  const Case cases[] = {{false, true, false}, {true, false, true}, {false, true, false}};
  start(line);
  for (const Case& c : cases) {
    memo.setwordwrap(c.wrap);
    EXPECT_EQ(memo.wordwrap(), c.wrap);
    EXPECT_TRUE(memo.verticalbar());
    EXPECT_EQ(memo.horizontalbar(), c.horizontalbar) << c.wrap;
    EXPECT_EQ(memo.pointat(last).y() > memo.pointat(0).y(), c.rows) << c.wrap;
    EXPECT_EQ(memo.text(), line) << c.wrap;
  }
}

// A read-only panel keeps its text against every key, the clipboard and undo; the user can
// still select and copy it, and the program can still set and append.
TEST_F(MemoContract, ReadOnly) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  EXPECT_FALSE(memo.readonly());
  start("alpha beta");
  memo.setreadonly(true);
  EXPECT_TRUE(memo.readonly());
  clipboard->setText(QStringLiteral("pasted"));
  QSignalSpy changes(&memo, &TMemo::changed);
  const Step steps[] = {
      typed(u"x"),
      key(Qt::Key_Backspace),
      key(Qt::Key_Delete),
      key(Qt::Key_Return),
      key(Qt::Key_Return, Qt::ShiftModifier),
      key(Qt::Key_V, Qt::ControlModifier),
      key(Qt::Key_X, Qt::ControlModifier),
      key(Qt::Key_Z, Qt::ControlModifier),
  };
  for (const Step& step : steps) {
    memo.setselstart(2);
    memo.setsellength(3);
    perform(step);
    EXPECT_EQ(memo.text(), "alpha beta");
  }
  EXPECT_EQ(changes.count(), 0);
  memo.pastefromclipboard();
  memo.cuttoclipboard();
  memo.undoedit();
  EXPECT_EQ(memo.text(), "alpha beta");

  doubleclickat(8);
  EXPECT_EQ(memo.seltext(), "beta");
  presskey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "beta");

  memo.appendtext("\r\nmore");
  memo.setText(memo.text() + "!");
  EXPECT_EQ(memo.text(), "alpha beta\r\nmore!");
  memo.setreadonly(false);
  EXPECT_FALSE(memo.readonly());
}

// Tab leaves the panel for the next control and types nothing: the window's tab order runs
// through the panels.
TEST(MemoContractFocus, TabMovesToTheNextControl) {
  QWidget window;
  window.resize(320, 200);
  auto* first = new TMemo(&window);
  auto* second = new TMemo(&window);
  first->setGeometry(0, 0, 320, 100);
  second->setGeometry(0, 100, 320, 100);
  QWidget::setTabOrder(first, second);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->setText("ab");
  first->setFocus();
  EXPECT_TRUE(first->hasFocus());
  presskey(Qt::Key_Tab);
  EXPECT_TRUE(second->hasFocus());
  EXPECT_EQ(first->text(), "ab");
  EXPECT_EQ(second->text(), "");
  presskey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(first->hasFocus());
}

} // namespace
