#include "engine/encoding.h"
#include "platform/cp1252.h"
#include "platform/memo.h"
#include "platform/memoprobe.h"
#include "platform/panelview.h"
#include "platform_util.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using platform::TMemo;
using platformtest::presskey;
using platformtest::typetext;

using platformtest::qs;

namespace {

class MemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    memo.resize(400, 200);
    ASSERT_TRUE(platformtest::showfocused(memo));
  }
  // The panel's view inside it.
  platform::PanelView& view() const { return platform::MemoProbe::view(memo); }
  // What the view shows, read from its model block by block: what text() must equal.
  std::string fullread() const { return platform::MemoProbe::shown(memo); }

  TMemo memo;
};

std::string allbytes(bool withbreaks) {
  std::string s;
  for (int i = 0; i < 256; ++i)
    if (withbreaks || (i != '\r' && i != '\n')) s += static_cast<char>(i);
  return s;
}

// Applies a recorded change to the text before it: must give the text after it.
std::string applyedit(const std::string& before, const engine::TextEdit& edit,
                      const std::string& after) {
  if (edit.pos > before.size() || edit.pos + edit.removed.size() > before.size()) return "<bad>";
  if (before.compare(edit.pos, edit.removed.size(), edit.removed) != 0) return "<bad removed>";
  if (edit.pos + edit.added > after.size()) return "<bad added>";
  return before.substr(0, edit.pos) + after.substr(edit.pos, edit.added) +
         before.substr(edit.pos + edit.removed.size());
}

TEST_F(MemoTest, EveryByteSurvivesSetAndRead) {
  const std::string bytes = allbytes(false);
  memo.setText(bytes);
  EXPECT_EQ(memo.text(), bytes);
  EXPECT_EQ(fullread(), bytes);
  EXPECT_EQ(memo.length(), static_cast<std::int64_t>(bytes.size()));
}

TEST_F(MemoTest, LineBreaksBecomeCrLf) {
  struct Case {
    const char* set;
    const char* read;
  };
  const Case cases[] = {
      {"a\r\nb", "a\r\nb"}, {"a\rb", "a\r\nb"}, {"a\nb", "a\r\nb"}, {"\r\r\n\n", "\r\n\r\n\r\n"},
      {"a\r", "a\r\n"},     {"\n", "\r\n"},     {"", ""},
  };
  for (const Case& c : cases) {
    memo.setText(c.set);
    EXPECT_EQ(memo.text(), c.read) << c.set;
    EXPECT_EQ(fullread(), c.read) << c.set;
  }
  // All 256 bytes, CR and LF among them.
  memo.setText(allbytes(true));
  std::string expected;
  for (int i = 0; i < 256; ++i)
    expected += (i == '\r' || i == '\n') ? std::string("\r\n") : std::string(1, char(i));
  EXPECT_EQ(memo.text(), expected);
  EXPECT_EQ(fullread(), expected);
}

// Every Windows-1252 character pasted is kept, as its UTF-8 form.
TEST_F(MemoTest, EveryByteSurvivesPaste) {
  const std::string bytes = allbytes(false);
  QGuiApplication::clipboard()->setText(platform::fromcp1252(bytes));
  presskey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo.text(), engine::cp1252toutf8(bytes));
  EXPECT_EQ(fullread(), engine::cp1252toutf8(bytes));
}

TEST_F(MemoTest, UnicodeLineBreaksArePlainBreaks) {
  QGuiApplication::clipboard()->setText(qs(u"a\u2028b\u2029c\rd\ne"));
  memo.pastefromclipboard();
  EXPECT_EQ(memo.text(), "a\r\nb\r\nc\r\nd\r\ne");

  // Shift+Enter is a plain break too.
  memo.setText("xy");
  memo.setselstart(1);
  presskey(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(memo.text(), "x\r\ny");
  EXPECT_EQ(fullread(), memo.text());
}

// Issue 17: the panels hold UTF-8, so no character typed, pasted or composed is lost (they
// used to enter as '?' outside Windows-1252).
TEST_F(MemoTest, CharactersOfEveryScriptEnterAsTheyAre) {
  typetext(qs(u"\u0142")); // l with stroke
  typetext(qs(u"\U0001F600"));
  typetext(qs(u"\u20AC"));
  EXPECT_EQ(memo.text(), "\xC5\x82\xF0\x9F\x98\x80\xE2\x82\xAC");
  // The view shows what the text holds: the user sees what is counted and saved.
  EXPECT_EQ(fullread(), memo.text());

  memo.setText("");
  QGuiApplication::clipboard()->setText(qs(u"\u017C\u00F3\u0142w \U0001F600\u00A0"));
  presskey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo.text(), "\xC5\xBC\xC3\xB3\xC5\x82w \xF0\x9F\x98\x80\xC2\xA0");

  memo.setText("");
  QInputMethodEvent compose;
  compose.setCommitString(qs(u"\u4E2D\u00E9"));
  QApplication::sendEvent(QApplication::focusWidget(), &compose);
  EXPECT_EQ(memo.text(), "\xE4\xB8\xAD\xC3\xA9");
  EXPECT_EQ(fullread(), memo.text());
}

TEST_F(MemoTest, SettingTheSameTextChangesNothing) {
  memo.setText("one\r\ntwo");
  memo.setselstart(5);
  QSignalSpy changes(&memo, &TMemo::changed);
  const std::uint64_t serial = memo.serial();

  memo.setText("one\ntwo"); // the same text once its break is CR LF
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(memo.serial(), serial);
  EXPECT_EQ(memo.selstart(), 5);

  memo.setText("one\r\nthree");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(memo.serial(), serial + 1);
  EXPECT_EQ(memo.lastedit().pos, 6u);
  EXPECT_EQ(memo.lastedit().removed, "wo");
  EXPECT_EQ(memo.lastedit().added, 4u);
  EXPECT_EQ(memo.selstart(), 0);

  // The whole replacement is one undo step.
  memo.undoedit();
  EXPECT_EQ(memo.text(), "one\r\ntwo");
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(platform::MemoProbe::fullreads(memo), 0u);
  memo.setText("");
  EXPECT_EQ(memo.text(), "");
  EXPECT_EQ(fullread(), "");
}

// Every way the program changes a panel's whole text (or much of it) is one announced change
// with a record that leads from the old text to the new one, or says it is not on record.
TEST_F(MemoTest, ProgramEditsAreOneChangeEachWithTheirRecord) {
  TMemo other;
  other.setText("the other panel");
  memo.setText("bold\r\ntext");
  QSignalSpy changes(&memo, &TMemo::changed);
  QSignalSpy otherchanges(&other, &TMemo::changed);
  const std::uint64_t serial = memo.serial();
  const auto loaded = [](const std::string& bytes) {
    engine::BlockText::Builder builder;
    builder.append(bytes);
    return builder.finish();
  };
  struct Step {
    const char* what;
    std::function<void()> edit;
    std::string text;
  };
  const Step steps[] = {
      {"set",
       [&] {
         memo.setText("a\xA0"
                      "b\nc");
       },
       "a\xA0"
       "b\r\nc"},
      {"append", [&] { memo.appendtext("d", TMemo::Undo::forget); },
       "a\xA0"
       "b\r\ncd"},
      {"replace the selection",
       [&] {
         memo.setselstart(1);
         memo.setsellength(1);
         memo.replaceselection("\n");
       },
       "a\r\nb\r\ncd"},
      {"a loaded model", [&] { memo.setmodel(loaded("loaded\r\ntext")); }, "loaded\r\ntext"},
      {"a loaded model, recorded", [&] { memo.setmodel(loaded("again"), TMemo::Undo::record); },
       "again"},
      {"an exchange", [&] { memo.swapmodel(other); }, "the other panel"},
      {"cleared", [&] { memo.setText(""); }, ""},
  };
  for (const Step& step : steps) {
    const std::string before = memo.text();
    const int announced = changes.count();
    step.edit();
    EXPECT_EQ(memo.text(), step.text) << step.what;
    EXPECT_EQ(fullread(), step.text) << step.what;
    EXPECT_EQ(changes.count(), announced + 1) << step.what;
    EXPECT_EQ(static_cast<std::uint64_t>(changes.count()), memo.serial() - serial) << step.what;
    if (memo.lastedit().serial == memo.serial()) {
      EXPECT_EQ(applyedit(before, memo.lastedit(), step.text), step.text) << step.what;
    }
  }
  // The exchange moved the texts both ways, and the other panel announced its change too.
  EXPECT_EQ(other.text(), "again");
  EXPECT_EQ(otherchanges.count(), 1);
  // An exchange is not undone (another exchange brings the texts back): both histories went.
  other.undoedit();
  EXPECT_EQ(other.text(), "again");
  // Exchanging identical texts changes neither panel.
  memo.setText("same");
  other.setText("same");
  const int mine = changes.count();
  const int theirs = otherchanges.count();
  memo.swapmodel(other);
  EXPECT_EQ(changes.count(), mine);
  EXPECT_EQ(otherchanges.count(), theirs);
}

TEST_F(MemoTest, SelectionCountsALineBreakAsTwo) {
  memo.setText("ab\r\ncd\r\n\r\nef");
  // Select "b", the break and "c" with the keyboard.
  presskey(Qt::Key_Home, Qt::ControlModifier);
  presskey(Qt::Key_Right);
  for (int i = 0; i < 3; ++i)
    presskey(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(memo.selstart(), 1);
  EXPECT_EQ(memo.sellength(), 4);
  EXPECT_EQ(memo.seltext(), "b\r\nc");

  struct Case {
    std::int64_t set;
    std::int64_t got; // an offset inside a break lands at the end of its line
  };
  const Case cases[] = {{0, 0}, {2, 2},   {3, 2},   {4, 4},   {7, 6}, {8, 8},
                        {9, 8}, {10, 10}, {12, 12}, {99, 12}, {-5, 0}};
  for (const Case& c : cases) {
    memo.setselstart(c.set);
    EXPECT_EQ(memo.selstart(), c.got) << c.set;
    EXPECT_EQ(memo.sellength(), 0) << c.set;
  }

  memo.setselstart(4);
  memo.setsellength(6); // "cd", two breaks
  EXPECT_EQ(memo.seltext(), "cd\r\n\r\n");
  memo.replaceselection("X\nY");
  EXPECT_EQ(memo.text(), "ab\r\nX\r\nYef");
  EXPECT_EQ(fullread(), memo.text());
  EXPECT_EQ(memo.selstart(), 8); // after what was put in
}

TEST_F(MemoTest, ClipboardCarriesTheCharactersAsTheyAre) {
  // The panels hold UTF-8 (issue 17): a no-break space and a euro sign of two and three bytes.
  memo.setText("a\xC2\xA0\xE2\x82\xAC\r\nb");
  memo.selectalltext();
  EXPECT_EQ(memo.sellength(), 9);
  memo.copytoclipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), qs(u"a\u00A0\u20AC\nb"));
  memo.cuttoclipboard();
  EXPECT_EQ(memo.text(), "");
  memo.pastefromclipboard();
  memo.pastefromclipboard();
  EXPECT_EQ(memo.text(), "a\xC2\xA0\xE2\x82\xAC\r\nba\xC2\xA0\xE2\x82\xAC\r\nb");
  memo.undoedit();
  EXPECT_EQ(memo.text(), "a\xC2\xA0\xE2\x82\xAC\r\nb");
}

TEST_F(MemoTest, ClickAndReleaseSignals) {
  memo.setText("some text");
  std::vector<std::string> seen;
  QObject::connect(&memo, &TMemo::clicked, [&] { seen.push_back("clicked"); });
  QObject::connect(&memo, &TMemo::mousereleased, [&] { seen.push_back("released"); });
  QObject::connect(&memo, &TMemo::keyreleased, [&] { seen.push_back("key"); });

  QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(seen, (std::vector<std::string>{"clicked", "released"}));

  // Pressed inside, released outside the panel: no click.
  seen.clear();
  QTest::mousePress(view().viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, QPoint(-30, 500));
  EXPECT_EQ(seen, (std::vector<std::string>{"released"}));

  // Every key release, Shift's own included.
  seen.clear();
  presskey(Qt::Key_Right);
  EXPECT_EQ(seen, (std::vector<std::string>{"key"}));
  seen.clear();
  presskey(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(seen, (std::vector<std::string>{"key", "key"}));
}

TEST_F(MemoTest, WordWrapAndScrollBars) {
  EXPECT_TRUE(memo.wordwrap());
  EXPECT_TRUE(view().wrap());
  EXPECT_EQ(view().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(view().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  memo.setwordwrap(false);
  EXPECT_FALSE(memo.wordwrap());
  EXPECT_FALSE(view().wrap());
  EXPECT_EQ(view().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(view().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // Wrapping adds nothing to the text.
  memo.setText(std::string(500, 'w'));
  memo.setwordwrap(true);
  EXPECT_EQ(memo.text(), std::string(500, 'w'));
}

// A text of many 32 KiB pieces, with a CR LF pair across the first cut and lone LFs after it:
// the view gets every break once, and the panel's model holds the text once, however it is
// typed in, read whole, cut down and restored.
TEST_F(MemoTest, ALargeTextGoesInPiecesAndIsHeldOnce) {
  std::string raw(engine::kPiece - 1, 'a');
  raw += "\r\n";
  while (raw.size() < (5u << 18))
    raw += "a line of the text\n";
  const std::string crlf = platform::crlftext(raw);
  memo.setText(raw);
  EXPECT_EQ(memo.text(), crlf);
  EXPECT_EQ(fullread(), crlf);
  EXPECT_EQ(view().model().linecount(),
            static_cast<std::uint64_t>(std::count(raw.begin(), raw.end(), '\n')) + 1);
  // A second copy of the text would take the panel past twice its length.
  const std::size_t held = platform::MemoProbe::modelbytes(memo);
  EXPECT_LT(held, crlf.size() * 5 / 4);

  memo.setselstart(memo.length() / 2);
  typetext("ab");
  presskey(Qt::Key_Return);
  presskey(Qt::Key_Backspace);
  EXPECT_EQ(memo.text(), fullread());
  EXPECT_LT(platform::MemoProbe::modelbytes(memo), crlf.size() * 5 / 4);
  EXPECT_GE(platform::MemoProbe::modelbytes(memo), held);

  // Cutting it all away removes more than a change record keeps: the record says so.
  memo.selectalltext();
  memo.replaceselection("short");
  EXPECT_EQ(memo.text(), "short");
  EXPECT_NE(memo.lastedit().serial, memo.serial());
  // Undo brings the whole text back through the model's own history.
  memo.undoedit();
  EXPECT_EQ(memo.text(), fullread());
  EXPECT_EQ(memo.length(), static_cast<std::int64_t>(crlf.size() + 2));
  EXPECT_EQ(platform::MemoProbe::fullreads(memo), 0u);
  EXPECT_LT(platform::MemoProbe::modelbytes(memo), crlf.size() * 5 / 4);
}

// Random edits through the view itself, as a user makes them. After every step the model
// equals a fresh read of the document, and the change record leads from the last text to
// this one.
TEST_F(MemoTest, ModelFollowsEveryEdit) {
  std::mt19937 random(20240601);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const QString pastes[] = {qs(u"x\u00A0y"),     qs(u"\n"),           qs(u"line\r\nline2\n"),
                            qs(u"\u2029\u2029"), qs(u"\u0142\u20AC"), QString()};
  memo.setText("start\r\nof the\r\n\r\ntext");
  std::string before = memo.text();
  std::uint64_t serial = memo.serial();
  const std::uint64_t first = serial;
  int changes = 0;
  QObject::connect(&memo, &TMemo::changed, [&] { ++changes; });

  for (int step = 0; step < 400; ++step) {
    const int action = pick(10);
    const int len = static_cast<int>(memo.length());
    std::string what;
    switch (action) {
    case 0:
    case 1:
      what = "type";
      typetext(QString(QChar(u"ab \u00E9-'\u00A0z"[pick(8)])));
      break;
    case 2:
      what = "enter";
      presskey(Qt::Key_Return, pick(2) ? Qt::ShiftModifier : Qt::NoModifier);
      break;
    case 3:
      what = "backspace";
      presskey(Qt::Key_Backspace);
      break;
    case 4:
      what = "delete";
      presskey(Qt::Key_Delete);
      break;
    case 5:
      what = "move";
      memo.setselstart(pick(len + 1));
      break;
    case 6:
      what = "select";
      memo.setselstart(pick(len + 1));
      memo.setsellength(pick(12));
      break;
    case 7:
      what = "paste";
      QGuiApplication::clipboard()->setText(pastes[pick(6)]);
      presskey(Qt::Key_V, Qt::ControlModifier);
      break;
    case 8:
      what = "undo";
      presskey(Qt::Key_Z, Qt::ControlModifier);
      break;
    case 9:
      what = pick(2) ? "cut" : "shift-select";
      if (what == "cut")
        presskey(Qt::Key_X, Qt::ControlModifier);
      else
        presskey(Qt::Key_Left, Qt::ShiftModifier);
      break;
    }
    const std::string& now = memo.text();
    ASSERT_EQ(now, fullread()) << "step " << step << " " << what;
    if (now == before) {
      ASSERT_EQ(memo.serial(), serial) << "step " << step << " " << what;
    } else {
      ASSERT_EQ(memo.serial(), serial + 1) << "step " << step << " " << what;
      ASSERT_EQ(memo.lastedit().serial, memo.serial());
      ASSERT_EQ(applyedit(before, memo.lastedit(), now), now) << "step " << step << " " << what;
    }
    ASSERT_EQ(static_cast<std::uint64_t>(changes), memo.serial() - first) << "step " << step;
    before = now;
    serial = memo.serial();
  }
  EXPECT_GT(memo.serial(), 100u);
  EXPECT_EQ(platform::MemoProbe::fullreads(memo),
            0u); // every change was followed, none needed a full read
  const engine::SplitText pieces = memo.pieces();
  std::string held;
  pieces.copy(0, pieces.size(), held);
  EXPECT_EQ(held, memo.text());
}

} // namespace

namespace {

// A panel's file format (issue 17): set and told, moved by an exchange (also between equal
// texts), kept by new text and edits, and a UTF-16 file's odd last byte forgotten only once the
// end of the text is edited.
TEST(MemoFormat, TheFormatMovesWithItsTextAndTheOddTailEndsWithAnEditAtTheEnd) {
  TMemo one, two;
  QSignalSpy told(&one, &TMemo::formatchanged);
  EXPECT_EQ(one.format(), engine::FileFormat{});
  const engine::FileFormat latin{engine::FileEncoding::windows1252, engine::LineEnd::lf};
  one.setformat(latin);
  one.setformat(latin);
  EXPECT_EQ(told.count(), 1);
  one.setsourcefile("/texts/a.txt");
  one.setText("same");
  two.setText("same");
  one.swapmodel(two);
  EXPECT_EQ(one.format(), engine::FileFormat{});
  EXPECT_EQ(two.format(), latin);
  EXPECT_EQ(two.sourcefile(), "/texts/a.txt");
  EXPECT_TRUE(one.sourcefile().isEmpty());
  two.setText("another text");
  EXPECT_EQ(two.format(), latin);

  const engine::FileFormat odd{engine::FileEncoding::utf16le, engine::LineEnd::crlf, true};
  one.setText("text!");
  one.setformat(odd);
  one.setselstart(0);
  one.replaceselection(">");
  EXPECT_TRUE(one.format().oddtail);
  one.setselstart(one.length());
  one.replaceselection("?");
  EXPECT_FALSE(one.format().oddtail);
}

} // namespace
